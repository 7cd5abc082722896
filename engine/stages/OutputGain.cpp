/*
 * Scales the block's first one or two channels by the ramped gain, drawing one ramp value per
 * sample frame so both channels get the same gain; any further channels stay as they are.
 */
#include "engine/stages/OutputGain.h"

void OutputGain::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    const auto numSamples = block.getNumSamples();
    auto* left = block.getChannelPointer (0);

    if (block.getNumChannels() < 2)
    {
        for (size_t i = 0; i < numSamples; ++i)
            left[i] *= gain.getNextValue();
        return;
    }

    auto* right = block.getChannelPointer (1);

    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto g = gain.getNextValue();
        left[i] *= g;
        right[i] *= g;
    }
}
