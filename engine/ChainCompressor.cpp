#include "engine/ChainCompressor.h"

#include <cmath>

ChainCompressor::ChainCompressor()
{
    update();
}

void ChainCompressor::prepare (const juce::dsp::ProcessSpec& processSpec, int oversamplingFactor)
{
    sampleRate = processSpec.sampleRate;
    envelope.setLevelCalculationType (juce::dsp::BallisticsFilterLevelCalculationType::peak);
    envelope.reset();

    // The detector hears every oversampled sample, so its coefficients are
    // worked out for that rate: attack and release keep their times.
    auto detectorSpec = processSpec;
    detectorSpec.sampleRate = processSpec.sampleRate * juce::jmax (1, oversamplingFactor);
    envelope.prepare (detectorSpec);
    update();
    envelope.reset();
}

void ChainCompressor::reset()
{
    envelope.reset();
}

void ChainCompressor::update()
{
    threshold = thresholdDb > -200.0f ? std::pow (10.0f, thresholdDb * 0.05f) : 0.0f;
    thresholdInverse = 1.0f / threshold;
    ratioInverse = 1.0f / ratio;
    envelope.setAttackTime (attackMs);
    envelope.setReleaseTime (releaseMs);
}

void ChainCompressor::setRampSeconds (double seconds)
{
    if (seconds == rampSeconds)
        return;

    rampSeconds = seconds;
    reset();
}

void ChainCompressor::setThreshold (float newThresholdDb) { thresholdDb = newThresholdDb; update(); }
void ChainCompressor::setRatio (float newRatio)           { ratio = newRatio; update(); }
void ChainCompressor::setAttack (float newAttackMs)       { attackMs = newAttackMs; update(); }
void ChainCompressor::setRelease (float newReleaseMs)     { releaseMs = newReleaseMs; update(); }

void ChainCompressor::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    const auto numSamples = block.getNumSamples();
    const auto numChannels = block.getNumChannels();
    const auto exponent = ratioInverse - 1.0f;

    // Mix and enable never ramp, so every draw would return the target.
    const auto enabled = enable.getTargetValue() != 0.0f;
    const auto m = mix.getTargetValue();

    if (! enabled)
        return;

    // Every sample waits for the one before through the fed-back value, so
    // the loop keeps it, and the constants, in registers rather than members.
    const auto limit = threshold;
    const auto inverse = thresholdInverse;

    for (size_t ch = 0; ch < std::min<size_t> (numChannels, lastWet.size()); ++ch)
    {
        auto* samples = block.getChannelPointer (ch);
        auto fedBack = lastWet[ch];

        for (size_t i = 0; i < numSamples; ++i)
        {
            const auto x = samples[i];
            const auto detected = fedBack > 0.0f ? fedBack : 0.0f;
            const auto env = envelope.processSample ((int) ch, detected);
            const auto gain = env < limit ? 1.0f : std::pow (env * inverse, exponent);
            const auto wet = gain * x;
            fedBack = wet;

            const auto dry = (1.0f - m) * x;
            samples[i] = wet * m + dry;
        }

        lastWet[ch] = fedBack;
    }
}
