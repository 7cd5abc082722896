#pragma once

#include "ui/controlrow/SwitchedStagePanel.h"

#include <atomic>
#include <limits>

// The drive and Zorv panels carry out the drive/Zorv latch between them: each
// publishes its own amount and raises its "changed" flag; the partner's timer
// takes the flag down when it looks and, while the latch is on, follows the
// amount. A flag therefore means "changed since the partner last looked", so
// the last move of a fast drag is never lost, and a move the latch itself
// made does not come back as a change (which would pull a knob that is being
// dragged back to an older value).
//
// Both amounts changed before either panel looked (a state load, or the host
// automating both): the drive amount leads and the Zorv knob follows it, so
// the outcome does not hang on which timer happens to run first.
class LatchedStagePanel : public SwitchedStagePanel,
                          public juce::AudioProcessorValueTreeState::Listener,
                          public juce::Timer
{
public:
    struct Role
    {
        const char* parameterId;
        std::atomic<float>& ownLatched;
        std::atomic<int>& ownFlag;
        std::atomic<float>& partnerLatched;
        std::atomic<int>& partnerFlag;
        // Keeps its own amount when both changed since the last look.
        bool leadsWhenBothChanged;
        const char* partnerParameterId;
    };

    LatchedStagePanel (BRNAudioPluginProcessor&, juce::AudioProcessorValueTreeState&, LevelRequest, Role);
    ~LatchedStagePanel() override;

    // May run on the audio thread: only the processor's atomics are touched.
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void timerCallback() override;

protected:
    // Called once the widgets and attachments stand.
    void startLatch (juce::Slider& ownKnob);
    // Called first in the destructor of the panel that owns the knob.
    void stopLatch();

private:
    Role role;
    bool showsOwnParameter() const;

    juce::Slider* knob = nullptr;
    std::atomic<float>* ownParameter = nullptr;
    std::atomic<float>* partnerParameter = nullptr;
    // The value the latch last moved the knob to, until its parameter echoes
    // it on the message thread (or the knob is moved elsewhere before it does).
    std::atomic<float> latchedMove { std::numeric_limits<float>::quiet_NaN() };
    // The panel is built on the message thread; comparing thread ids takes no
    // lock, unlike asking the message manager, which the host's thread must not do.
    const juce::Thread::ThreadID messageThread = juce::Thread::getCurrentThreadId();
    bool listening = false;
    // Message thread only: the last tick found the knob behind its parameter.
    bool waitedForKnob = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LatchedStagePanel)
};
