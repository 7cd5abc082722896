#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

// Sample-rate and bit-depth reduction: a sample-and-hold clocked by an
// accumulator, quantised to between 32 and 4 bits. Its hold rate has its own
// constants per oversampling factor, so the crush sounds alike at every factor.
class Crusher
{
public:
    void prepare (double newSampleRate);
    void reset();
    void setRampSeconds (double seconds);
    void process (const juce::dsp::ProcessContextReplacing<float>& context);

    void requestLevel (float newLevel) { levelRequest.store (newLevel, std::memory_order_release); }

    // Step added to the hold accumulator per sample, for an amount a (0..100).
    static float holdStep (float a, int oversamplingIndex);

    // Quantisation scale 2^(bits - 1) for an amount a.
    static float quantiserScale (float a);

    juce::SmoothedValue<float> amount { 1.0f };
    juce::SmoothedValue<float> mix { 1.0f };
    juce::SmoothedValue<float> level { 0.0f };
    int oversamplingIndex = 0;
    double sampleRate = 0.0;
    double rampSeconds = 0.5;
    std::atomic<float> levelRequest { -1.0f };

    // The hold runs on across blocks, so that the output does not depend on
    // how the host cuts the stream into blocks.
    float accumulator = 0.0f;
    std::array<float, 2> held {};
};
