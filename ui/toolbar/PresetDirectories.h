#pragma once

#include <juce_core/juce_core.h>

// Where the preset box looks for preset files: the factory presets shared by
// every user of the machine, and the user's own.
struct PresetDirectories
{
    juce::File factory;
    juce::File user;

    // "/Brennic/Zorv Presets/" below the machine's common application data
    // and below the user's documents.
    static PresetDirectories standard();

    static constexpr const char* subPath = "/Brennic/Zorv Presets/";
};
