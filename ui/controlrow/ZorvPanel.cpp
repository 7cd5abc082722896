/*
 * Builds the Zorv knob, label and on switch, binds them to their parameters, and only then starts
 * the latch. The latch's role names drive as the partner and lets the drive amount lead when both
 * have changed.
 */
#include "ui/controlrow/ZorvPanel.h"

ZorvPanel::ZorvPanel (BRNAudioPluginProcessor& p, juce::AudioProcessorValueTreeState& s)
    : LatchedStagePanel (p, s, [&stage = p.waveReflector] (float level) { stage.requestLevel (level); },
                         { ParameterIds::zorv, p.latchedReflection, p.reflectionChanged, p.latchedDrive, p.driveChanged, false, ParameterIds::drive })
{
    amountSlider = makeKnob ("zorv_slider", "Zorv Amount");

    amountLabel = makeLabel ("zorv_label", {});
    amountLabel->setColour (juce::Label::textColourId, juce::Colour (0xc0ffffff));
    amountLabel->setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));

    makeSwitch ("zorv_switch", "Zorv On\n", "ZORV");

    amountAttachment = attach (ParameterIds::zorv, *amountSlider);
    attachSwitch (ParameterIds::zorvOn);

    startLatch (*amountSlider);
}

ZorvPanel::~ZorvPanel()
{
    // The latch stops before anything it reads goes away; the attachments then go before the
    // widgets they refer to.
    stopLatch();
    amountAttachment.reset();
    switchAttachment.reset();
}

void ZorvPanel::resized()
{
    // Everything is centred on c: a 200-wide panel puts the knob at x 68 to 133.
    const auto c = getWidth() / 2;
    amountSlider->setBounds (c - 32, 39, 65, 65);
    amountLabel->setBounds (c - 18, 95, 38, 24);
    onSwitch->setBounds (c - 40, 9, 80, 30);
}
