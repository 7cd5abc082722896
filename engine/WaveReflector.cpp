#include "engine/WaveReflector.h"
#include "engine/LevelRequest.h"

#include <cmath>

void WaveReflector::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void WaveReflector::reset()
{
    if (sampleRate > 0.0)
        amount.reset (sampleRate, rampSeconds);
}

void WaveReflector::setRampSeconds (double seconds)
{
    if (seconds == rampSeconds)
        return;

    rampSeconds = seconds;
    reset();
}

namespace
{
    // Rounds to the nearest integer, ties to even, as nearbyint does in the
    // default rounding mode, without the library call that saves and restores
    // the floating-point state for every sample.
    inline float roundToEven (float v)
    {
        constexpr auto twoTo23 = 8388608.0f; // from here on every float is an integer
        const auto magnitude = std::abs (v);

        if (! (magnitude < twoTo23))
            return v;

        return std::copysign ((magnitude + twoTo23) - twoTo23, v);
    }

    // Triangle wave of period 4 through (0, 0), (1, 1), (2, 0), (3, -1).
    inline float reflect (float gain, float x)
    {
        const auto v = gain * x * 0.25f + 0.25f;
        return (std::abs (v - roundToEven (v)) - 0.25f) * 4.0f;
    }
}

void WaveReflector::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    takeLevelRequest (levelRequest, level);

    auto& block = context.getOutputBlock();
    const auto numSamples = block.getNumSamples();
    const auto numChannels = std::min<size_t> (block.getNumChannels(), 2);
    const auto m = mix.getTargetValue();
    const auto l = level.getTargetValue();

    float* channels[2] = { block.getChannelPointer (0), numChannels > 1 ? block.getChannelPointer (1) : nullptr };

    for (size_t i = 0; i < numSamples; ++i)
    {
        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            const auto x = channels[ch][i];
            const auto gain = 1.0f + (amount.getNextValue() - 0.0f) * 9.0f / 100.0f;
            channels[ch][i] = (m * reflect (gain, x) + (1.0f - m) * x) * l;
        }
    }
}
