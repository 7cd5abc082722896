#pragma once

#include <juce_core/juce_core.h>

// Draws the artwork as the editor's buttons show it (button sizes, opacities,
// tints, panel colours), at screen size and enlarged, to judge the art.
namespace zorvart
{
bool writePreviews (const juce::File& directory);
} // namespace zorvart
