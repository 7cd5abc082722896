/*
 * Runs the reflector stage over up to two channels of a block: a requested level is taken first,
 * then mix, dry share and level are held at their targets for the whole block. Only the amount may
 * ramp. With a settled amount one gain serves every sample, so each channel is reflected four
 * samples at a time; a moving amount is drawn frame by frame, channel 0 first, as the frame runner
 * draws it.
 */
#include "engine/stages/WaveReflector.h"
#include "engine/stages/LevelRequest.h"
#include "engine/stages/Simd.h"

#include <algorithm>

#include <cmath>

namespace
{
    using simd::F4;
    using namespace reflectorCurve;
    using simd::loadPart;
    using simd::storePart;
}

void WaveReflector::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    takeRequestedLevel();

    auto& block = context.getOutputBlock();
    const auto numSamples = block.getNumSamples();
    // Channels past the second are left untouched.
    const auto numChannels = std::min<size_t> (block.getNumChannels(), 2);
    const auto m = simd::splat (mix.getTargetValue());
    const auto dryGain = simd::splat (1.0f - mix.getTargetValue());
    const auto l = simd::splat (level.getTargetValue());

    float* channels[2] = { block.getChannelPointer (0), numChannels > 1 ? block.getChannelPointer (1) : nullptr };

    if (numChannels == 0)
        return;

    if (! amount.isSmoothing())
    {
        // One gain for the block: every sample stands alone, four at a time.
        const auto gain = gainFor (simd::splat (amount.getTargetValue()));

        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            auto* samples = channels[ch];
            size_t i = 0;

            for (; i + 4 <= numSamples; i += 4)
                simd::store (samples + i, reflect (gain, simd::load (samples + i), m, dryGain, l));

            // The tail is fewer than four samples, e.g. one left over from a block of 333 after 83
            // full groups.
            if (i < numSamples)
                storePart (samples + i, numSamples - i, reflect (gain, loadPart (samples + i, numSamples - i), m, dryGain, l));
        }

        return;
    }

    // The amount is drawn sample frame by sample frame, channel 0 first.
    auto ramp = amount;

    // The ramp is stepped in a local copy and written back at the end.
    if (numChannels == 1)
    {
        auto* samples = channels[0];

        for (size_t i = 0; i < numSamples; i += 4)
        {
            // Unused lanes of the last group keep an amount of 0, and storePart writes only the n
            // samples that exist.
            const auto n = std::min<size_t> (4, numSamples - i);
            float amounts[4] {};

            for (size_t k = 0; k < n; ++k)
                amounts[k] = ramp.getNextValue();

            storePart (samples + i, n, reflect (gainFor (simd::load (amounts)), loadPart (samples + i, n), m, dryGain, l));
        }
    }
    else
    {
        auto* left = channels[0];
        auto* right = channels[1];

        for (size_t i = 0; i < numSamples; ++i)
        {
            const auto a0 = ramp.getNextValue();
            // Two draws per frame, a0 for the left sample and a1 for the right.
            const auto a1 = ramp.getNextValue();
            const auto y = reflect (gainFor (simd::set (a0, a1)), simd::set (left[i], right[i]), m, dryGain, l);
            left[i] = simd::lane0 (y);
            right[i] = simd::lane1 (y);
        }
    }

    // The stored ramp continues where this block left it.
    amount = ramp;
}
