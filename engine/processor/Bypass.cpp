// The bypass: the input, delayed by the reported latency from the same history the
// processed path records, with the dry path kept listening.

#include "engine/PluginProcessor.h"
#include "engine/processor/NonFiniteSamples.h"

void BRNAudioPluginProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto latency = (int) getOversamplerLatency();
    setLatencySamples (latency);

    const auto ins = getTotalNumInputChannels();
    const auto outs = getTotalNumOutputChannels();
    const auto numSamples = buffer.getNumSamples();
    const auto mainChannels = juce::jmin (ins == 2 ? 2 : 1, buffer.getNumChannels());

    if (preparedBlockSize == 0 || mainChannels == 0)
        return;

    for (int ch = 0; ch < mainChannels; ++ch)
        processor::replaceNonFiniteByZero (buffer.getWritePointer (ch), numSamples);

    // The host keeps compensating the latency it was told, so bypassed audio
    // comes out just as late as processed audio, taken from the same history.
    const auto mask = bypassHistory.getNumSamples() - 1;

    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const auto length = juce::jmin (preparedBlockSize, numSamples - start);

        // The dry path keeps listening, so that nothing jumps when the bypass ends.
        for (int ch = 0; ch < mainChannels; ++ch)
            bypassDry.copyFrom (ch, 0, buffer, ch, start, length);

        juce::dsp::AudioBlock<float> dry (bypassDry.getArrayOfWritePointers(), (size_t) mainChannels, (size_t) length);
        dryWetMixer.pushDrySamples (dry);
        dryWetMixer.mixWetSamples (dry);

        for (int ch = 0; ch < mainChannels; ++ch)
        {
            auto* samples = buffer.getWritePointer (ch, start);
            auto* history = bypassHistory.getWritePointer (ch);

            for (int i = 0; i < length; ++i)
            {
                const auto write = (bypassWriteIndex + i) & mask;
                history[write] = samples[i];
                samples[i] = history[(write - latency) & mask];
            }
        }

        bypassWriteIndex = (bypassWriteIndex + length) & mask;
    }

    if (ins == 1 && outs >= 2 && buffer.getNumChannels() >= 2)
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
}

void BRNAudioPluginProcessor::recordBypassHistory (const juce::dsp::AudioBlock<float>& block)
{
    const auto mask = bypassHistory.getNumSamples() - 1;
    const auto numSamples = (int) block.getNumSamples();

    for (size_t ch = 0; ch < juce::jmin ((size_t) 2, block.getNumChannels()); ++ch)
    {
        const auto* samples = block.getChannelPointer (ch);
        auto* history = bypassHistory.getWritePointer ((int) ch);

        for (int i = 0; i < numSamples; ++i)
            history[(bypassWriteIndex + i) & mask] = samples[i];
    }

    bypassWriteIndex = (bypassWriteIndex + numSamples) & mask;
}
