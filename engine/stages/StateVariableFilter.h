#pragma once

#include "engine/stages/LevelRequest.h"
#include "engine/stages/Simd.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <vector>

// Resonant two-pole filter of the chain (the 5 Hz blocker, the high-pass and
// the low-pass): a trapezoidal state-variable filter with ramped cutoff,
// resonance, dry/wet mix and dry level. The coefficients are refreshed by the
// setters and once per block, never per sample, so no tangent runs in the loop.
//
// The level and its request are the switched stages' (the low-pass has an on
// switch). Its preparation is its own: it sizes the states per channel and
// takes the oversampling factor, and a new ramp time refreshes the
// coefficients too.
class StateVariableFilter : public SwitchedLevel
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

    // Steps one sample frame at a time (the chain's fused pass uses it).
    template <size_t lanes> struct Runner;

    // first.process, then second.process, in one pass over the block.
    static void processInSeries (StateVariableFilter& first, StateVariableFilter& second,
                                 const juce::dsp::ProcessContextReplacing<float>& context);

    juce::SmoothedValue<float> cutoffRamp { 0.0f };
    juce::SmoothedValue<float> resonanceRamp { 0.0f };
    juce::SmoothedValue<float> mix { 0.0f };
    int type = highPass;
    float g = 0.0f;
    float h = 0.0f;
    float R2 = 0.0f;
    // Kept in double: the precise form below runs on them as they are, the
    // float form takes them over without a change either way.
    std::vector<double> s1;
    std::vector<double> s2;
    double sampleRate = 0.0;
    double rampSeconds = 0.0;
    float cutoff = 5.0f;
    float resonance = 0.70710677f;

    // At a corner of 0 Hz the integrators stop and would hold what they last
    // had, a DC offset, for good. The coefficients therefore use no corner
    // below this, in hertz of the signal the filter hears: low enough that
    // nothing a user hears changes, high enough that a held offset dies away
    // within a second.
    static constexpr float lowestCutoffHz = 2.0f;
    float cutoffFloor = lowestCutoffHz; // the same in hertz at the prepared rate

    // With the corner close to half the rate g grows without bound (about
    // 3183 at the 0.4999 of the rate that a 20 kHz cutoff is held at when
    // the host runs at 32 kHz or less), the recurrence subtracts nearly equal
    // large terms, and in single precision its rounding turns into a noise
    // floor far above the signal's own (-64 dB at 22.05 kHz). Above this share
    // of the rate the recurrence and its coefficients therefore run in double
    // precision; below it the float form stays under -110 dBFS of the same
    // filter in double on full-scale noise at the default resonance, and
    // keeps its sound.
    static constexpr double preciseAboveShareOfRate = 0.42;
    bool precise = false;
    double gPrecise = 0.0;
    double hPrecise = 0.0;
    double R2Precise = 0.0;
};

// One filter's ramps, coefficients and integrator states held in locals
// for the length of a block, the two channels side by side in lanes 0
// and 1. The ramps are shared by the channels and drawn sample frame by
// sample frame, channel 0 before channel 1: where a ramp stands at a
// given sample then does not depend on how the host cuts the stream.
template <size_t lanes>
struct StateVariableFilter::Runner
{
    explicit Runner (StateVariableFilter& f)
        : filter (f),
          cutoffRamp (f.cutoffRamp), resonanceRamp (f.resonanceRamp), mix (f.mix), level (f.level),
          cutoff (f.cutoff), resonance (f.resonance), type (f.type),
          moving (f.mix.isSmoothing() || f.level.isSmoothing()),
          g (simd::splat (f.g)), h (simd::splat (f.h)), gR2 (simd::splat (f.g + f.R2)),
          z1 (simd::set ((float) f.s1[0], lanes > 1 ? (float) f.s1[1] : 0.0f)),
          z2 (simd::set ((float) f.s2[0], lanes > 1 ? (float) f.s2[1] : 0.0f)),
          precise (f.precise),
          gExact (simd::splat (f.gPrecise)), hExact (simd::splat (f.hPrecise)),
          gR2Exact (simd::splat (f.gPrecise + f.R2Precise)),
          w1 (simd::set (f.s1[0], lanes > 1 ? f.s1[1] : 0.0)),
          w2 (simd::set (f.s2[0], lanes > 1 ? f.s2[1] : 0.0)),
          steadyDryGain (simd::splat (1.0f - f.mix.getTargetValue())),
          steadyWetGain (simd::splat (f.mix.getTargetValue())),
          steadyLevel (simd::splat (f.level.getTargetValue()))
    {
    }

