#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class BRNAudioPluginProcessor;

// The spectrum: the analyser's 512-point curve as 511 segments shading from
// orange at the low end to azure at the high end, redrawn every 33 ms. The
// slider base only takes mouse input, which changes nothing that is shown.
class SpectralView : public juce::Slider,
                     public juce::Slider::Listener,
                     public juce::Timer
{
public:
    SpectralView (BRNAudioPluginProcessor& processor, juce::AudioProcessorValueTreeState& valueTreeState);
    ~SpectralView() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;
    void sliderValueChanged (juce::Slider*) override {}

    // The colour of segment i (from point i - 1 to point i) before the envelope brightens it.
    static juce::Colour segmentColour (int i);

private:
    BRNAudioPluginProcessor& processor;
    // One 1-pixel line at a time, drawn as the framework draws a line, but in
    // storage reserved once so that painting allocates no path data.
    juce::Path segment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectralView)
};
