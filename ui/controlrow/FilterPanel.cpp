/*
 * Builds the low-pass stage: a cutoff knob, a resonance slider, an on switch and a title label. It
 * hands the base a callback that forwards each requested level to the processor's low-pass.
 */
#include "ui/controlrow/FilterPanel.h"

FilterPanel::FilterPanel (BRNAudioPluginProcessor& p, juce::AudioProcessorValueTreeState& s)
    : SwitchedStagePanel (p, s, [&stage = p.lowPass] (float level) { stage.requestLevel (level); })
{
    // Created with empty text; this file only sets its position.
    titleLabel = makeLabel ("filter_label", {});
    cutoffSlider = makeKnob ("filter_cutoff_slider", "Low Pass (Hz)");
    resonanceSlider = makeSmallSlider ("filter_resonance_slider", "LP Resonance");
    makeSwitch ("low_pass_switch", "LP On\n", "LP");

    cutoffAttachment = attach (ParameterIds::lpCutoff, *cutoffSlider);
    attachSwitch (ParameterIds::lpOn);
    resonanceAttachment = attach (ParameterIds::lpResonance, *resonanceSlider);

    onSwitch->setClickingTogglesState (true);
}

FilterPanel::~FilterPanel()
{
    cutoffAttachment.reset();
    switchAttachment.reset();
    resonanceAttachment.reset();
}

void FilterPanel::resized()
{
    const auto c = getWidth() / 2;
    // Unlike the other controls, this label is placed by fractions of the panel size. At 145 by
    // 134 pixels it lands at x = 79 - 40 = 39 and y = 3.
    titleLabel->setBounds (juce::roundToInt ((float) getWidth() * 0.5475f) - 40,
                           juce::roundToInt ((float) getHeight() * 0.0191f), 80, 24);
    cutoffSlider->setBounds (c - 32, 39, 65, 65);
    resonanceSlider->setBounds (c - 30, 104, 60, 24);
    onSwitch->setBounds (c - 40, 9, 80, 30);
}
