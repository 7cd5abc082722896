// The displays' data from the audio thread: the scope's rows and the envelope
// follower's level, written as atomics for the editor's timers to read.

#include "engine/PluginProcessor.h"

void BRNAudioPluginProcessor::updateMetering (const juce::dsp::AudioBlock<float>& block, bool stereoPath)
{
    if (block.getNumChannels() == 0)
        return;

    const auto* x0 = block.getChannelPointer (0);
    const auto numOutputs = getTotalNumOutputChannels();
    // Below 5120 Hz the decimation rounds to 0: every sample is then a scope point.
    const auto decimation = juce::jmax (1, scopeDecimation);
    // Only this thread writes the position; the atomic is its hand-over.
    auto column = scopeWriteIndex.load (std::memory_order_relaxed);

    for (size_t s = 0; s < block.getNumSamples(); ++s)
    {
        if (scopeSampleCounter % decimation == 0)
        {
            const auto x = x0[s];

            for (int c = 0; c < numOutputs; ++c)
            {
                envelopeLevel.store (envelopeFollower.processSample (0, x), std::memory_order_relaxed);

                if (stereoPath && c < numScopeRows)
                    scopeBuffer[(size_t) c][(size_t) column].store (x, std::memory_order_relaxed);
            }

            if (! stereoPath)
            {
                scopeBuffer[0][(size_t) column].store (x, std::memory_order_relaxed);
                scopeBuffer[1][(size_t) column].store (x, std::memory_order_relaxed);
            }

            column = (column + 1) % scopePoints;
            scopeWriteIndex.store (column, std::memory_order_release);
            scopeSampleCounter = 0;
        }

        ++scopeSampleCounter;
    }
}
