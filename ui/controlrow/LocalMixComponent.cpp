/*
 * Builds one stage's wet-amount slider and ties it to the parameter whose id is "local_mix"
 * followed by the stage index. The attachment is taken down before the slider.
 */
#include "ui/controlrow/LocalMixComponent.h"

LocalMixComponent::LocalMixComponent (int mixIndex, juce::AudioProcessorValueTreeState& stateToUse)
    : index (mixIndex), valueTreeState (stateToUse)
{
    mixSlider = std::make_unique<juce::Slider> ("local_mix");
    addAndMakeVisible (*mixSlider);
    mixSlider->setTooltip (juce::translate ("Local Mix"));
    mixSlider->setRange (0.0, 1.0, 0.01);
    mixSlider->setSliderStyle (juce::Slider::LinearVertical);
    mixSlider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    mixSlider->setColour (juce::Slider::backgroundColourId, juce::Colour (0xff000000));
    mixSlider->setColour (juce::Slider::trackColourId, juce::Colour (0x62ddaa30));
    mixSlider->addListener (this);
    mixSlider->setBounds (0, 0, 12, 141);

    // Index 3 gives "local_mix3".
    parameterId = "local_mix" + juce::String (index);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (valueTreeState, parameterId, *mixSlider);

    mixSlider->getProperties().set ("LED", true);
}

LocalMixComponent::~LocalMixComponent()
{
    // Members are destroyed in reverse declaration order, which would destroy the slider before
    // the attachment that still refers to it, so the attachment is reset first by hand.
    attachment.reset();
    mixSlider.reset();
}
