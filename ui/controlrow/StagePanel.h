#pragma once

#include "engine/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Common ground of the six stage panels: the processor and its parameters, a
// transparent paint (the control row's own background shows through) and the
// widget recipes every panel builds its controls from.
class StagePanel : public juce::Component
{
public:
    StagePanel (BRNAudioPluginProcessor& processorToUse, juce::AudioProcessorValueTreeState& stateToUse);

    void paint (juce::Graphics&) override {}

protected:
    // A rotary knob: dragging up or right raises the value.
    std::unique_ptr<juce::Slider> makeKnob (const juce::String& name, const juce::String& tooltip);
    std::unique_ptr<juce::Slider> makeSmallSlider (const juce::String& name, const juce::String& tooltip);
    std::unique_ptr<juce::TextButton> makeOnSwitch (const juce::String& name, const juce::String& tooltip,
                                                    const juce::String& text, juce::Button::Listener& listener);
    std::unique_ptr<juce::Label> makeLabel (const juce::String& name, const juce::String& text);

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    std::unique_ptr<SliderAttachment> attach (const char* parameterId, juce::Slider& slider);
    std::unique_ptr<ButtonAttachment> attach (const char* parameterId, juce::Button& button);

    BRNAudioPluginProcessor& processor;
    juce::AudioProcessorValueTreeState& valueTreeState;

private:
    std::unique_ptr<juce::Slider> makeSlider (const juce::String& name, const juce::String& tooltip,
                                              juce::Slider::SliderStyle style);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StagePanel)
};