    ~Runner()
    {
        filter.cutoffRamp = cutoffRamp;
        filter.resonanceRamp = resonanceRamp;
        filter.mix = mix;
        filter.level = level;
        filter.cutoff = cutoff;
        filter.resonance = resonance;
        filter.s1[0] = precise ? simd::lane0 (w1) : (double) simd::lane0 (z1);
        filter.s2[0] = precise ? simd::lane0 (w2) : (double) simd::lane0 (z2);

        if (lanes > 1)
        {
            filter.s1[1] = precise ? simd::lane1 (w1) : (double) simd::lane1 (z1);
            filter.s2[1] = precise ? simd::lane1 (w2) : (double) simd::lane1 (z2);
        }
    }

    Runner (const Runner&) = delete;
    Runner& operator= (const Runner&) = delete;

    simd::F4 step (simd::F4 x)
    {
        // The dry share and the filter's input take separate mix values,
        // as two draws from a moving mix ramp give them.
        auto dryGain = steadyDryGain, wetGain = steadyWetGain, l = steadyLevel;

        if (moving)
        {
            float m1[2] {}, m2[2] {}, lv[2] {};

            for (size_t c = 0; c < lanes; ++c)
            {
                cutoff = cutoffRamp.getNextValue();
                resonance = resonanceRamp.getNextValue();
                m1[c] = mix.getNextValue();
                m2[c] = mix.getNextValue();
                lv[c] = level.getNextValue();
            }

            dryGain = simd::splat (1.0f) - simd::set (m1[0], m1[1]);
            wetGain = simd::set (m2[0], m2[1]);
            l = simd::set (lv[0], lv[1]);
        }
        else
        {
            for (size_t c = 0; c < lanes; ++c)
            {
                cutoff = cutoffRamp.getNextValue();
                resonance = resonanceRamp.getNextValue();
            }
        }

        const auto dry = dryGain * x;
        const auto u = x * wetGain;

        if (precise)
            return l * dry + filterPrecisely (u);

        const auto hp = (u - gR2 * z1 - z2) * h;
        const auto bp = g * hp + z1;
        z1 = g * hp + bp;
        const auto lp = g * bp + z2;
        z2 = g * bp + lp;

        const auto y = type == highPass ? hp
                     : (type == bandPass ? bp : lp);
        return l * dry + y;
    }

    // Lanes 0 and 1 through the recurrence in double; the result comes
    // back as a float, in lanes 2 and 3 too.
    simd::F4 filterPrecisely (simd::F4 u)
    {
        const auto v = simd::lowHalf (u);
        const auto hp = (v - gR2Exact * w1 - w2) * hExact;
        const auto bp = gExact * hp + w1;
        w1 = gExact * hp + bp;
        const auto lp = gExact * bp + w2;
        w2 = gExact * bp + lp;

        const auto y = type == highPass ? hp
                     : (type == bandPass ? bp : lp);
        return simd::toFloats (y, y);
    }

    StateVariableFilter& filter;
    juce::SmoothedValue<float> cutoffRamp, resonanceRamp, mix, level;
    float cutoff, resonance;
    const int type;
    const bool moving;
    const simd::F4 g, h, gR2;
    simd::F4 z1, z2;
    const bool precise;
    const simd::D2 gExact, hExact, gR2Exact;
    simd::D2 w1, w2;
    const simd::F4 steadyDryGain, steadyWetGain, steadyLevel;
};
