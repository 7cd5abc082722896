#pragma once

#include "ui/controlrow/StagePanel.h"

#include <atomic>

// The global dry/wet amount and the envelope follower, which, while on, sets
// the amount from the output envelope and so takes the FX Amount knob's place.
class FXPanel : public StagePanel,
                public juce::AudioProcessorValueTreeState::Listener,
                public juce::Button::Listener,
                private juce::Timer
{
public:
    FXPanel (BRNAudioPluginProcessor&, juce::AudioProcessorValueTreeState&);
    ~FXPanel() override;

    void resized() override;
    void buttonClicked (juce::Button*) override;

    // May run on the audio thread: it only stores the wanted button state,
    // which the panel's timer shows on the message thread.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

private:
    void timerCallback() override;
    void showFollower (bool on);

    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::Slider> mixSlider;
    std::unique_ptr<juce::ImageButton> envelopeButton;
    std::unique_ptr<SliderAttachment> mixAttachment;
    std::unique_ptr<ButtonAttachment> envelopeAttachment;
    std::atomic<int> wantedEnvelopeState { -1 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXPanel)
};
