#include "engine/StateVariableFilter.h"
#include "engine/LevelRequest.h"

#include <cmath>

void StateVariableFilter::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    s1.assign (spec.numChannels, 0.0f);
    s2.assign (spec.numChannels, 0.0f);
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
    const auto nyquistLimit = 0.4999 * sampleRate;
    const auto safeCutoff = sampleRate > 0.0 ? std::min ((double) cutoff, nyquistLimit) : (double) cutoff;

    g = (float) std::tan (safeCutoff * juce::MathConstants<double>::pi / sampleRate);
    R2 = (float) (1.0 / (double) resonance);
    h = (float) (1.0 / ((double) R2 * g + 1.0 + (double) g * g));
}

namespace
{
    // One channel with mix and level standing still: the filter recurrence alone.
    template <int filterType>
    void filterSteady (float* samples, size_t numSamples, float& z1, float& z2,
                       float g, float h, float R2, float m, float l)
    {
        for (size_t i = 0; i < numSamples; ++i)
        {
            const auto x = samples[i];
            const auto dry = (1.0f - m) * x;
            const auto u = x * m;

            const auto hp = (u - (g + R2) * z1 - z2) * h;
            const auto bp = g * hp + z1;
            z1 = g * hp + bp;
            const auto lp = g * bp + z2;
            z2 = g * bp + lp;

            const auto y = filterType == StateVariableFilter::highPass ? hp
                         : (filterType == StateVariableFilter::bandPass ? bp : lp);
            samples[i] = l * dry + y;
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
    const auto numChannels = std::min (block.getNumChannels(), s1.size());

    // The ramps are shared by the channels: channel 1 takes its values after
    // all of channel 0's, exactly as the ramps are drawn.
    for (size_t ch = 0; ch < numChannels; ++ch)
    {
        auto* samples = block.getChannelPointer (ch);
        auto z1 = s1[ch];
        auto z2 = s2[ch];

        if (! mix.isSmoothing() && ! level.isSmoothing())
        {
            // The coefficients stay fixed for the block, so the cutoff and
            // resonance ramps only need to reach their end-of-channel values.
            const auto m = mix.getTargetValue();
            const auto l = level.getTargetValue();

            switch (type)
            {
                case highPass: filterSteady<highPass> (samples, numSamples, z1, z2, g, h, R2, m, l); break;
                case bandPass: filterSteady<bandPass> (samples, numSamples, z1, z2, g, h, R2, m, l); break;
                default:       filterSteady<lowPass>  (samples, numSamples, z1, z2, g, h, R2, m, l); break;
            }

            cutoff = advance (cutoffRamp, numSamples, cutoff);
            resonance = advance (resonanceRamp, numSamples, resonance);
        }
        else
        {
            for (size_t i = 0; i < numSamples; ++i)
            {
                const auto x = samples[i];
                cutoff = cutoffRamp.getNextValue();
                resonance = resonanceRamp.getNextValue();

                const auto dry = (1.0f - mix.getNextValue()) * x;
                const auto u = x * mix.getNextValue();

                const auto hp = (u - (g + R2) * z1 - z2) * h;
                const auto bp = g * hp + z1;
                z1 = g * hp + bp;
                const auto lp = g * bp + z2;
                z2 = g * bp + lp;

                const auto y = type == highPass ? hp : (type == bandPass ? bp : lp);
                samples[i] = level.getNextValue() * dry + y;
            }
        }

        s1[ch] = z1;
        s2[ch] = z2;
    }
}
