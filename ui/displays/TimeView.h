#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class BRNAudioPluginProcessor;

// The time-domain scope: the two scope rows the engine writes on the audio
// thread, redrawn every 33 ms. The slider base only takes mouse input, which
// changes nothing that is shown.
class TimeView : public juce::Slider,
                 public juce::Slider::Listener,
                 public juce::Timer
{
public:
    TimeView (BRNAudioPluginProcessor& processor, juce::AudioProcessorValueTreeState& valueTreeState);
    ~TimeView() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;
    void sliderValueChanged (juce::Slider*) override {}

    void drawWaveforms (juce::Graphics& g, BRNAudioPluginProcessor& processor, float width, float height);

private:
    BRNAudioPluginProcessor& processor;
    // Rebuilt every frame inside storage reserved once, so painting allocates no path data.
    juce::Path waveform;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeView)
};
