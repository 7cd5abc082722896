#pragma once

#include "engine/PluginProcessor.h"

#include <memory>
#include <vector>

namespace test
{
    enum class Layout { stereo, mono, monoToStereo };

    // A processor with the given channel layout, prepared as a host would.
    std::unique_ptr<BRNAudioPluginProcessor> makeProcessor (double sampleRate = 48000.0, int blockSize = 512,
                                                            Layout layout = Layout::stereo);

    void prepare (BRNAudioPluginProcessor& processor, double sampleRate, int blockSize);

    // Sets a parameter by ID to a plain value, as host automation would.
    void setParameter (BRNAudioPluginProcessor& processor, const juce::String& id, float plainValue);
    float getParameter (BRNAudioPluginProcessor& processor, const juce::String& id);

    // Runs one block of n samples through processBlock, buffer prepared with
    // the processor's channel count.
    void processBlock (BRNAudioPluginProcessor& processor, juce::AudioBuffer<float>& buffer);

    std::vector<float> sine (double frequency, double sampleRate, int numSamples, float amplitude = 1.0f);
    std::vector<float> impulse (int numSamples, float amplitude = 1.0f);

    float peak (const float* samples, int numSamples);
    float rms (const float* samples, int numSamples);
    float toDb (float gain);
}
