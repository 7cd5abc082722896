#pragma once

#include "ui/controlrow/LatchedStagePanel.h"

// The wave-reflection stage: Zorv amount knob and on switch; the other side
// of the drive/Zorv latch.
class ZorvPanel : public LatchedStagePanel
{
public:
    ZorvPanel (BRNAudioPluginProcessor&, juce::AudioProcessorValueTreeState&);
    ~ZorvPanel() override;

    void resized() override;

private:
    std::unique_ptr<juce::Slider> amountSlider;
    std::unique_ptr<juce::Label> amountLabel;
    std::unique_ptr<SliderAttachment> amountAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorvPanel)
};
