#include "ui/controlrow/LatchedStagePanel.h"

LatchedStagePanel::LatchedStagePanel (BRNAudioPluginProcessor& p, juce::AudioProcessorValueTreeState& s,
                                      LevelRequest request, Role roleToUse)
    : SwitchedStagePanel (p, s, std::move (request)), role (roleToUse)
{
}

LatchedStagePanel::~LatchedStagePanel()
{
    stopLatch();
}

void LatchedStagePanel::startLatch (juce::Slider& ownKnob)
{
    knob = &ownKnob;
    valueTreeState.addParameterListener (role.parameterId, this);
    listening = true;
    onSwitch->setClickingTogglesState (true);
    role.ownLatched.store ((float) knob->getValue(), std::memory_order_relaxed);
    startTimer (10);
}

void LatchedStagePanel::stopLatch()
{
    if (listening)
        valueTreeState.removeParameterListener (role.parameterId, this);

    listening = false;
    stopTimer();
}

void LatchedStagePanel::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID != role.parameterId)
        return;

    role.ownLatched.store (newValue, std::memory_order_relaxed);
    role.ownFlag.store (1, std::memory_order_release);
}

void LatchedStagePanel::timerCallback()
{
    if (knob->isMouseButtonDown (false))
    {
        role.ownLatched.store ((float) knob->getValue(), std::memory_order_relaxed);
        role.ownFlag.store (1, std::memory_order_release);
    }
    else
    {
        role.ownFlag.store (0, std::memory_order_relaxed);
    }

    if (processor.latchOn.load (std::memory_order_relaxed) == 1
        && role.partnerFlag.load (std::memory_order_acquire) == 1)
    {
        // The knob moves at once; its attachment tells the host a moment later.
        knob->setValue ((double) role.partnerLatched.load (std::memory_order_relaxed), juce::sendNotificationAsync);
    }
}
