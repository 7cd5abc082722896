/*
 * Checks that a block longer than the prepared size gives bit-identical output to the same audio
 * split into prepared-size pieces, for several oversampling settings. Two processors get the same
 * parameters and settle on the same tone first, so their internal state matches before the
 * comparison.
 */
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int preparedBlock = 256;

    void settle (BRNAudioPluginProcessor& processor, int numChannels)
    {
        juce::AudioBuffer<float> buffer (numChannels, preparedBlock);
        const auto input = test::sine (330.0, rate, preparedBlock, 0.3f);

        // 48000 / 256 = 187.5, truncated to 187 blocks, just under one second of the 330 Hz tone.
        for (int block = 0; block < (int) (rate / preparedBlock); ++block)
        {
            // Refilled every block because processBlock overwrites the buffer in place.
            for (int ch = 0; ch < numChannels; ++ch)
                buffer.copyFrom (ch, 0, input.data(), preparedBlock);

            test::processBlock (processor, buffer);
        }
    }
}

// Hosts do send blocks longer than they announced. Such a block must come out
// exactly as the same audio cut into blocks of the announced size would.
TEST (LongBlocks, SoundTheSameAsTheSameAudioInAnnouncedSizes)
{
    // Values go straight into the oversampling parameter, so they are indices.
    for (const auto factor : { 0, 2, 4 })
    {
        SCOPED_TRACE ("factor index " + juce::String (factor));

        auto whole = test::makeProcessor (rate, preparedBlock);
        auto pieces = test::makeProcessor (rate, preparedBlock);

        for (auto* processor : { whole.get(), pieces.get() })
        {
            test::setParameter (*processor, ParameterIds::oversampling, (float) factor);
            test::setParameter (*processor, ParameterIds::drive, 40.0f);
            test::setParameter (*processor, ParameterIds::crush, 30.0f);
            test::setParameter (*processor, ParameterIds::stereoWidth, 1.0f);
            settle (*processor, 2);
        }

        // 1357 samples: five full 256-sample pieces plus a 77-sample tail, so the split side also
        // ends on a short block.
        constexpr int longBlock = 5 * preparedBlock + 77;
        const auto left = test::sine (440.0, rate, longBlock, 0.4f);
        const auto right = test::sine (660.0, rate, longBlock, 0.4f);

        juce::AudioBuffer<float> wholeBuffer (2, longBlock);
        wholeBuffer.copyFrom (0, 0, left.data(), longBlock);
        wholeBuffer.copyFrom (1, 0, right.data(), longBlock);
        test::processBlock (*whole, wholeBuffer);

        juce::AudioBuffer<float> expected (2, longBlock);

        for (int start = 0; start < longBlock; start += preparedBlock)
        {
            // Only the last piece is shorter: 1357 - 1280 = 77.
            const auto n = juce::jmin (preparedBlock, longBlock - start);
            juce::AudioBuffer<float> piece (2, n);
            piece.copyFrom (0, 0, left.data() + start, n);
            piece.copyFrom (1, 0, right.data() + start, n);
            test::processBlock (*pieces, piece);
            expected.copyFrom (0, start, piece, 0, 0, n);
            expected.copyFrom (1, start, piece, 1, 0, n);
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < longBlock; ++i)
                ASSERT_EQ (wholeBuffer.getSample (ch, i), expected.getSample (ch, i)) << "channel " << ch << " sample " << i;
    }
}
