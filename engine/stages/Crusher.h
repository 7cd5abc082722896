#pragma once

#include "engine/stages/LevelRequest.h"
#include "engine/stages/Simd.h"
#include "engine/stages/StageRamps.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

// Sample-rate and bit-depth reduction: a sample-and-hold clocked by an
// accumulator, quantised to between 32 and 4 bits. Its hold rate has its own
// constants per oversampling factor, so the crush sounds alike at every factor.
class Crusher : public StageRamps<Crusher>, public SwitchedLevel
{
public:
    Crusher() : StageRamps (0.5) {} // the amount's glide until the chain sets its own

    // The hold starts over with the ramps.
    void reset();
    void process (const juce::dsp::ProcessContextReplacing<float>& context);

    // Step added to the hold accumulator per sample, for an amount a (0..100).
    static float holdStep (float a, int oversamplingIndex);

    // Quantisation scale 2^(bits - 1) for an amount a.
    static float quantiserScale (float a);

    // Truncation toward zero; samples whose scaled value leaves the 32-bit
    // range (only loud ones at the finest depths) stay at the range's ends,
    // -2^31 itself included, so -1 keeps its value at 32 bits.
    static float quantise (float x, float scale)
    {
        const auto scaled = x * scale;
        constexpr auto highest = 2147483520.0f; // largest float below 2^31
        constexpr auto lowest = -2147483648.0f;

        if (scaled != scaled)
            return 0.0f;

        if (scaled > highest)
            return highest / scale;

        if (scaled < lowest)
            return lowest / scale;

        return (float) (int) scaled / scale;
    }

    // Steps one stereo sample frame at a time (the chain's fused pass uses it, while the amount stands still).
    struct SteadyRunner;

    juce::SmoothedValue<float> amount { 1.0f };
    juce::SmoothedValue<float> mix { 1.0f };
    int oversamplingIndex = 0;

    // The hold runs on across blocks, so that the output does not depend on
    // how the host cuts the stream into blocks.
    float accumulator = 0.0f;
    std::array<float, 2> held {};
};

// The stage for one stereo sample frame at a time, lanes 0 and 1, while the
// amount stands still (the hold step and the depth are then constants and
// the step calls no library function), with the same arithmetic as process():
// the held values are renewed whenever the accumulator passes 1.
struct Crusher::SteadyRunner
{
    explicit SteadyRunner (Crusher& c)
        : stage (c), acc (c.accumulator),
          holdStepSize (holdStep (c.amount.getTargetValue(), c.oversamplingIndex)),
          scale (quantiserScale (c.amount.getTargetValue())),
          m (c.mix.getTargetValue()),
          hold (simd::set (c.held[0], c.held[1])),
          dryGain (simd::splat (1.0f - c.mix.getTargetValue())),
          l (simd::splat (c.level.getTargetValue()))
    {
        jassert (! c.amount.isSmoothing());
    }

    ~SteadyRunner()
    {
        stage.accumulator = acc;
        stage.held = { simd::lane0 (hold), simd::lane1 (hold) };
    }

    SteadyRunner (const SteadyRunner&) = delete;
    SteadyRunner& operator= (const SteadyRunner&) = delete;

    simd::F4 step (simd::F4 x)
    {
        acc += holdStepSize;

        if (acc >= 1.0f)
        {
            acc -= 1.0f;
            hold = simd::set (quantise (simd::lane0 (x), scale) * m, quantise (simd::lane1 (x), scale) * m);
        }

        return (hold + dryGain * x) * l;
    }

    Crusher& stage;
    float acc;
    const float holdStepSize, scale, m;
    simd::F4 hold;
    const simd::F4 dryGain, l;
};
