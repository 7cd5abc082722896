/*
 * Declares the control row that owns each stage panel, one LFO strip per LFO, the local-mix strips
 * and the latch button, all through unique_ptr members, and that listens both to parameter changes
 * and to button clicks. It holds the processor and the value tree state by reference, so both must
 * outlive it. The column, stage and strip sizes are public compile-time constants, so code outside
 * the class can lay out against the same pixel grid.
 */
#pragma once

#include "engine/PluginProcessor.h"
#include "ui/Panel.h"
#include "ui/controlrow/CrushPanel.h"
#include "ui/controlrow/DistortionPanel.h"
#include "ui/controlrow/FXPanel.h"
#include "ui/controlrow/FilterPanel.h"
#include "ui/controlrow/HighPassResPanel.h"
#include "ui/controlrow/LFOComponent.h"
#include "ui/controlrow/LocalMixComponent.h"
#include "ui/controlrow/ZorvPanel.h"

#include <array>

// The lower part of the editor: six stage panels over six LFO strips, the
// local-mix strips between them and the drive/Zorv latch button.
class ControlPanel : public Panel,
                     public juce::AudioProcessorValueTreeState::Listener,
                     public juce::Button::Listener
{
public:
    ControlPanel (BRNAudioPluginProcessor&, juce::AudioProcessorValueTreeState&);
    ~ControlPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // May run on the audio thread: it only stores into latchOn.
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void buttonClicked (juce::Button*) override;

    static constexpr int columnWidth = 145;
    static constexpr int stageHeight = 134;
    static constexpr int stripHeight = 141;

private:
    void strokeBorder (juce::Graphics&, int border) const;

    BRNAudioPluginProcessor& processor;
    juce::AudioProcessorValueTreeState& valueTreeState;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> latchAttachment;
    std::unique_ptr<FXPanel> fxPanel;
    std::unique_ptr<FilterPanel> filterPanel;
    std::unique_ptr<CrushPanel> crushPanel;
    std::unique_ptr<ZorvPanel> reflectionPanel;
    std::unique_ptr<DistortionPanel> distortionPanel;
    std::unique_ptr<HighPassResPanel> highPassPanel;
    std::array<std::unique_ptr<LFOComponent>, ParameterIds::numLfos> lfoStrips;
    // Sized one fewer than the LFO strips: with numLfos strips there are numLfos - 1 mix strips.
    std::array<std::unique_ptr<LocalMixComponent>, ParameterIds::numLfos - 1> mixStrips;
    std::unique_ptr<juce::ImageButton> latchButton;
    std::array<juce::Path, 10> arrowPaths;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlPanel)
};
