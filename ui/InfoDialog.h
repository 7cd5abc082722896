#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The information overlay: logo, title and version on a framed dark panel.
// A button over all of it takes any click and closes the overlay again.
class InfoDialog : public juce::Component,
                   public juce::Button::Listener
{
public:
    InfoDialog();
    ~InfoDialog() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    std::unique_ptr<juce::ImageButton> logoButton;
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::Label> versionLabel;
    std::unique_ptr<juce::ImageButton> clickArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoDialog)
};
