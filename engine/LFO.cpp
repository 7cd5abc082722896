#include "engine/LFO.h"

#include <cmath>

void LFO::prepare (float rate, int maximumBlockSize)
{
    oscillator.prepare ({ (double) rate, (juce::uint32) juce::jmax (1, maximumBlockSize), 1 });
    waveform = -1;
    setWaveform (sine, {});
    oscillator.setFrequency (0.1f);
}

void LFO::setWaveform (int type, const std::function<float (float)>& squareWaveform)
{
    if (type == waveform || type < sine || type > sawLike)
        return;

    constexpr size_t tablePoints = 128;

    switch (type)
    {
        case sine:    oscillator.initialise ([] (float x) { return std::sin (x); }, tablePoints); break;
        case square:  oscillator.initialise (squareWaveform, tablePoints); break;
        case sawLike: oscillator.initialise ([] (float x) { return std::tanh (x); }, tablePoints); break;
        default:      break;
    }

    waveform = type;
}
