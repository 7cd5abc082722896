#pragma once

#include "engine/stages/PeakDetector.h"

#include "engine/stages/Simd.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

// x * (env / threshold)^-1/2 for the two channels in lanes 0 and 1 (and
// again in lanes 2 and 3): the gain sqrt (threshold / env) and its product
// with x in double, each rounded once as the power and the product in double
// are, so that the wet sample comes out as the float the power would give.
inline simd::F4 compressAtRatioTwo (simd::F4 x, simd::F4 env, simd::D2 threshold)
{
    const auto wet = simd::lowHalf (x) * simd::sqrt (threshold / simd::lowHalf (env));
    return simd::toFloats (wet, wet);
}

// Fixed feedback compressor after the low-pass: its detector listens to the
// positive half of its own previous output, which gives the chain its glue.
class ChainCompressor
{
public:
    ChainCompressor();

    // processSpec at the host rate; the compressor runs at oversamplingFactor times it.
    void prepare (const juce::dsp::ProcessSpec& processSpec, int oversamplingFactor = 1);
    void reset();
    void update();
    void setRampSeconds (double seconds);

    void setThreshold (float newThresholdDb);
    void setRatio (float newRatio);
    void setAttack (float newAttackMs);
    void setRelease (float newReleaseMs);

    void process (const juce::dsp::ProcessContextReplacing<float>& context);

    // Steps one stereo sample frame at a time (the chain's fused pass uses it).
    struct Runner;

    float threshold = 1.0f;
    float thresholdInverse = 1.0f;
    float ratioInverse = 1.0f;
    PeakDetector envelope;
    // Each channel's detector hears its own previous output, so the result
    // does not depend on where the host cuts the blocks.
    std::array<float, 2> lastWet {};
    double sampleRate = 0.0;
    double rampSeconds = 0.0;
    float thresholdDb = 0.0f;
    float ratio = 1.0f;
    float attackMs = 1.0f;
    float releaseMs = 100.0f;
    juce::SmoothedValue<float> mix { 0.0f };
    juce::SmoothedValue<float> enable { 0.0f };
};

// The compressor for one stereo sample frame at a time, lanes 0 and 1, the
// fed-back values and the detector states in registers, with the same
// arithmetic as process() (which runs only when the compressor is enabled).
struct ChainCompressor::Runner
{
    explicit Runner (ChainCompressor& c)
        : stage (c), threshold (c.threshold), exponent (c.ratioInverse - 1.0f),
          squareRootLaw (exponent == -0.5f),
          limit (simd::splat (c.threshold)), inverse (simd::splat (c.thresholdInverse)),
          thresholdExact (simd::splat ((double) c.threshold)),
          attack (simd::splat (c.envelope.attack)), release (simd::splat (c.envelope.release)),
          wetGain (simd::splat (c.mix.getTargetValue())), dryGain (simd::splat (1.0f - c.mix.getTargetValue())),
          fedBack (simd::set (c.lastWet[0], c.lastWet[1])),
          state (simd::set (c.envelope.state[0], c.envelope.state[1]))
    {
    }

    ~Runner()
    {
        stage.lastWet = { simd::lane0 (fedBack), simd::lane1 (fedBack) };
        stage.envelope.state = { simd::lane0 (state), simd::lane1 (state) };
    }

    Runner (const Runner&) = delete;
    Runner& operator= (const Runner&) = delete;

    simd::F4 step (simd::F4 x) { return squareRootLaw ? stepAtRatioTwo (x) : stepAtAnyRatio (x); }

    // At ratio 2 the gain (env / threshold)^-1/2 is one square root, and
    // the step calls no library function, so that a loop around it can keep
    // its other values in registers.
    simd::F4 stepAtRatioTwo (simd::F4 x)
    {
        detect();
        return mixed (simd::ifLess (state, limit, x, compressAtRatioTwo (x, state, thresholdExact)), x);
    }

    simd::F4 stepAtAnyRatio (simd::F4 x)
    {
        detect();
        const auto over = state * inverse;
        const auto g0 = simd::lane0 (state) < threshold ? 1.0f : std::pow (simd::lane0 (over), exponent);
        const auto g1 = simd::lane1 (state) < threshold ? 1.0f : std::pow (simd::lane1 (over), exponent);
        return mixed (simd::set (g0, g1) * x, x);
    }

    void detect()
    {
        const auto zero = simd::splat (0.0f);
        const auto detected = simd::ifGreater (fedBack, zero, fedBack, zero);
        const auto coefficient = simd::ifGreater (detected, state, attack, release);
        state = detected + coefficient * (state - detected);
    }

    simd::F4 mixed (simd::F4 wet, simd::F4 x)
    {
        fedBack = wet;
        return wet * wetGain + dryGain * x;
    }

    ChainCompressor& stage;
    const float threshold, exponent;
    const bool squareRootLaw;
    const simd::F4 limit, inverse;
    const simd::D2 thresholdExact;
    const simd::F4 attack, release, wetGain, dryGain;
    simd::F4 fedBack, state;
};
