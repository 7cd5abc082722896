#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <functional>
#include <memory>

// One low-frequency oscillator of the modulation section, stepped once per
// control tick. Each waveform is a 128-point table, so a step costs no
// trigonometry; the three tables are built once, at the first preparation,
// and switching between them allocates nothing.
class LFO
{
public:
    enum Waveform { sine = 0, square = 1, sawLike = 2 };

    // rate: steps per second (the host rate over the control interval).
    void prepare (float rate, int maximumBlockSize, const std::function<float (float)>& squareWaveform);
    void reset() { oscillator.reset(); }

    void setFrequency (float hz) { oscillator.setFrequency (hz); }
    float getFrequency() const { return oscillator.getFrequency(); }

    // A type outside 0..2 leaves the waveform unchanged.
    void setWaveform (int type);
    int getWaveform() const { return waveform; }

    float step() { return oscillator.processSample (0.0f); }

    // Puts the cycle at newPhase (0..2pi) and runs at hz from here on, with no
    // rate ramp: a tempo-synced LFO follows the host's position this way.
    void alignPhase (float newPhase, float hz);

private:
    using Table = juce::dsp::LookupTableTransform<float>;

    juce::dsp::Oscillator<float> oscillator;
    std::array<std::unique_ptr<Table>, 3> tables;
    int waveform = -1;
    float stepsPerSecond = 0.0f;
};
