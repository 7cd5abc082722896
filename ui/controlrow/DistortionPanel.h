#pragma once

#include "ui/controlrow/LatchedStagePanel.h"

// The drive stage: drive knob, soft/hard crossfade and on switch; one side
// of the drive/Zorv latch.
class DistortionPanel : public LatchedStagePanel
{
public:
    DistortionPanel (BRNAudioPluginProcessor&, juce::AudioProcessorValueTreeState&);
    ~DistortionPanel() override;

    void resized() override;

private:
    std::unique_ptr<juce::Slider> crossfadeSlider;
    std::unique_ptr<juce::Slider> driveSlider;
    std::unique_ptr<SliderAttachment> driveAttachment, crossfadeAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DistortionPanel)
};
