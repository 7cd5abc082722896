#pragma once

#include "ui/Panel.h"
#include "ui/displays/SpectralView.h"
#include "ui/displays/TimeView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class BRNAudioPluginProcessor;

// The display area between the tool bar and the control row: the scope on
// the left, the spectrum on the right, framed by 6-pixel strips.
class ZorvView : public Panel,
                 public juce::AudioProcessorValueTreeState::Listener
{
public:
    ZorvView (BRNAudioPluginProcessor& processor, juce::AudioProcessorValueTreeState& valueTreeState);
    ~ZorvView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parameterChanged (const juce::String&, float) override {}

private:
    BRNAudioPluginProcessor& processor;
    juce::AudioProcessorValueTreeState& valueTreeState;
    std::unique_ptr<TimeView> timeView;
    std::unique_ptr<SpectralView> spectralView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorvView)
};
