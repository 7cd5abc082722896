#pragma once

#include "engine/PluginProcessor.h"

#include <array>

// The oversampled chain written straight from the stage formulas, one
// channel sample at a time, with the library's tanh, pow and nearbyint and
// nothing kept in lanes or registers: slow and obvious, the yardstick for the
// engine's fast forms. It starts from a copy of a processor's stage states and
// takes over the targets the processor's stages hold before each block, and
// the stage switches from its parameters.
class ReferenceChain
{
public:
    explicit ReferenceChain (BRNAudioPluginProcessor& processor);

    // New targets from the processor's stages, as the chain would be handed
    // them, and the stage switches. After a processBlock the filters' cutoff
    // ramps also take the one extra step per block of the parameter update.
    enum class Caller { chain, processBlock };
    void takeTargets (BRNAudioPluginProcessor& processor, Caller caller = Caller::chain);

    // The block at the host rate, in place.
    void process (juce::AudioBuffer<float>& buffer);

private:
    struct Filter
    {
        juce::SmoothedValue<float> cutoffRamp, resonanceRamp, mix, level;
        int type = 0;
        float cutoff = 0.0f, resonance = 0.0f, g = 0.0f, h = 0.0f, R2 = 0.0f, floorHz = 0.0f;
        // Close to half the rate the recurrence runs in double.
        bool precise = false;
        double gPrecise = 0.0, hPrecise = 0.0, R2Precise = 0.0;
        std::array<double, 2> s1 {}, s2 {};
        double sampleRate = 0.0;

        void copy (const StateVariableFilter& f);
        void coefficients();
        float step (int channel, float x);
    };

    void filterBlock (Filter& f, float* const* channels, int numChannels, int numSamples);

    juce::dsp::Oversampling<float> oversampler;
    int numChannels = 2, factorIndex = 0;
    Filter blocker, highPass, lowPass;
    bool driveOn = true, zorvOn = true, crushOn = true, lowPassOn = true;
    juce::SmoothedValue<float> drive, crossfade, driveMix, zorv, zorvMix, crush, crushMix, width;
    float crushAccumulator = 0.0f;
    std::array<float, 2> crushHeld {}, lastWet {}, detector {};
    float threshold = 0.0f, ratio = 1.0f, attack = 0.0f, release = 0.0f;
};
