#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The narrow wet-amount slider of one stage, drawn by the look-and-feel as an
// LED strip.
class LocalMixComponent : public juce::Component,
                          public juce::Slider::Listener
{
public:
    LocalMixComponent (int mixIndex, juce::AudioProcessorValueTreeState&);
    ~LocalMixComponent() override;

    void paint (juce::Graphics&) override {}
    void resized() override {}
    void sliderValueChanged (juce::Slider*) override {}

private:
    int index;
    juce::AudioProcessorValueTreeState& valueTreeState;
    juce::String parameterId;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    std::unique_ptr<juce::Slider> mixSlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LocalMixComponent)
};
