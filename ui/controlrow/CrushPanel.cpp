/*
 * Builds the crusher stage: a knob bound to the crush parameter and an on switch that toggles when
 * clicked. It hands the base a callback that forwards each requested level to the processor's
 * crusher, and its destructor drops both attachments first.
 */
#include "ui/controlrow/CrushPanel.h"

CrushPanel::CrushPanel (BRNAudioPluginProcessor& p, juce::AudioProcessorValueTreeState& s)
    : SwitchedStagePanel (p, s, [&stage = p.crusher] (float level) { stage.requestLevel (level); })
{
    amountSlider = makeKnob ("bit_depth_slider", "Crush\n");
    makeSwitch ("crush_switch", "Crush On", "CRUSH");

    amountAttachment = attach (ParameterIds::crush, *amountSlider);
    attachSwitch (ParameterIds::crushOn);

    onSwitch->setClickingTogglesState (true);
}

CrushPanel::~CrushPanel()
{
    amountAttachment.reset();
    switchAttachment.reset();
}

void CrushPanel::resized()
{
    const auto c = getWidth() / 2;
    amountSlider->setBounds (c - 32, 39, 65, 65);
    onSwitch->setBounds (c - 40, 9, 80, 30);
}
