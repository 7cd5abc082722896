#pragma once

#include <juce_dsp/juce_dsp.h>

// The output volume, a linear gain ramped over a quarter of a second at the
// host rate, after the dry/wet mix.
class OutputGain
{
public:
    void prepare (double newSampleRate);
    void reset();
    void setRampSeconds (double seconds);
    void process (const juce::dsp::ProcessContextReplacing<float>& context);

    juce::SmoothedValue<float> gain { 0.0f };
    double sampleRate = 0.0;
    double rampSeconds = 0.0;
};
