#pragma once

#include "engine/stages/LevelRequest.h"
#include "engine/stages/Simd.h"
#include "engine/stages/StageRamps.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>

// The Zorv stage: the signal, scaled by up to 10, is folded back into range on
// a triangle transfer curve, so loud parts reflect instead of clipping.
class WaveReflector : public StageRamps<WaveReflector>, public SwitchedLevel
{
public:
    void reset() { resetRamps (amount); }
    void process (const juce::dsp::ProcessContextReplacing<float>& context);

    // Steps one stereo sample frame at a time (the chain's fused pass uses it).
    struct Runner;

    juce::SmoothedValue<float> amount { 0.0f };
    juce::SmoothedValue<float> mix { 0.0f };
};

// The curve, shared by process() and the frame runner.
namespace reflectorCurve
{
    inline simd::F4 gainFor (simd::F4 amount)
    {
        return simd::splat (1.0f) + (amount - simd::splat (0.0f)) * simd::splat (9.0f) / simd::splat (100.0f);
    }

    // Triangle wave of period 4 through (0, 0), (1, 1), (2, 0), (3, -1),
    // blended with the dry sample and scaled by the level. The rounding to
    // the nearest integer, ties to even, is the one nearbyint does in the
    // default rounding mode: adding and taking away 2^23 leaves an integer,
    // and from 2^23 on every float is one already.
    inline simd::F4 reflect (simd::F4 gain, simd::F4 x, simd::F4 m, simd::F4 dryGain, simd::F4 l)
    {
        const auto twoTo23 = simd::splat (8388608.0f);
        const auto quarter = simd::splat (0.25f);
        const auto v = gain * x * quarter + quarter;
        const auto magnitude = simd::abs (v);
        const auto rounded = simd::ifLess (magnitude, twoTo23, simd::copySign ((magnitude + twoTo23) - twoTo23, v), v);
        const auto y = (simd::abs (v - rounded) - quarter) * simd::splat (4.0f);
        return (m * y + dryGain * x) * l;
    }
}

// The stage for one stereo sample frame at a time, lanes 0 and 1; a moving
// amount is drawn once per channel sample, channel 0 first, as in process().
struct WaveReflector::Runner
{
    explicit Runner (WaveReflector& w)
        : stage (w), ramp (w.amount), moving (w.amount.isSmoothing()),
          m (simd::splat (w.mix.getTargetValue())),
          dryGain (simd::splat (1.0f - w.mix.getTargetValue())),
          l (simd::splat (w.level.getTargetValue())),
          steadyGain (reflectorCurve::gainFor (simd::splat (w.amount.getTargetValue())))
    {
    }

    ~Runner() { stage.amount = ramp; }

    Runner (const Runner&) = delete;
    Runner& operator= (const Runner&) = delete;

    simd::F4 step (simd::F4 x)
    {
        if (! moving)
            return reflectorCurve::reflect (steadyGain, x, m, dryGain, l);

        const auto a0 = ramp.getNextValue();
        const auto a1 = ramp.getNextValue();
        return reflectorCurve::reflect (reflectorCurve::gainFor (simd::set (a0, a1)), x, m, dryGain, l);
    }

    WaveReflector& stage;
    juce::SmoothedValue<float> ramp;
    const bool moving;
    const simd::F4 m, dryGain, l, steadyGain;
};
