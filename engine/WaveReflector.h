#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>

// The Zorv stage: the signal, scaled by up to 10, is folded back into range on
// a triangle transfer curve, so loud parts reflect instead of clipping.
class WaveReflector
{
public:
    void prepare (double newSampleRate);
    void reset();
    void setRampSeconds (double seconds);
    void process (const juce::dsp::ProcessContextReplacing<float>& context);

    void requestLevel (float newLevel) { levelRequest.store (newLevel, std::memory_order_release); }

    juce::SmoothedValue<float> amount { 0.0f };
    juce::SmoothedValue<float> mix { 0.0f };
    juce::SmoothedValue<float> level { 0.0f };
    double sampleRate = 0.0;
    double rampSeconds = 0.0;
    std::atomic<float> levelRequest { -1.0f };
};
