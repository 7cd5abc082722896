#include "ui/controlrow/LatchedStagePanel.h"

#include <cmath>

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

    // The knob's attachment passing on the latch's own move: no news for the partner.
    if (std::abs (newValue - latchedMove.load (std::memory_order_relaxed)) < 1.0e-3f)
    {
        latchedMove.store (std::numeric_limits<float>::quiet_NaN(), std::memory_order_relaxed);
        return;
    }

    role.ownFlag.store (1, std::memory_order_release);
}

void LatchedStagePanel::timerCallback()
{
    const auto held = knob->isMouseButtonDown (false);

    if (held)
    {
        role.ownLatched.store ((float) knob->getValue(), std::memory_order_relaxed);
        role.ownFlag.store (1, std::memory_order_release);
    }

    // Taken down whether or not the latch is on, so that switching the latch
    // on later does not replay an old change.
    const auto partnerChanged = role.partnerFlag.exchange (0, std::memory_order_acquire) == 1;

    // The knob in the user's hand leads; the partner follows it, not the reverse.
    if (! partnerChanged || held || processor.latchOn.load (std::memory_order_relaxed) != 1)
        return;

    // The partner's change is the newer one: an own change not yet taken
    // over (both moved by one state load, say) gives way to it.
    role.ownFlag.store (0, std::memory_order_relaxed);

    const auto before = knob->getValue();

    // The knob moves at once; its attachment tells the host a moment later.
    knob->setValue ((double) role.partnerLatched.load (std::memory_order_relaxed), juce::sendNotificationAsync);

    if (knob->getValue() != before)
        latchedMove.store ((float) knob->getValue(), std::memory_order_relaxed);
}
