#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>

// The drive stage: the signal is driven by up to 50 times into a blend of
// soft (tanh) saturation and hard clipping.
class Distortion
{
public:
    void prepare (double newSampleRate);
    void reset();
    void setRampSeconds (double seconds);
    void process (const juce::dsp::ProcessContextReplacing<float>& context);

    void requestLevel (float newLevel) { levelRequest.store (newLevel, std::memory_order_release); }

    juce::SmoothedValue<float> drive { 0.0f };
    juce::SmoothedValue<float> crossfade { 0.0f };
    juce::SmoothedValue<float> mix { 0.0f };
    juce::SmoothedValue<float> level { 0.0f };
    double sampleRate = 0.0;
    double rampSeconds = 0.0;
    std::atomic<float> levelRequest { -1.0f };
};
