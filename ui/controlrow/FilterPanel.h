/*
 * Declares the low-pass stage panel. It owns its label, its two sliders and their slider
 * attachments, while the on switch and its attachment come from the switched base.
 */
#pragma once

#include "ui/controlrow/SwitchedStagePanel.h"

// The resonant low-pass: cutoff knob, resonance slider and on switch.
class FilterPanel : public SwitchedStagePanel
{
public:
    FilterPanel (BRNAudioPluginProcessor&, juce::AudioProcessorValueTreeState&);
    ~FilterPanel() override;

    void resized() override;

private:
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::Slider> cutoffSlider;
    std::unique_ptr<juce::Slider> resonanceSlider;
    std::unique_ptr<SliderAttachment> cutoffAttachment, resonanceAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterPanel)
};
