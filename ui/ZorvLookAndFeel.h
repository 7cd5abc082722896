#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's look: dark ground, gold accents, Roboto Light for titles and
// text buttons, Jura Regular for everything else. Widgets pick a drawing
// variant through their properties ("LED", "output_volume", "stereo_width",
// "tick_reset") or, for the tempo-synced LFO rate, the name "lfo_sub_slider".
class ZorvLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ZorvLookAndFeel();

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled,
                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    juce::Font getMenuFont();

private:
    // A font that carries the embedded face itself, so what is installed on
    // the system never matters.
    juce::Font embeddedFont (const juce::Font& request);
    void drawLabelText (juce::Graphics&, juce::Label&, const juce::String& text, juce::Rectangle<int> labelArea);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorvLookAndFeel)
};
