#include "engine/stages/Distortion.h"
#include "engine/stages/LevelRequest.h"
#include "engine/stages/Simd.h"

#include <algorithm>

#include <cmath>

namespace
{
    using simd::F4;
    using namespace distortionCurve;
    using simd::loadPart;
    using simd::storePart;
}

void Distortion::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    takeRequestedLevel();

    auto& block = context.getOutputBlock();
    const auto numSamples = block.getNumSamples();
    const auto numChannels = std::min<size_t> (block.getNumChannels(), 2);
    const auto m = simd::splat (mix.getTargetValue());
    const auto dryGain = simd::splat (1.0f - mix.getTargetValue());
    const auto l = simd::splat (level.getTargetValue());

    if (numChannels == 0)
        return;

    float* channels[2] = { block.getChannelPointer (0), numChannels > 1 ? block.getChannelPointer (1) : nullptr };

    if (! drive.isSmoothing() && ! crossfade.isSmoothing())
    {
        // Nothing moves: one gain and one blend for the whole block, and
        // every sample stands alone, four at a time.
        const auto gain = driveGain (simd::splat (drive.getTargetValue()));
        const auto c = simd::splat (crossfade.getTargetValue());

        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            auto* samples = channels[ch];
            size_t i = 0;

            for (; i + 4 <= numSamples; i += 4)
                simd::store (samples + i, blend (simd::load (samples + i), gain, gain, c, c, m, dryGain, l));

            if (i < numSamples)
                storePart (samples + i, numSamples - i,
                           blend (loadPart (samples + i, numSamples - i), gain, gain, c, c, m, dryGain, l));
        }

        return;
    }

    // Moving drive or crossfade: per channel sample the drive is drawn
    // twice and the crossfade twice, sample frame by sample frame, channel 0
    // first. Four channel samples in that order fill the four lanes: two
    // frames of a stereo block, four samples of a mono one.
    auto driveRamp = drive;
    auto crossfadeRamp = crossfade;
    const auto total = numSamples * numChannels;

    for (size_t start = 0; start < total; start += 4)
    {
        const auto n = std::min<size_t> (4, total - start);
        float d1[4] {}, c1[4] {}, d2[4] {}, c2[4] {}, x[4] {};

        for (size_t k = 0; k < n; ++k)
        {
            const auto index = start + k;
            x[k] = channels[index % numChannels][index / numChannels];
            d1[k] = driveRamp.getNextValue();
            c1[k] = crossfadeRamp.getNextValue();
            d2[k] = driveRamp.getNextValue();
            c2[k] = crossfadeRamp.getNextValue();
        }

        float y[4];
        simd::store (y, blend (simd::load (x), driveGain (simd::load (d1)), driveGain (simd::load (d2)),
                               simd::load (c1), simd::load (c2), m, dryGain, l));

        for (size_t k = 0; k < n; ++k)
        {
            const auto index = start + k;
            channels[index % numChannels][index / numChannels] = y[k];
        }
    }

    drive = driveRamp;
    crossfade = crossfadeRamp;
}
