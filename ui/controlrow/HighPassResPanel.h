/*
 * Declares the high-pass stage panel, which owns two sliders, a title label and the two
 * attachments that bind the sliders to their parameters.
 */
#pragma once

#include "ui/controlrow/StagePanel.h"

// The resonant high-pass: cutoff knob and resonance slider.
class HighPassResPanel : public StagePanel
{
public:
    HighPassResPanel (BRNAudioPluginProcessor&, juce::AudioProcessorValueTreeState&);
    ~HighPassResPanel() override;

    void resized() override;

private:
    std::unique_ptr<juce::Slider> cutoffSlider;
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::Slider> resonanceSlider;
    std::unique_ptr<SliderAttachment> cutoffAttachment, resonanceAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HighPassResPanel)
};
