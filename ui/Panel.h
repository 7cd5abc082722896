#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The plain dark ground that the tool bar, the display area, the control row
// and the LFO strips are built on; each of them paints and lays out its own.
class Panel : public juce::Component
{
public:
    Panel();

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
};
