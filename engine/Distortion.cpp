/*
 * Drives the signal into both a hard clip and a tanh curve at gains from 1 to 50, blends the two
 * by the crossfade, then mixes the result with the dry input and scales it by the output level.
 * prepare stores the rate and restarts the drive and crossfade ramps, and setRampSeconds restarts
 * them only when the time changes. process takes any pending level request first, then picks one
 * of three loops by which of drive and crossfade are still ramping.
 */
#include "engine/Distortion.h"
#include "engine/LevelRequest.h"

#include <cmath>

void Distortion::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void Distortion::reset()
{
    // Before prepare the rate is 0, so the ramps cannot be timed and are left untouched.
    if (sampleRate > 0.0)
    {
        drive.reset (sampleRate, rampSeconds);
        crossfade.reset (sampleRate, rampSeconds);
    }
}

void Distortion::setRampSeconds (double seconds)
{
    if (seconds == rampSeconds)
        return;

    rampSeconds = seconds;
    reset();
}

namespace
{
    // Maps the amount from 0..100 linearly to a gain from 1 to 50: 0 gives 1, 50 gives 25.5, 100
    // gives 50.
    inline float driveGain (float amount) { return 1.0f + (amount - 0.0f) * 49.0f / 100.0f; }

    // y is (1 - c2) times the soft curve plus c1 times the hard clip, worked in double. With c1 =
    // c2 = 0.5, each curve gets half. Then m blends y with the dry x, and l scales the sum.
    inline float blend (float x, float hardGain, float softGain, float c1, float c2, float m, float l)
    {
        const auto hard = juce::jlimit (-1.0f, 1.0f, hardGain * x);
        const auto soft = std::tanh (softGain * x);
        const auto y = (float) ((1.0 - (double) c2) * (double) soft + (double) c1 * (double) hard);
        return (m * y + (1.0f - m) * x) * l;
    }
}

void Distortion::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    takeLevelRequest (levelRequest, level);

    auto& block = context.getOutputBlock();
    const auto numSamples = block.getNumSamples();
    const auto numChannels = std::min<size_t> (block.getNumChannels(), 2);
    const auto m = mix.getTargetValue();
    const auto l = level.getTargetValue();

    float* channels[2] = { block.getChannelPointer (0), numChannels > 1 ? block.getChannelPointer (1) : nullptr };

    // Mix and level are read only as targets here and never stepped.
    if (! drive.isSmoothing() && ! crossfade.isSmoothing())
    {
        // Nothing moves: one gain and one blend for the whole block.
        const auto gain = driveGain (drive.getTargetValue());
        const auto c = crossfade.getTargetValue();

        for (size_t ch = 0; ch < numChannels; ++ch)
            for (size_t i = 0; i < numSamples; ++i)
                channels[ch][i] = blend (channels[ch][i], gain, gain, c, c, m, l);

        return;
    }

    if (! crossfade.isSmoothing())
    {
        // Only the drive moves (an LFO on it, say): its two draws per sample stay.
        const auto c = crossfade.getTargetValue();

        for (size_t i = 0; i < numSamples; ++i)
        {
            for (size_t ch = 0; ch < numChannels; ++ch)
            {
                // Each channel draws the hard gain, then the soft gain, so in stereo the left and
                // right channels take consecutive steps of the drive ramp.
                const auto hardGain = driveGain (drive.getNextValue());
                const auto softGain = driveGain (drive.getNextValue());
                channels[ch][i] = blend (channels[ch][i], hardGain, softGain, c, c, m, l);
            }
        }

        return;
    }

    // A mono block takes the same formulas as one channel of a stereo block,
    // so a mono track sounds like either side of a stereo one.
    for (size_t i = 0; i < numSamples; ++i)
    {
        // Four draws per channel in a fixed order (hard gain, crossfade, soft gain, crossfade), so
        // c1 and c2 are neighbouring crossfade steps and the hard and soft weights can differ
        // slightly while the ramp runs.
        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            const auto hardGain = driveGain (drive.getNextValue());
            const auto c1 = crossfade.getNextValue();
            const auto softGain = driveGain (drive.getNextValue());
            const auto c2 = crossfade.getNextValue();
            channels[ch][i] = blend (channels[ch][i], hardGain, softGain, c1, c2, m, l);
        }
    }
}
