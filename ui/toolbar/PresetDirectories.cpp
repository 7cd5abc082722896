/*
 * Builds the standard preset directories from two system locations.
 */
#include "ui/toolbar/PresetDirectories.h"

PresetDirectories PresetDirectories::standard()
{
    const auto below = [] (juce::File::SpecialLocationType location)
    {
        // Joined as plain text, because subPath already starts and ends with a slash.
        return juce::File (juce::File::getSpecialLocation (location).getFullPathName() + subPath);
    };

    return { below (juce::File::commonApplicationDataDirectory), below (juce::File::userDocumentsDirectory) };
}
