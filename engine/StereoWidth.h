#pragma once

#include <juce_dsp/juce_dsp.h>

// Mid/side spread at the end of the chain: 0 folds to mono, 1 leaves the
// image alone, 2 doubles the side signal.
class StereoWidth
{
public:
    void prepare (double newSampleRate);
    void reset();
    void setRampSeconds (double seconds);
    void process (const juce::dsp::ProcessContextReplacing<float>& context);

    juce::SmoothedValue<float> width { 0.0f };
    double sampleRate = 0.0;
    double rampSeconds = 0.0;
};
