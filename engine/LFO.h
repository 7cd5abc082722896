#pragma once

#include <juce_dsp/juce_dsp.h>

#include <functional>

// One low-frequency oscillator of the modulation section, stepped once per
// control tick. Its waveform lives in a 128-point table, so a step costs no
// trigonometry, and the table is rebuilt only when the waveform type changes.
class LFO
{
public:
    enum Waveform { sine = 0, square = 1, sawLike = 2 };

    // rate: steps per second (the host rate over the control interval).
    void prepare (float rate, int maximumBlockSize);
    void reset() { oscillator.reset(); }

    void setFrequency (float hz) { oscillator.setFrequency (hz); }
    float getFrequency() const { return oscillator.getFrequency(); }

    // Builds the table for the given type when it differs from the current one.
    // A type outside 0..2 leaves the waveform unchanged.
    void setWaveform (int type, const std::function<float (float)>& squareWaveform);
    int getWaveform() const { return waveform; }

    float step() { return oscillator.processSample (0.0f); }

private:
    juce::dsp::Oscillator<float> oscillator;
    int waveform = -1;
};
