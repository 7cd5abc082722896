/*
 * Builds the high-pass stage on the plain stage base, so it has no on switch and no level
 * callback. It holds only a cutoff knob, a resonance slider and a fixed HP title, with each slider
 * bound to its parameter.
 */
#include "ui/controlrow/HighPassResPanel.h"

HighPassResPanel::HighPassResPanel (BRNAudioPluginProcessor& p, juce::AudioProcessorValueTreeState& s)
    : StagePanel (p, s)
{
    cutoffSlider = makeKnob ("high_pass_slider", "High Pass (Hz)");
    titleLabel = makeLabel ("high_pass_label", "HP");
    resonanceSlider = makeSmallSlider ("hp_resonance_slider", "HP Resonance");

    cutoffAttachment = attach (ParameterIds::hpCutoff, *cutoffSlider);
    resonanceAttachment = attach (ParameterIds::hpResonance, *resonanceSlider);
}

HighPassResPanel::~HighPassResPanel()
{
    // The attachments go before the sliders they bind are destroyed.
    cutoffAttachment.reset();
    resonanceAttachment.reset();
}

void HighPassResPanel::resized()
{
    const auto c = getWidth() / 2;
    cutoffSlider->setBounds (c - 32, 39, 65, 65);
    titleLabel->setBounds (c - 40, 12, 80, 24);
    resonanceSlider->setBounds (c - 30, 104, 60, 24);
}
