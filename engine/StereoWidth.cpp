/*
 * Scales the side signal of a stereo block by a ramped width, drawn once per sample frame; prepare
 * and a new ramp time restart the ramp.
 */
#include "engine/StereoWidth.h"

void StereoWidth::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void StereoWidth::reset()
{
    if (sampleRate > 0.0)
        width.reset (sampleRate, rampSeconds);
}

void StereoWidth::setRampSeconds (double seconds)
{
    if (seconds == rampSeconds)
        return;

    rampSeconds = seconds;
    reset();
}

void StereoWidth::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();

    // Mono blocks pass unchanged, and the width ramp does not advance.
    if (block.getNumChannels() < 2)
        return;

    auto* left = block.getChannelPointer (0);
    auto* right = block.getChannelPointer (1);

    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        const auto w = width.getNextValue();
        const auto mid = (left[i] + right[i]) * 0.5f;
        // At w = 1, side is (r - l) / 2, so left and right come back unchanged; at w = 0 both
        // become mid.
        const auto side = (right[i] - left[i]) * (w * 0.5f);
        left[i] = mid - side;
        right[i] = mid + side;
    }
}
