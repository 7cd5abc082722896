#pragma once

#include "ui/controlrow/SwitchedStagePanel.h"

// The sample-rate and bit-depth crusher: amount knob and on switch.
class CrushPanel : public SwitchedStagePanel
{
public:
    CrushPanel (BRNAudioPluginProcessor&, juce::AudioProcessorValueTreeState&);
    ~CrushPanel() override;

    void resized() override;

private:
    std::unique_ptr<juce::Slider> amountSlider;
    std::unique_ptr<SliderAttachment> amountAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrushPanel)
};
