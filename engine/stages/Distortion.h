#pragma once

#include "engine/stages/LevelRequest.h"
#include "engine/stages/Simd.h"
#include "engine/stages/StageRamps.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>

// The drive stage: the signal is driven by up to 50 times into a blend of
// soft (tanh) saturation and hard clipping.
class Distortion : public StageRamps<Distortion>, public SwitchedLevel
{
public:
    void reset() { resetRamps (drive, crossfade); }
    void process (const juce::dsp::ProcessContextReplacing<float>& context);

    // Steps one stereo sample frame at a time (the chain's fused pass uses it).
    struct Runner;

    juce::SmoothedValue<float> drive { 0.0f };
    juce::SmoothedValue<float> crossfade { 0.0f };
    juce::SmoothedValue<float> mix { 0.0f };
};

// The curves, shared by process() and the frame runner.
namespace distortionCurve
{
    inline simd::F4 driveGain (simd::F4 amount)
    {
        return simd::splat (1.0f) + (amount - simd::splat (0.0f)) * simd::splat (49.0f) / simd::splat (100.0f);
    }

    // tanh (v) = (e - 1) / (e + 1) with e = exp (2|v|), given the sign of
    // v. e = 2^k * exp (r) with r within ln 2 / 2 of 0 and exp (r) = 1 + q,
    // q from the series up to the 12th power; e - 1 is then 2^k * q + (2^k - 1),
    // which keeps its precision near 0. Within 4e-16 of the true value, so
    // the blend in double rounds to the same float as with the library's
    // tanh (every float from 1e-7 to 30 checked against it: not one
    // differs), at a fraction of the call's cost and two lanes at a time.
    // From |v| = 20 on tanh is 1 in double precision.
    inline simd::D2 tanhApprox (simd::D2 v)
    {
        const auto twice = simd::min (simd::splat (40.0), simd::abs (v) + simd::abs (v));
        const auto k = simd::nearestInteger (twice * simd::splat (1.4426950408889634));
        // ln 2 in two parts, the first short enough for k times it to be exact.
        const auto r = (twice - k * simd::splat (6.93147180369123816490e-01)) - k * simd::splat (1.90821492927058770002e-10);

        auto q = simd::splat (1.0 / 479001600.0);

        for (const auto c : { 1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0, 1.0 / 40320.0, 1.0 / 5040.0,
                              1.0 / 720.0, 1.0 / 120.0, 1.0 / 24.0, 1.0 / 6.0, 0.5, 1.0 })
            q = q * r + simd::splat (c);

        const auto one = simd::splat (1.0);
        const auto scale = simd::powerOfTwo (k);
        const auto em1 = q * r * scale + (scale - one);
        return simd::copySign (em1 / (em1 + one + one), v);
    }

    // Four samples: the hard and the soft curve blended in double precision,
    // then the stage's own dry/wet mix and level.
    inline simd::F4 blend (simd::F4 x, simd::F4 hardGain, simd::F4 softGain, simd::F4 c1, simd::F4 c2, simd::F4 m, simd::F4 dryGain, simd::F4 l)
    {
        const auto hard = simd::max (simd::splat (-1.0f), simd::min (simd::splat (1.0f), hardGain * x));
        const auto v = softGain * x;
        const auto one = simd::splat (1.0);

        const auto yLow = (one - simd::lowHalf (c2)) * tanhApprox (simd::lowHalf (v)) + simd::lowHalf (c1) * simd::lowHalf (hard);
        const auto yHigh = (one - simd::highHalf (c2)) * tanhApprox (simd::highHalf (v)) + simd::highHalf (c1) * simd::highHalf (hard);
        const auto y = simd::toFloats (yLow, yHigh);
        return (m * y + dryGain * x) * l;
    }

    // The same for the two channels of one sample frame in lanes 0 and 1:
    // only one pair of lanes takes the soft curve (lanes 2 and 3 come out
    // as copies of 0 and 1).
    inline simd::F4 blendFrame (simd::F4 x, simd::F4 hardGain, simd::F4 softGain, simd::F4 c1, simd::F4 c2,
                                simd::F4 m, simd::F4 dryGain, simd::F4 l)
    {
        const auto hard = simd::max (simd::splat (-1.0f), simd::min (simd::splat (1.0f), hardGain * x));
        const auto v = softGain * x;
        const auto one = simd::splat (1.0);

        const auto yLow = (one - simd::lowHalf (c2)) * tanhApprox (simd::lowHalf (v)) + simd::lowHalf (c1) * simd::lowHalf (hard);
        const auto y = simd::toFloats (yLow, yLow);
        return (m * y + dryGain * x) * l;
    }
}

// The stage for one stereo sample frame at a time, lanes 0 and 1, with its
// ramps in locals for the block; the drive and the crossfade are drawn as
// process() draws them (twice each per channel sample, channel 0 first).
struct Distortion::Runner
{
    explicit Runner (Distortion& d)
        : stage (d), driveRamp (d.drive), crossfadeRamp (d.crossfade),
          moving (d.drive.isSmoothing() || d.crossfade.isSmoothing()),
          m (simd::splat (d.mix.getTargetValue())),
          dryGain (simd::splat (1.0f - d.mix.getTargetValue())),
          l (simd::splat (d.level.getTargetValue())),
          steadyGain (distortionCurve::driveGain (simd::splat (d.drive.getTargetValue()))),
          steadyCrossfade (simd::splat (d.crossfade.getTargetValue()))
    {
    }

    ~Runner()
    {
        stage.drive = driveRamp;
        stage.crossfade = crossfadeRamp;
    }

    Runner (const Runner&) = delete;
    Runner& operator= (const Runner&) = delete;

    simd::F4 step (simd::F4 x)
    {
        if (! moving)
            return distortionCurve::blendFrame (x, steadyGain, steadyGain, steadyCrossfade, steadyCrossfade, m, dryGain, l);

        float d1[2], c1[2], d2[2], c2[2];

        for (size_t c = 0; c < 2; ++c)
        {
            d1[c] = driveRamp.getNextValue();
            c1[c] = crossfadeRamp.getNextValue();
            d2[c] = driveRamp.getNextValue();
            c2[c] = crossfadeRamp.getNextValue();
        }

        return distortionCurve::blendFrame (x, distortionCurve::driveGain (simd::set (d1[0], d1[1])),
                                            distortionCurve::driveGain (simd::set (d2[0], d2[1])),
                                            simd::set (c1[0], c1[1]), simd::set (c2[0], c2[1]), m, dryGain, l);
    }

    Distortion& stage;
    juce::SmoothedValue<float> driveRamp, crossfadeRamp;
    const bool moving;
    const simd::F4 m, dryGain, l, steadyGain, steadyCrossfade;
};
