#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The seven presets that live in the program itself, as normalised values for
// the parameters each one sets; every other parameter keeps its value.
namespace BuiltInPresets
{
    inline constexpr int count = 7;

    // "Default", "Warm", "Warp", "Break", "Destroy", "Thrash", "Beat": ids 1 to 7.
    const juce::StringArray& names();

    // The (parameter ID, normalised value) pairs of preset id, in the order they are set.
    std::vector<std::pair<juce::String, float>> settings (int id);

    // Sets each parameter of preset id (1 to 7) and tells the host.
    void apply (int id, juce::AudioProcessorValueTreeState& state);
}
