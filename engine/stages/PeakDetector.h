#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>

// The compressor's level detector: the framework's ballistics filter with
// peak detection, the same formulas, but with its per-channel state and its
// coefficients in view, so that the compressor can keep them in registers
// and run its two channels side by side.
class PeakDetector
{
public:
    static constexpr size_t maxChannels = 2;

    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / spec.sampleRate;
        setAttackTime (attackTime);
        setReleaseTime (releaseTime);
        reset();
    }

    void reset (float initialValue = 0.0f) { state.fill (initialValue); }

    void setAttackTime (float ms)  { attackTime = ms; attack = coefficientFor (ms); }
    void setReleaseTime (float ms) { releaseTime = ms; release = coefficientFor (ms); }

    float processSample (int channel, float input)
    {
        auto& y = state[(size_t) channel];
        const auto level = std::abs (input);
        const auto coefficient = level > y ? attack : release;
        y = level + coefficient * (y - level);
        return y;
    }

    std::array<float, maxChannels> state {};
    float attack = 0.0f, release = 0.0f;

private:
    float coefficientFor (float ms) const
    {
        return ms < 1.0e-3f ? 0.0f : (float) std::exp (expFactor / ms);
    }

    double expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / 44100.0;
    float attackTime = 1.0f, releaseTime = 100.0f;
};
