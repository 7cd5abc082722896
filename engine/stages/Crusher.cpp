#include "engine/stages/Crusher.h"
#include "engine/stages/LevelRequest.h"

#include <cmath>
#include <limits>

void Crusher::reset()
{
    accumulator = 0.0f;
    held = {};
    resetRamps (amount);
}

float Crusher::holdStep (float a, int index)
{
    struct Rate { float t, k; };

    // Hand-tuned so that amount 100 holds about 96 host samples at x1 to x4.
    static constexpr Rate rates[] = {
        { 0.1f,   0.085f },
        { 0.05f,  0.035f },
        { 0.025f, 0.0100000007f },
        { 0.015f, 0.0095f },
        { 0.015f, 0.011499999f },
    };

    if (a == 0.0f)
        return 1.0f;

    const auto& rate = rates[juce::jlimit (0, 4, index)];
    const auto exponent = rate.t - (a - 0.0f) * rate.k / 100.0f;
    // exp2 gives the same floats as pow (2, x) over the exponents the table
    // reaches (every float from 0.001 to 0.2 checked), at a fraction of the cost.
    return (float) (std::exp2 ((double) exponent) - 1.0);
}

float Crusher::quantiserScale (float a)
{
    const auto bits = 4.0f - (a - 100.0f) * 28.0f / 100.0f;
    return std::ldexp (1.0f, (int) (bits - 1.0f));
}

void Crusher::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    takeRequestedLevel();

    auto& block = context.getOutputBlock();
    const auto numSamples = block.getNumSamples();
    const auto numChannels = std::min<size_t> (block.getNumChannels(), 2);
    const auto m = mix.getTargetValue();
    const auto l = level.getTargetValue();

    float* channels[2] = { block.getChannelPointer (0), numChannels > 1 ? block.getChannelPointer (1) : nullptr };

    // While the amount stands still its hold step and depth are constants:
    // no power per sample. The amount is drawn once per sample and nowhere
    // else, so a ramp sounds the same whatever the block size.
    const auto steady = ! amount.isSmoothing();
    const auto steadyStep = steady ? holdStep (amount.getTargetValue(), oversamplingIndex) : 0.0f;
    const auto steadyScale = quantiserScale (amount.getTargetValue());

    // The ramp, the accumulator and the held values live in registers for
    // the block and go back to the members at its end.
    auto ramp = amount;
    auto acc = accumulator;
    float hold[2] = { held[0], held[1] };
    const auto dryGain = 1.0f - m;

    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto a = ramp.getNextValue();
        acc += steady ? steadyStep : holdStep (a, oversamplingIndex);

        if (acc >= 1.0f)
        {
            acc -= 1.0f;
            const auto scale = steady ? steadyScale : quantiserScale (a);

            for (size_t ch = 0; ch < numChannels; ++ch)
                hold[ch] = Crusher::quantise (channels[ch][i], scale) * m;
        }

        for (size_t ch = 0; ch < numChannels; ++ch)
            channels[ch][i] = (hold[ch] + dryGain * channels[ch][i]) * l;
    }

    amount = ramp;
    accumulator = acc;
    held = { hold[0], hold[1] };
}
