#pragma once

#include "engine/PluginProcessor.h"
#include "ui/Panel.h"

#include <array>
#include <atomic>

// The control surface of one LFO: rate (free or tempo-synced), amount,
// waveform, on switch, sync, phase reset and the indicator LED.
class LFOComponent : public Panel,
                     public juce::AudioProcessorValueTreeState::Listener,
                     public juce::Timer,
                     public juce::Button::Listener
{
public:
    LFOComponent (int lfoIndex, BRNAudioPluginProcessor&, juce::AudioProcessorValueTreeState&);
    ~LFOComponent() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void timerCallback() override;
    void buttonClicked (juce::Button*) override;

    // May run on the audio thread: it only requests a reset and records which
    // buttons to bring up to date, which the next timer tick does.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    void setWaveformType (int t);

private:
    // The parameters whose value the strip mirrors into its buttons.
    enum Mirrored : juce::uint32 { switchBit = 1, syncBit = 2, typeBit = 4, resetBit = 8 };

    void applyPendingMirrors();
    void mirror (Mirrored which, float value);
    void selectWaveform (int t);
    float currentValue (const juce::String& id) const;
    static void showIfDifferent (juce::Component&, bool shown);

    const int index;

    // Set before the first listener is added: a host change on another
    // thread may compare against them at any time after that.
    const juce::String rateId, subId, amountId, switchId, syncId, resetId, typeId;
    BRNAudioPluginProcessor& processor;
    juce::AudioProcessorValueTreeState& valueTreeState;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    std::unique_ptr<SliderAttachment> rateAttachment, subAttachment, amountAttachment;
    std::unique_ptr<ButtonAttachment> syncAttachment, switchAttachment, resetAttachment;

    std::unique_ptr<juce::ToggleButton> led;
    std::unique_ptr<juce::Slider> syncedRateSlider;
    std::unique_ptr<juce::Slider> rateSlider;
    std::array<std::unique_ptr<juce::ImageButton>, 3> waveButtons;
    std::unique_ptr<juce::Slider> amountSlider;
    std::unique_ptr<juce::ImageButton> syncButton;
    std::unique_ptr<juce::TextButton> onSwitch;
    std::unique_ptr<juce::ToggleButton> resetButton;

    // The strip is built on the message thread.
    const juce::Thread::ThreadID messageThread = juce::Thread::getCurrentThreadId();
    std::atomic<float>* syncValue = nullptr;
    std::atomic<juce::uint32> pendingMirrors { 0 };
    bool listening = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFOComponent)
};
