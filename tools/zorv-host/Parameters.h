#pragma once

#include "CommandLine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <ostream>

namespace zorvhost
{
    // The VST3 id that a plug-in made with the framework gives the parameter
    // with this string ID. The string IDs themselves never reach a VST3 host;
    // this is how a host can still find a parameter by them.
    juce::String vst3IdForStringId (const juce::String& stringId);

    // Resolves a reference as typed on the command line (see usageText()).
    juce::AudioProcessorParameter& findParameter (juce::AudioProcessor&, const juce::String& reference);

    // The normalised value a change asks for; plain text goes through the
    // plug-in's own text-to-value conversion, as in a host's parameter view.
    float normalisedValueOf (juce::AudioProcessorParameter&, const ParameterChange&);

    // A change resolved against the instance, ready for the audio thread.
    struct ResolvedChange
    {
        juce::AudioProcessorParameter* parameter = nullptr;
        float normalised = 0.0f;
        juce::int64 sample = 0;
    };

    ResolvedChange resolve (juce::AudioProcessor&, const ParameterChange&);

    void apply (const ResolvedChange&);

    // One tab-separated line per parameter; the format is in usageText().
    void printParameterList (juce::AudioProcessor&, std::ostream&);
}
