#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The thin line between the two halves of the stereo-spread bar.
class StereoWidthDivider : public juce::Component
{
public:
    StereoWidthDivider() = default;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoWidthDivider)
};
