#pragma once

#include "engine/PluginProcessor.h"
#include "ui/MainComponent.h"
#include "ui/ZorvLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in window's content: a fixed 858 x 565 editor that draws every
// widget through its own look-and-feel.
class BRNAudioPluginEditor : public juce::AudioProcessorEditor
{
public:
    BRNAudioPluginEditor (BRNAudioPluginProcessor&, juce::AudioProcessorValueTreeState&);
    ~BRNAudioPluginEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    // Declared first, so that it outlives every component drawn with it.
    ZorvLookAndFeel lookAndFeel;
    std::unique_ptr<MainComponent> mainComponent;
    // One tooltip window for every open editor in the process.
    juce::SharedResourcePointer<juce::TooltipWindow> tooltipWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BRNAudioPluginEditor)
};
