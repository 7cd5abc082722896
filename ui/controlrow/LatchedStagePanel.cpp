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
    ownParameter = valueTreeState.getRawParameterValue (role.parameterId);
    partnerParameter = valueTreeState.getRawParameterValue (role.partnerParameterId);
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

    // The knob's attachment passing on the latch's own move: no news for the
    // partner. That echo only ever comes on the message thread; the host's
    // thread may bring the same value, but as a change of its own.
    if (juce::Thread::getCurrentThreadId() == messageThread
        && std::abs (newValue - latchedMove.load (std::memory_order_relaxed)) < 1.0e-3f)
    {
        latchedMove.store (std::numeric_limits<float>::quiet_NaN(), std::memory_order_relaxed);
        return;
    }

    role.ownFlag.store (1, std::memory_order_release);
}

// The parameter is ahead of the knob while the attachment still has an
// update from the host's thread to deliver (or the knob still has its own
// notice to send): a move made now would be overwritten by that update.
bool LatchedStagePanel::showsOwnParameter() const
{
    return std::abs ((float) knob->getValue() - ownParameter->load()) < 1.0e-3f;
}

void LatchedStagePanel::timerCallback()
{
    const auto held = knob->isMouseButtonDown (false);

    if (held)
    {
        role.ownLatched.store ((float) knob->getValue(), std::memory_order_relaxed);
        role.ownFlag.store (1, std::memory_order_release);
    }

    // A move the knob no longer shows, and whose echo never came, was
    // overwritten by an update the attachment still had from the host (one
    // whose value the knob already showed, so the tick before could not tell
    // it was on its way), and that update cancelled the move's notice: no
    // later change is to be taken for its echo. Unless the host has changed
    // this amount since, in which case the partner follows that change, the
    // move is made again below.
    const auto lastMove = latchedMove.load (std::memory_order_relaxed);

    if (! std::isnan (lastMove) && std::abs ((float) knob->getValue() - lastMove) >= 1.0e-3f)
    {
        latchedMove.store (std::numeric_limits<float>::quiet_NaN(), std::memory_order_relaxed);

        if (role.ownFlag.load (std::memory_order_acquire) == 0)
            role.partnerFlag.store (1, std::memory_order_release);
    }

    // Taken down whether or not the latch is on, so that switching the latch
    // on later does not replay an old change.
    const auto partnerChanged = role.partnerFlag.exchange (0, std::memory_order_acquire) == 1;

    // The knob in the user's hand leads; the partner follows it, not the reverse.
    if (! partnerChanged || held || processor.latchOn.load (std::memory_order_relaxed) != 1)
        return;

    // Both changed since the last look: the leading side keeps its amount, and
    // its raised flag makes the partner follow it.
    if (role.leadsWhenBothChanged && role.ownFlag.load (std::memory_order_acquire) == 1)
        return;

    // The partner's change is the newer one: an own change not yet taken
    // over gives way to it. The flag is taken down before the knob is
    // compared with its parameter, so a host change that lands after the
    // comparison raises it again and the partner follows that change.
    const auto ownChanged = role.ownFlag.exchange (0, std::memory_order_acq_rel) == 1;

    if (! showsOwnParameter())
    {
        if (! waitedForKnob)
        {
            // Try again once the knob has caught up (an update posted before
            // this tick arrives before the next); nothing is forgotten meanwhile.
            waitedForKnob = true;
            role.partnerFlag.store (1, std::memory_order_release);

            if (ownChanged)
                role.ownFlag.store (1, std::memory_order_release);

            return;
        }

        // Still behind a period later: no update is on its way (the host and
        // the message thread set the parameter at the same instant and the
        // attachment kept the older value), so the knob is put right first
        // and the move below reaches the parameter.
        knob->setValue ((double) ownParameter->load(), juce::dontSendNotification);
    }

    waitedForKnob = false;

    const auto before = knob->getValue();

    // The knob takes the partner's parameter itself rather than its latched
    // value: when the host and an echo set the partner at the same instant,
    // the latched value may keep the one that lost. (While the partner's knob
    // is held the two agree: a drag sets its parameter at once.) The knob
    // moves at once; its attachment tells the host a moment later.
    knob->setValue ((double) partnerParameter->load(), juce::sendNotificationAsync);

    if (knob->getValue() != before)
        latchedMove.store ((float) knob->getValue(), std::memory_order_relaxed);
}
