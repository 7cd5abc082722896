#include "engine/StateVariableFilter.h"
#include "engine/LevelRequest.h"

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
    // One filter step. The dry share and the filter's input take separate
    // mix values, as two draws from a moving mix ramp give them.
    inline float filterStep (int filterType, float x, float& z1, float& z2, float g, float h, float R2,
                             float dryMix, float wetMix, float l)
    {
        const auto dry = (1.0f - dryMix) * x;
        const auto u = x * wetMix;

        const auto hp = (u - (g + R2) * z1 - z2) * h;
        const auto bp = g * hp + z1;
        z1 = g * hp + bp;
        const auto lp = g * bp + z2;
        z2 = g * bp + lp;

        const auto y = filterType == StateVariableFilter::highPass ? hp
                     : (filterType == StateVariableFilter::bandPass ? bp : lp);
        return l * dry + y;
    }

    struct ChannelState
    {
        float* samples;
        float z1, z2;
    };

    // Mix and level standing still: the filter recurrence alone. Both
    // channels run in one loop, so their two independent recurrences overlap
    // in the processor instead of waiting on each other.
    template <int filterType>
    void filterSteady (ChannelState* channels, size_t numChannels, size_t numSamples,
                       float g, float h, float R2, float m, float l)
    {
        if (numChannels == 2)
        {
            auto& a = channels[0];
            auto& b = channels[1];

            for (size_t i = 0; i < numSamples; ++i)
            {
                a.samples[i] = filterStep (filterType, a.samples[i], a.z1, a.z2, g, h, R2, m, m, l);
                b.samples[i] = filterStep (filterType, b.samples[i], b.z1, b.z2, g, h, R2, m, m, l);
            }

            return;
        }

        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            auto& c = channels[ch];

            for (size_t i = 0; i < numSamples; ++i)
                c.samples[i] = filterStep (filterType, c.samples[i], c.z1, c.z2, g, h, R2, m, m, l);
        }
    }

    // The value a ramp reaches after n more steps, taken one step at a time so
    // that it lands exactly where per-sample draws would.
    float advance (juce::SmoothedValue<float>& ramp, size_t n, float current)
    {
        if (n == 0)
            return current;

        if (! ramp.isSmoothing())
            return ramp.getTargetValue();

        auto value = current;

        for (size_t i = 0; i < n; ++i)
            value = ramp.getNextValue();

        return value;
    }
}

void StateVariableFilter::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    takeLevelRequest (levelRequest, level);

    auto& block = context.getOutputBlock();
    const auto numSamples = block.getNumSamples();
    const auto numChannels = std::min<size_t> ({ block.getNumChannels(), s1.size(), 2 });

    if (! mix.isSmoothing() && ! level.isSmoothing())
    {
        ChannelState channels[2] {};

        for (size_t ch = 0; ch < numChannels; ++ch)
            channels[ch] = { block.getChannelPointer (ch), s1[ch], s2[ch] };

        const auto m = mix.getTargetValue();
        const auto l = level.getTargetValue();

        switch (type)
        {
            case highPass: filterSteady<highPass> (channels, numChannels, numSamples, g, h, R2, m, l); break;
            case bandPass: filterSteady<bandPass> (channels, numChannels, numSamples, g, h, R2, m, l); break;
            default:       filterSteady<lowPass>  (channels, numChannels, numSamples, g, h, R2, m, l); break;
        }

        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            s1[ch] = channels[ch].z1;
            s2[ch] = channels[ch].z2;
        }

        // The coefficients stay fixed for the block, so the cutoff and
        // resonance ramps only need to reach the values that per-sample draws
        // on every channel would leave.
        cutoff = advance (cutoffRamp, numSamples * numChannels, cutoff);
        resonance = advance (resonanceRamp, numSamples * numChannels, resonance);
        return;
    }

    // The ramps are shared by the channels and drawn sample frame by sample
    // frame, channel 0 before channel 1: where a ramp stands at a given sample
    // then does not depend on how the host cuts the stream into blocks.
    ChannelState channels[2] {};

    for (size_t ch = 0; ch < numChannels; ++ch)
        channels[ch] = { block.getChannelPointer (ch), s1[ch], s2[ch] };

    for (size_t i = 0; i < numSamples; ++i)
    {
        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            auto& c = channels[ch];
            cutoff = cutoffRamp.getNextValue();
            resonance = resonanceRamp.getNextValue();

            const auto m1 = mix.getNextValue();
            const auto m2 = mix.getNextValue();
            c.samples[i] = filterStep (type, c.samples[i], c.z1, c.z2, g, h, R2, m1, m2, level.getNextValue());
        }
    }

    for (size_t ch = 0; ch < numChannels; ++ch)
    {
        s1[ch] = channels[ch].z1;
        s2[ch] = channels[ch].z2;
    }
}
