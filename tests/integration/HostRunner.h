#pragma once

// Runs the command-line host on the built plug-in module and reads back what
// it wrote: the plug-in is tested from the outside, as a DAW loads it.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace integration
{
    juce::File hostExecutable();
    juce::File zorvModule();

    struct HostRun
    {
        int exitCode = 0;   // -N when the process was killed by signal N
        juce::StringArray out, err;   // lines written to stdout and stderr

        bool crashed() const { return exitCode < 0; }
    };

    // The host with exactly these arguments.
    HostRun runHost (const juce::StringArray& arguments);

    // The host with "--plugin <built Zorv.vst3>" in front of the arguments.
    HostRun runZorv (const juce::StringArray& arguments);

    // One line of the host's --list output.
    struct ListedParameter
    {
        int index = -1;
        juce::String id, name, minText, maxText;
        int steps = 0;
        double defaultValue = 0.0;
        juce::String defaultText;
        double value = 0.0;
        juce::String valueText;
    };

    std::vector<ListedParameter> parseParameterList (const juce::StringArray& lines);
    std::optional<int> parseLatency (const juce::StringArray& lines);

    struct Wav
    {
        juce::AudioBuffer<float> samples;
        double sampleRate = 0.0;
    };

    Wav readWav (const juce::File&);
    void writeWav (const juce::File&, const juce::AudioBuffer<float>&, double sampleRate);

    // The whole-sample latency of the framework's oversampler that the chain
    // uses at factor 2^k (half-band polyphase IIR, maximum quality).
    int oversamplerLatency (int factorExponent);

    juce::AudioBuffer<float> sine (double frequency, double sampleRate, int numSamples, int numChannels, float gain);

    bool allFinite (const juce::AudioBuffer<float>&);
    float rmsDb (const juce::AudioBuffer<float>&, int channel, int startSample);

    // Each test gets a scratch directory of its own, removed afterwards.
    class HostTest : public ::testing::Test
    {
    protected:
        void SetUp() override;
        void TearDown() override;

        juce::File file (const juce::String& name) const { return scratch.getChildFile (name); }
        juce::String path (const juce::String& name) const { return file (name).getFullPathName(); }

    private:
        juce::File scratch;
    };
}
