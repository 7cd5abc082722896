/*
 * Builds a BRNAudioPluginProcessor and drives it as a host would, and makes and measures test
 * signals. makeProcessor sets the bus layout first and then calls prepare, which gives the
 * processor its rate and block size before prepareToPlay. setParameter and getParameter both go
 * through the processor's valueTreeState, and processBlock runs a block with an empty MIDI buffer.
 * sine and impulse produce sample vectors to feed in, and peak, rms and toDb measure what comes
 * out.
 */
#include "support/TestHelpers.h"

#include <cmath>

namespace test
{
    std::unique_ptr<BRNAudioPluginProcessor> makeProcessor (double sampleRate, int blockSize, Layout layout)
    {
        auto processor = std::make_unique<BRNAudioPluginProcessor>();

        juce::AudioProcessor::BusesLayout buses;
        // Layout::stereo gives a stereo input and every other layout a mono one, while only
        // Layout::mono gives a mono output, so monoToStereo pairs a mono input with a stereo
        // output.
        const auto in = layout == Layout::stereo ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();
        const auto out = layout == Layout::mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        buses.inputBuses.add (in);
        buses.outputBuses.add (out);
        // The layout has to be set before prepare is called. The result is kept only for the
        // assertion, and [[maybe_unused]] stops release builds, where jassert expands to nothing,
        // from warning about it.
        [[maybe_unused]] const auto applied = processor->setBusesLayout (buses);
        jassert (applied);

        prepare (*processor, sampleRate, blockSize);
        return processor;
    }

    void prepare (BRNAudioPluginProcessor& processor, double sampleRate, int blockSize)
    {
        // setRateAndBufferSizeDetails stores the values that getSampleRate and getBlockSize later
        // report, which prepareToPlay on its own does not do. A host makes both calls, in this
        // order.
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    void setParameter (BRNAudioPluginProcessor& processor, const juce::String& id, float plainValue)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        jassert (parameter != nullptr);
        // The plain value is first mapped into the parameter's 0..1 range by convertTo0to1. It is
        // then set with host notification, so listeners hear the change as they would from
        // automation.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    float getParameter (BRNAudioPluginProcessor& processor, const juce::String& id)
    {
        // Reads the raw atomic value, which is in plain units rather than normalised, so it can be
        // compared directly with what setParameter was given.
        return processor.valueTreeState.getRawParameterValue (id)->load();
    }

    void processBlock (BRNAudioPluginProcessor& processor, juce::AudioBuffer<float>& buffer)
    {
        // No MIDI is sent; the empty buffer is there only because processBlock needs one.
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    std::vector<float> sine (double frequency, double sampleRate, int numSamples, float amplitude)
    {
        std::vector<float> samples ((size_t) numSamples);

        for (int i = 0; i < numSamples; ++i)
            samples[(size_t) i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate);

        return samples;
    }

    std::vector<float> impulse (int numSamples, float amplitude)
    {
        // The vector is zero-filled so that only the first sample carries the amplitude. With
        // numSamples of 0 the vector is empty and the guard skips the write.
        std::vector<float> samples ((size_t) numSamples, 0.0f);

        if (numSamples > 0)
            samples[0] = amplitude;

        return samples;
    }

    float peak (const float* samples, int numSamples)
    {
        float result = 0.0f;

        for (int i = 0; i < numSamples; ++i)
            result = std::max (result, std::abs (samples[i]));

        return result;
    }

    float rms (const float* samples, int numSamples)
    {
        double sum = 0.0;

        for (int i = 0; i < numSamples; ++i)
            sum += (double) samples[i] * samples[i];

        // Zero samples return 0 instead of dividing by zero.
        return numSamples > 0 ? (float) std::sqrt (sum / numSamples) : 0.0f;
    }

    float toDb (float gain)
    {
        // The gain is clamped to 1e-12, so silence gives -240 dB rather than minus infinity; a
        // gain of 0.5 gives about -6.02 dB.
        return 20.0f * std::log10 (std::max (gain, 1.0e-12f));
    }
}
