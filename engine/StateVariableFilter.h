#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <vector>

// Resonant two-pole filter of the chain (the 5 Hz blocker, the high-pass and
// the low-pass): a trapezoidal state-variable filter with ramped cutoff,
// resonance, dry/wet mix and dry level. The coefficients are refreshed by the
// setters and once per block, never per sample, so no tangent runs in the loop.
class StateVariableFilter
{
public:
    enum Type { highPass = 0, bandPass = 1, lowPass = 2 };

    // processSpec at the host rate; the filter runs at oversamplingFactor times it.
    void prepare (const juce::dsp::ProcessSpec& processSpec, int oversamplingFactor = 1);
    void reset();
    void setRampSeconds (double seconds);

    void setResonance (float newResonance);
    void setCutoff (float newCutoff);
    void setMix (float newMix);
    float nextCutoff();
    void updateCoefficients();

    void process (const juce::dsp::ProcessContextReplacing<float>& context);

    // first.process, then second.process, in one pass over the block.
    static void processInSeries (StateVariableFilter& first, StateVariableFilter& second,
                                 const juce::dsp::ProcessContextReplacing<float>& context);

    // Message thread: the low-pass on switch hands over a new dry level.
    void requestLevel (float newLevel) { levelRequest.store (newLevel, std::memory_order_release); }

    juce::SmoothedValue<float> cutoffRamp { 0.0f };
    juce::SmoothedValue<float> resonanceRamp { 0.0f };
    juce::SmoothedValue<float> mix { 0.0f };
    juce::SmoothedValue<float> level { 0.0f };
    int type = highPass;
    float g = 0.0f;
    float h = 0.0f;
    float R2 = 0.0f;
    std::vector<float> s1;
    std::vector<float> s2;
    double sampleRate = 0.0;
    double rampSeconds = 0.0;
    float cutoff = 5.0f;
    float resonance = 0.70710677f;
    std::atomic<float> levelRequest { -1.0f };

    // At a corner of 0 Hz the integrators stop and would hold what they last
    // had, a DC offset, for good. The coefficients therefore use no corner
    // below this, in hertz of the signal the filter hears: low enough that
    // nothing a user hears changes, high enough that a held offset dies away
    // within a second.
    static constexpr float lowestCutoffHz = 2.0f;
    float cutoffFloor = lowestCutoffHz; // the same in hertz at the prepared rate
};
