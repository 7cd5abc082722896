/*
 * Sets up a fixed-size editor whose only child is the main component, stretched over the whole
 * area. The editor and that component both draw through the editor's look-and-feel member.
 */
#include "ui/BRNAudioPluginEditor.h"

BRNAudioPluginEditor::BRNAudioPluginEditor (BRNAudioPluginProcessor& processorToUse, juce::AudioProcessorValueTreeState& state)
    : juce::AudioProcessorEditor (processorToUse)
{
    setLookAndFeel (&lookAndFeel);

    mainComponent = std::make_unique<MainComponent> (processorToUse, state);
    mainComponent->setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (*mainComponent);

    setResizable (false, false);
    setSize (858, 565);
}

BRNAudioPluginEditor::~BRNAudioPluginEditor()
{
    // Both the editor and the component are detached from the look-and-feel before the member that
    // owns it is destroyed.
    setLookAndFeel (nullptr);
    mainComponent.reset();
}

void BRNAudioPluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void BRNAudioPluginEditor::resized()
{
    mainComponent->setBounds (0, 0, getWidth(), getHeight());
}
