#pragma once

#include "ui/controlrow/SwitchedStagePanel.h"

#include <atomic>

// The drive and Zorv panels carry out the drive/Zorv latch between them: each
// publishes its own amount and a "changing" flag, and while the latch is on
// each one follows its partner's amount whenever the partner's flag is up.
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
    juce::Slider* knob = nullptr;
    bool listening = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LatchedStagePanel)
};
