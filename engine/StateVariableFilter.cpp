#include "engine/StateVariableFilter.h"
#include "engine/LevelRequest.h"
#include "engine/Simd.h"

#include <cmath>

void StateVariableFilter::prepare (const juce::dsp::ProcessSpec& processSpec, int oversamplingFactor)
{
    sampleRate = processSpec.sampleRate;
    cutoffFloor = lowestCutoffHz / (float) juce::jmax (1, oversamplingFactor);
    s1.assign (processSpec.numChannels, 0.0f);
    s2.assign (processSpec.numChannels, 0.0f);
    reset();
    updateCoefficients();
}

void StateVariableFilter::reset()
{
    std::fill (s1.begin(), s1.end(), 0.0f);
    std::fill (s2.begin(), s2.end(), 0.0f);

    if (sampleRate > 0.0)
    {
        for (auto* ramp : { &cutoffRamp, &resonanceRamp, &mix, &level })
            ramp->reset (sampleRate, rampSeconds);
    }
}

void StateVariableFilter::setRampSeconds (double seconds)
{
    if (seconds == rampSeconds)
        return;

    rampSeconds = seconds;
    reset();
    updateCoefficients();
}

void StateVariableFilter::setResonance (float newResonance)
{
    resonanceRamp.setTargetValue (std::isnan (newResonance) ? 0.1f : newResonance);
    updateCoefficients();
}

void StateVariableFilter::setCutoff (float newCutoff)
{
    cutoffRamp.setTargetValue (newCutoff);
    updateCoefficients();
}

void StateVariableFilter::setMix (float newMix)
{
    mix.setTargetValue (newMix);
    updateCoefficients();
}

float StateVariableFilter::nextCutoff()
{
    updateCoefficients();
    return cutoffRamp.getNextValue();
}

void StateVariableFilter::updateCoefficients()
{
    // The tangent turns negative past half the rate and the filter would blow
    // up, so the corner used here stops just below it (a cutoff handed over at
    // the host rate can exceed that when the host runs at 32 kHz or less).
    // At the other end it stops at the floor, so the integrators keep moving.
    const auto nyquistLimit = 0.4999 * sampleRate;
    const auto safeCutoff = sampleRate > 0.0 ? std::max (std::min ((double) cutoff, nyquistLimit), (double) cutoffFloor)
                                             : (double) cutoff;

    g = (float) std::tan (safeCutoff * juce::MathConstants<double>::pi / sampleRate);
    R2 = (float) (1.0 / (double) resonance);
    h = (float) (1.0 / ((double) R2 * g + 1.0 + (double) g * g));
}

namespace
{
    using simd::F4;

    // One filter's ramps, coefficients and integrator states held in locals
    // for the length of a block, the two channels side by side in lanes 0
    // and 1. The ramps are shared by the channels and drawn sample frame by
    // sample frame, channel 0 before channel 1: where a ramp stands at a
    // given sample then does not depend on how the host cuts the stream.
    template <size_t lanes>
    struct Runner
    {
        explicit Runner (StateVariableFilter& f)
            : filter (f),
              cutoffRamp (f.cutoffRamp), resonanceRamp (f.resonanceRamp), mix (f.mix), level (f.level),
              cutoff (f.cutoff), resonance (f.resonance), type (f.type),
              moving (f.mix.isSmoothing() || f.level.isSmoothing()),
              g (simd::splat (f.g)), h (simd::splat (f.h)), gR2 (simd::splat (f.g + f.R2)),
              z1 (simd::set (f.s1[0], lanes > 1 ? f.s1[1] : 0.0f)),
              z2 (simd::set (f.s2[0], lanes > 1 ? f.s2[1] : 0.0f)),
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
            filter.s1[0] = simd::lane0 (z1);
            filter.s2[0] = simd::lane0 (z2);

            if (lanes > 1)
            {
                filter.s1[1] = simd::lane1 (z1);
                filter.s2[1] = simd::lane1 (z2);
            }
        }

        Runner (const Runner&) = delete;
        Runner& operator= (const Runner&) = delete;

        F4 step (F4 x)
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

            const auto hp = (u - gR2 * z1 - z2) * h;
            const auto bp = g * hp + z1;
            z1 = g * hp + bp;
            const auto lp = g * bp + z2;
            z2 = g * bp + lp;

            const auto y = type == StateVariableFilter::highPass ? hp
                         : (type == StateVariableFilter::bandPass ? bp : lp);
            return l * dry + y;
        }

        StateVariableFilter& filter;
        juce::SmoothedValue<float> cutoffRamp, resonanceRamp, mix, level;
        float cutoff, resonance;
        const int type;
        const bool moving;
        const F4 g, h, gR2;
        F4 z1, z2;
        const F4 steadyDryGain, steadyWetGain, steadyLevel;
    };

    size_t channelsToRun (const juce::dsp::AudioBlock<float>& block, const StateVariableFilter& f)
    {
        return std::min<size_t> ({ block.getNumChannels(), f.s1.size(), f.s2.size(), 2 });
    }
}

void StateVariableFilter::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    takeLevelRequest (levelRequest, level);

    auto& block = context.getOutputBlock();
    const auto numSamples = block.getNumSamples();
    const auto numChannels = channelsToRun (block, *this);

    if (numChannels == 0)
        return;

    float* left = block.getChannelPointer (0);

    if (numChannels == 1)
    {
        Runner<1> one (*this);

        for (size_t i = 0; i < numSamples; ++i)
            left[i] = simd::lane0 (one.step (simd::set (left[i], 0.0f)));

        return;
    }

    float* right = block.getChannelPointer (1);
    Runner<2> one (*this);

    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto y = one.step (simd::set (left[i], right[i]));
        left[i] = simd::lane0 (y);
        right[i] = simd::lane1 (y);
    }
}

void StateVariableFilter::processInSeries (StateVariableFilter& first, StateVariableFilter& second,
                                           const juce::dsp::ProcessContextReplacing<float>& context)
{
    // Two filters in one pass: the second one's recurrence runs while the
    // first one's next sample is worked out. Nothing is shared between them,
    // so the output is the same as from two passes.
    takeLevelRequest (first.levelRequest, first.level);
    takeLevelRequest (second.levelRequest, second.level);

    auto& block = context.getOutputBlock();
    const auto numSamples = block.getNumSamples();
    const auto numChannels = std::min (channelsToRun (block, first), channelsToRun (block, second));

    if (numChannels != channelsToRun (block, first) || numChannels != channelsToRun (block, second))
    {
        first.process (context);
        second.process (context);
        return;
    }

    if (numChannels == 0)
        return;

    float* left = block.getChannelPointer (0);

    if (numChannels == 1)
    {
        Runner<1> a (first), b (second);

        for (size_t i = 0; i < numSamples; ++i)
            left[i] = simd::lane0 (b.step (a.step (simd::set (left[i], 0.0f))));

        return;
    }

    float* right = block.getChannelPointer (1);
    Runner<2> a (first), b (second);

    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto y = b.step (a.step (simd::set (left[i], right[i])));
        left[i] = simd::lane0 (y);
        right[i] = simd::lane1 (y);
    }
}
