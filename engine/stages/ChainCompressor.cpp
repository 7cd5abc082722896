/*
 * A feedback compressor whose detector follows the positive half of its own previous wet output.
 * update() turns the threshold in dB and the ratio into the linear constants that process() uses,
 * and sets the detector's times. prepare() sets the detector to the oversampled rate. process()
 * carries the fed-back sample and the detector state across blocks in lastWet and envelope.state,
 * which the Runner also reads and writes back.
 */
#include "engine/stages/ChainCompressor.h"
#include "engine/stages/Simd.h"

#include <cmath>

// Derives the constants from the defaults at once: 0 dB gives threshold 1 and ratio 1 gives
// ratioInverse 1.
ChainCompressor::ChainCompressor()
{
    update();
}

void ChainCompressor::prepare (const juce::dsp::ProcessSpec& processSpec, int oversamplingFactor)
{
    sampleRate = processSpec.sampleRate;
    envelope.reset();

    // The detector hears every oversampled sample, so its coefficients are
    // worked out for that rate: attack and release keep their times.
    auto detectorSpec = processSpec;
    // At 48000 Hz and factor 4 the detector runs at 192000 Hz; a factor below 1 counts as 1.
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
    // -6 dB gives 10^-0.3, about 0.5; at -200 dB or below the threshold is 0.
    threshold = thresholdDb > -200.0f ? std::pow (10.0f, thresholdDb * 0.05f) : 0.0f;
    thresholdInverse = 1.0f / threshold;
    ratioInverse = 1.0f / ratio;
    envelope.setAttackTime (attackMs);
    envelope.setReleaseTime (releaseMs);
}

void ChainCompressor::setRampSeconds (double seconds)
{
    // Only a new ramp time clears the detector.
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
    // The gain is (env / threshold)^(1 / ratio - 1): at ratio 2 and a detector at twice the
    // threshold it is 2^-0.5, about 0.71.
    const auto exponent = ratioInverse - 1.0f;

    // Mix and enable never ramp, so every draw would return the target.
    const auto enabled = enable.getTargetValue() != 0.0f;
    const auto m = mix.getTargetValue();

    if (! enabled)
        return;

    // Only the first two channels are compressed; a mono block runs lane 1 on zeros.
    const auto channels = std::min<size_t> (numChannels, lastWet.size());

    if (channels == 0)
        return;

    // Every sample waits for the one before through the fed-back value, so
    // the loop keeps it, the detector states and the constants in registers,
    // the two channels side by side in lanes 0 and 1.
    const auto limit = simd::splat (threshold);
    const auto inverse = simd::splat (thresholdInverse);
    const auto attack = simd::splat (envelope.attack);
    const auto release = simd::splat (envelope.release);
    const auto zero = simd::splat (0.0f);
    const auto wetGain = simd::splat (m);
    const auto dryGain = simd::splat (1.0f - m);
    auto fedBack = simd::set (lastWet[0], channels > 1 ? lastWet[1] : 0.0f);
    auto state = simd::set (envelope.state[0], channels > 1 ? envelope.state[1] : 0.0f);

    float* left = block.getChannelPointer (0);
    float* right = channels > 1 ? block.getChannelPointer (1) : nullptr;

    // At ratio 2 the gain (env / threshold)^-1/2 is one square root.
    const auto atRatioTwo = exponent == -0.5f;
    const auto thresholdExact = simd::splat ((double) threshold);

    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto x = simd::set (left[i], right != nullptr ? right[i] : 0.0f);
        const auto detected = simd::ifGreater (fedBack, zero, fedBack, zero);
        // A rising level uses the attack coefficient and a falling one the release, in a one-pole
        // step towards the detected level.
        const auto coefficient = simd::ifGreater (detected, state, attack, release);
        state = detected + coefficient * (state - detected);

        simd::F4 wet;

        if (atRatioTwo)
        {
            wet = simd::ifLess (state, limit, x, compressAtRatioTwo (x, state, thresholdExact));
        }
        else
        {
            const auto over = state * inverse;
            // Below the threshold each lane's gain is 1.
            const auto g0 = simd::lane0 (state) < threshold ? 1.0f : std::pow (simd::lane0 (over), exponent);
            const auto g1 = simd::lane1 (state) < threshold ? 1.0f : std::pow (simd::lane1 (over), exponent);
            wet = simd::set (g0, g1) * x;
        }

        fedBack = wet;
        const auto y = wet * wetGain + dryGain * x;
        left[i] = simd::lane0 (y);

        if (right != nullptr)
            right[i] = simd::lane1 (y);
    }

    // Writing the lanes back lets the next block, or a Runner, continue where this one stopped.
    lastWet[0] = simd::lane0 (fedBack);
    envelope.state[0] = simd::lane0 (state);

    if (channels > 1)
    {
        lastWet[1] = simd::lane1 (fedBack);
        envelope.state[1] = simd::lane1 (state);
    }
}
