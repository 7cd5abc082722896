#include "ui/controlrow/SwitchedStagePanel.h"

SwitchedStagePanel::SwitchedStagePanel (BRNAudioPluginProcessor& p, juce::AudioProcessorValueTreeState& s,
                                        LevelRequest request)
    : StagePanel (p, s), requestLevel (std::move (request))
{
}

void SwitchedStagePanel::makeSwitch (const juce::String& name, const juce::String& tooltip, const juce::String& text)
{
    onSwitch = makeOnSwitch (name, tooltip, text, *this);
}

void SwitchedStagePanel::attachSwitch (const char* parameterId)
{
    // The panel already listens, so the first update of a switch that is on
    // hands the stage its level at once.
    switchAttachment = attach (parameterId, *onSwitch);
}

void SwitchedStagePanel::buttonClicked (juce::Button* button)
{
    if (button != onSwitch.get())
        return;

    requestLevel (onSwitch->getToggleState() ? 1.0f : 0.0f);
}
