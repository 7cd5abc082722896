/*
 * Mixes the first two channels to mid and side and scales the side by a width drawn once per
 * sample frame; a block with fewer than two channels passes unchanged.
 */
#include "engine/stages/StereoWidth.h"

void StereoWidth::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();

    if (block.getNumChannels() < 2)
        return;

    auto* left = block.getChannelPointer (0);
    auto* right = block.getChannelPointer (1);

    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        const auto w = width.getNextValue();
        const auto mid = (left[i] + right[i]) * 0.5f;
        const auto side = (right[i] - left[i]) * (w * 0.5f);
        left[i] = mid - side;
        right[i] = mid + side;
    }
}
