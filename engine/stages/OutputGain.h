#pragma once

#include "engine/stages/StageRamps.h"

#include <juce_dsp/juce_dsp.h>

// The output volume, a linear gain ramped over a quarter of a second at the
// host rate, after the dry/wet mix.
class OutputGain : public StageRamps<OutputGain>
{
public:
    void reset() { resetRamps (gain); }
    void process (const juce::dsp::ProcessContextReplacing<float>& context);

    juce::SmoothedValue<float> gain { 0.0f };
};
