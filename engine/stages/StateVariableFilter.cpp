/*
 * Runs a state-variable filter over up to two channels, with per-channel states s1 and s2 kept as
 * doubles. Its coefficients g, R2 and h exist in float and in double form, and the double set is
 * flagged for use when the corner sits high in the rate. The setters and a change of ramp time
 * recompute the coefficients at once; prepare sizes the states to the spec's channels, clears them
 * and the ramps, then sets the coefficients. process hands each sample frame, with left and right
 * packed into lanes, to a Runner for one or two channels, and processInSeries chains the Runners
 * of two filters frame by frame.
 */
#include "engine/stages/StateVariableFilter.h"
#include "engine/stages/LevelRequest.h"
#include "engine/stages/Simd.h"

#include <cmath>

void StateVariableFilter::prepare (const juce::dsp::ProcessSpec& processSpec, int oversamplingFactor)
{
    sampleRate = processSpec.sampleRate;
    // Oversampling divides the lowest cutoff: at x4 the floor is lowestCutoffHz / 4, and a factor
    // below 1 counts as 1.
    cutoffFloor = lowestCutoffHz / (float) juce::jmax (1, oversamplingFactor);
    // There is one state per channel in the spec, and channelsToRun later caps the work at this
    // size.
    s1.assign (processSpec.numChannels, 0.0);
    s2.assign (processSpec.numChannels, 0.0);
    reset();
    // reset leaves the coefficients alone, so the new rate reaches g and h only through this call.
    updateCoefficients();
}

void StateVariableFilter::reset()
{
    std::fill (s1.begin(), s1.end(), 0.0);
    std::fill (s2.begin(), s2.end(), 0.0);

    // Before prepare there is no rate, so the ramps keep their construction until then.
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
    // A resonance that is not a number becomes 0.1.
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
    // At 32 kHz a cutoff of 20 kHz becomes 15,996.8 Hz; with no rate yet the cutoff passes through
    // unchanged.
    const auto safeCutoff = sampleRate > 0.0 ? std::max (std::min ((double) cutoff, nyquistLimit), (double) cutoffFloor)
                                             : (double) cutoff;

    // The corner is prewarped as tan (pi f / rate): at 48 kHz a 12 kHz corner gives tan (pi / 4),
    // so g = 1.
    const auto tangent = std::tan (safeCutoff * juce::MathConstants<double>::pi / sampleRate);
    g = (float) tangent;
    R2 = (float) (1.0 / (double) resonance);
    // With g = 1 and resonance 0.5, R2 = 2 and h = 1 / (2 + 1 + 1) = 0.25.
    h = (float) (1.0 / ((double) R2 * g + 1.0 + (double) g * g));

    // The double set is refreshed on every call, while precise stays false with no rate and turns
    // true only above preciseAboveShareOfRate of the rate.
    precise = sampleRate > 0.0 && safeCutoff > preciseAboveShareOfRate * sampleRate;
    gPrecise = tangent;
    R2Precise = 1.0 / (double) resonance;
    hPrecise = 1.0 / (R2Precise * gPrecise + 1.0 + gPrecise * gPrecise);
}

namespace
{
    size_t channelsToRun (const juce::dsp::AudioBlock<float>& block, const StateVariableFilter& f)
    {
        // The count is the smallest of the block's channels, the two state sizes and 2, so a block
        // wider than prepared runs only the channels that have state.
        return std::min<size_t> ({ block.getNumChannels(), f.s1.size(), f.s2.size(), 2 });
    }
}

void StateVariableFilter::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    takeRequestedLevel();

    auto& block = context.getOutputBlock();
    const auto numSamples = block.getNumSamples();
    const auto numChannels = channelsToRun (block, *this);

    // With no channel or no state, the block passes through untouched.
    if (numChannels == 0)
        return;

    float* left = block.getChannelPointer (0);

    if (numChannels == 1)
    {
        StateVariableFilter::Runner<1> one (*this);

        for (size_t i = 0; i < numSamples; ++i)
            left[i] = simd::lane0 (one.step (simd::set (left[i], 0.0f)));

        return;
    }

    float* right = block.getChannelPointer (1);
    StateVariableFilter::Runner<2> one (*this);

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
    first.takeRequestedLevel();
    second.takeRequestedLevel();

    auto& block = context.getOutputBlock();
    const auto numSamples = block.getNumSamples();
    const auto numChannels = std::min (channelsToRun (block, first), channelsToRun (block, second));

    // If the two filters were prepared for different channel counts, each gets its own pass, so
    // each keeps its own channel limit.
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
        StateVariableFilter::Runner<1> a (first), b (second);

        // For each sample, the first filter's output is the second filter's input, in the same
        // order as two separate passes.
        for (size_t i = 0; i < numSamples; ++i)
            left[i] = simd::lane0 (b.step (a.step (simd::set (left[i], 0.0f))));

        return;
    }

    float* right = block.getChannelPointer (1);
    StateVariableFilter::Runner<2> a (first), b (second);

    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto y = b.step (a.step (simd::set (left[i], right[i])));
        left[i] = simd::lane0 (y);
        right[i] = simd::lane1 (y);
    }
}
