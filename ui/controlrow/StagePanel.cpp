/*
 * Supplies the derived stage panels with ready-styled widgets and parameter attachments. Each
 * maker adds the new widget as a visible child and hands ownership back to the caller, which must
 * keep it alive while it is a child. Each attach binds a widget to a parameter of the shared
 * state, and that attachment has to be destroyed before its widget.
 */
#include "ui/controlrow/StagePanel.h"

StagePanel::StagePanel (BRNAudioPluginProcessor& processorToUse, juce::AudioProcessorValueTreeState& stateToUse)
    : processor (processorToUse), valueTreeState (stateToUse)
{
}

std::unique_ptr<juce::Slider> StagePanel::makeSlider (const juce::String& name, const juce::String& tooltip,
                                                      juce::Slider::SliderStyle style)
{
    // Shared body of the knob and the small slider: the value is never shown as text, only through
    // the slider style.
    auto slider = std::make_unique<juce::Slider> (name);
    addAndMakeVisible (*slider);
    slider->setTooltip (juce::translate (tooltip));
    slider->setSliderStyle (style);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    return slider;
}

std::unique_ptr<juce::Slider> StagePanel::makeKnob (const juce::String& name, const juce::String& tooltip)
{
    return makeSlider (name, tooltip, juce::Slider::RotaryHorizontalVerticalDrag);
}

std::unique_ptr<juce::Slider> StagePanel::makeSmallSlider (const juce::String& name, const juce::String& tooltip)
{
    return makeSlider (name, tooltip, juce::Slider::LinearHorizontal);
}

std::unique_ptr<juce::TextButton> StagePanel::makeOnSwitch (const juce::String& name, const juce::String& tooltip,
                                                            const juce::String& text, juce::Button::Listener& listener)
{
    // The listener is registered here, so the caller's listener object has to outlive the button
    // or remove itself from it.
    auto button = std::make_unique<juce::TextButton> (name);
    addAndMakeVisible (*button);
    button->setTooltip (juce::translate (tooltip));
    button->setButtonText (juce::translate (text));
    button->addListener (&listener);
    button->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00ff5c94));
    button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff383838));
    button->setColour (juce::TextButton::textColourOffId, juce::Colour (0xffa9a9a9));
    button->setColour (juce::TextButton::textColourOnId, juce::Colour (0xc0ffd05b));
    return button;
}

std::unique_ptr<juce::Label> StagePanel::makeLabel (const juce::String& name, const juce::String& text)
{
    // The text goes through the current translation before it is shown; with no translation loaded
    // it stays as given.
    auto label = std::make_unique<juce::Label> (name, juce::translate (text));
    addAndMakeVisible (*label);
    label->setFont (juce::Font ("Roboto", 20.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    label->setJustificationType (juce::Justification::centred);
    label->setEditable (false, false, false);
    label->setColour (juce::Label::textColourId, juce::Colour (0xc0ffd05b));
    label->setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    return label;
}

std::unique_ptr<StagePanel::SliderAttachment> StagePanel::attach (const char* parameterId, juce::Slider& slider)
{
    // On creation the attachment sets the slider to the parameter's current value, and from then
    // on it keeps the two in step in either direction.
    return std::make_unique<SliderAttachment> (valueTreeState, parameterId, slider);
}

std::unique_ptr<StagePanel::ButtonAttachment> StagePanel::attach (const char* parameterId, juce::Button& button)
{
    return std::make_unique<ButtonAttachment> (valueTreeState, parameterId, button);
}
