#include "engine/LFO.h"

#include <cmath>

void LFO::prepare (float rate, int maximumBlockSize, const std::function<float (float)>& squareWaveform)
{
    if (tables[0] == nullptr)
    {
        constexpr size_t tablePoints = 128;
        constexpr auto pi = juce::MathConstants<float>::pi;
        const std::function<float (float)> shapes[] = { [] (float x) { return std::sin (x); },
                                                        squareWaveform,
                                                        [] (float x) { return std::tanh (x); } };

        for (size_t i = 0; i < tables.size(); ++i)
            tables[i] = std::make_unique<Table> (shapes[i], -pi, pi, tablePoints);
    }

    stepsPerSecond = rate;
    oscillator.prepare ({ (double) rate, (juce::uint32) juce::jmax (1, maximumBlockSize), 1 });
    waveform = -1;
    setWaveform (sine);
    oscillator.setFrequency (0.1f);
}

void LFO::setWaveform (int type)
{
    if (type == waveform || type < sine || type > sawLike || tables[(size_t) type] == nullptr)
        return;

    // The oscillator evaluates the prebuilt table exactly as it would one of
    // its own; a lambda holding one pointer fits std::function's own storage.
    const auto* table = tables[(size_t) type].get();
    oscillator.initialise ([table] (float x) { return (*table) (x); });
    waveform = type;
}

void LFO::alignPhase (float newPhase, float hz)
{
    if (stepsPerSecond <= 0.0f)
        return;

    // The oscillator keeps its phase to itself: from phase 0, one step at the
    // frequency that covers newPhase in one step lands exactly there.
    constexpr auto twoPi = juce::MathConstants<float>::twoPi;
    oscillator.reset();
    oscillator.setFrequency (newPhase * stepsPerSecond / twoPi, true);
    oscillator.processSample (0.0f);
    oscillator.setFrequency (hz, true);
}
