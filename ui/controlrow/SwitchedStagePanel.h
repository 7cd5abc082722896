#pragma once

#include "ui/controlrow/StagePanel.h"

#include <functional>

// A stage panel with an on switch. Besides the switch parameter (set by the
// attachment), a toggle hands the stage a new output-level target, which the
// stage takes over on the audio thread at the start of its next block.
class SwitchedStagePanel : public StagePanel,
                           public juce::Button::Listener
{
public:
    using LevelRequest = std::function<void (float)>;

    SwitchedStagePanel (BRNAudioPluginProcessor&, juce::AudioProcessorValueTreeState&, LevelRequest);

    void buttonClicked (juce::Button*) override;

protected:
    void makeSwitch (const juce::String& name, const juce::String& tooltip, const juce::String& text);
    void attachSwitch (const char* parameterId);

    std::unique_ptr<juce::TextButton> onSwitch;
    std::unique_ptr<ButtonAttachment> switchAttachment;

private:
    LevelRequest requestLevel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchedStagePanel)
};
