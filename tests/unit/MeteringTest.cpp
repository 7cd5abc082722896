// The time-scope rows and the output envelope written from the final block:
// which samples become scope points, which rows they land in, and how often
// the envelope follower hears them.

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Channel 0 counts the samples from 1 on (so every column shows which
    // sample it took), the other channels carry the negated count.
    juce::AudioBuffer<float> ramp (int numChannels, int numSamples, int firstSample = 0)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int ch = 0; ch < numChannels; ++ch)
            for (int s = 0; s < numSamples; ++s)
                buffer.setSample (ch, s, (ch == 0 ? 1.0f : -1.0f) * (float) (firstSample + s + 1));

        return buffer;
    }

    void meter (BRNAudioPluginProcessor& processor, juce::AudioBuffer<float>& buffer, bool stereoPath)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        processor.updateMetering (block, stereoPath);
    }

    float point (BRNAudioPluginProcessor& processor, int row, int column)
    {
        return processor.scopeBuffer[(size_t) row][(size_t) column].load();
    }

    void expectRowsAboveOneUntouched (BRNAudioPluginProcessor& processor)
    {
        for (int row = 2; row < BRNAudioPluginProcessor::numScopeRows; ++row)
            for (int column = 0; column < BRNAudioPluginProcessor::scopePoints; ++column)
                ASSERT_EQ (point (processor, row, column), 0.0f) << "row " << row << " column " << column;
    }
}

TEST (Metering, EveryEighthSampleAt44100IsAPointFromTheFirstOnAcrossBlocks)
{
    auto processor = test::makeProcessor (44100.0, 512);
    ASSERT_EQ (processor->scopeDecimation, 8);

    // 4200 samples in blocks of 100, which do not divide by 8: points are
    // samples 0, 8, ..., 4192, i.e. 525 points, so the columns wrap once.
    for (int first = 0; first < 4200; first += 100)
    {
        auto buffer = ramp (2, 100, first);
        meter (*processor, buffer, true);
    }

    EXPECT_EQ (processor->scopeWriteIndex, 525 - 512);

    for (int column = 0; column < 512; ++column)
    {
        const auto pass = column < 13 ? 1 : 0;
        const auto sample = 8 * (512 * pass + column);
        ASSERT_EQ (point (*processor, 0, column), (float) (sample + 1)) << "column " << column;
    }
}

TEST (Metering, A512SampleBlockAt44100Adds64PointsAndTheColumnWrapsAfter511)
{
    auto processor = test::makeProcessor (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    const auto input = test::sine (1000.0, 44100.0, 512, 0.5f);

    for (int block = 1; block <= 9; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input.data(), 512);

        test::processBlock (*processor, buffer);
        EXPECT_EQ (processor->scopeWriteIndex, (64 * block) % 512) << "after block " << block;
    }
}

TEST (Metering, StereoRowsZeroAndOneBothHoldChannelZero)
{
    auto processor = test::makeProcessor (44100.0, 512);
    auto buffer = ramp (2, 512);
    meter (*processor, buffer, true);

    for (int column = 0; column < 64; ++column)
    {
        EXPECT_EQ (point (*processor, 0, column), (float) (8 * column + 1)) << "column " << column;
        EXPECT_EQ (point (*processor, 1, column), (float) (8 * column + 1)) << "column " << column;
    }

    expectRowsAboveOneUntouched (*processor);
}

TEST (Metering, MonoFormWritesRowsZeroAndOneWhateverTheOutputCount)
{
    for (const auto layout : { test::Layout::mono, test::Layout::monoToStereo })
    {
        SCOPED_TRACE (layout == test::Layout::mono ? "mono" : "mono to stereo");
        auto processor = test::makeProcessor (44100.0, 512, layout);
        auto buffer = ramp (processor->getTotalNumOutputChannels(), 512);
        meter (*processor, buffer, false);

        EXPECT_EQ (processor->scopeWriteIndex, 64);

        for (int column = 0; column < 64; ++column)
        {
            EXPECT_EQ (point (*processor, 0, column), (float) (8 * column + 1)) << "column " << column;
            EXPECT_EQ (point (*processor, 1, column), (float) (8 * column + 1)) << "column " << column;
        }

        expectRowsAboveOneUntouched (*processor);
    }
}

TEST (Metering, DecimationZeroMakesEverySampleAPoint)
{
    // Below 5120 Hz the decimation rounds down to 0; before the first
    // preparation it is 0 as well (forced here, as the follower must exist).
    auto lowRate = test::makeProcessor (4000.0, 64);
    ASSERT_EQ (lowRate->scopeDecimation, 0);

    auto unprepared = test::makeProcessor (44100.0, 64);
    unprepared->scopeDecimation = 0;

    for (auto* processor : { lowRate.get(), unprepared.get() })
    {
        auto buffer = ramp (2, 20);
        meter (*processor, buffer, true);

        EXPECT_EQ (processor->scopeWriteIndex, 20);

        for (int column = 0; column < 20; ++column)
            EXPECT_EQ (point (*processor, 0, column), (float) (column + 1)) << "column " << column;

        EXPECT_TRUE (std::isfinite (processor->envelopeLevel.load()));
    }
}

TEST (Metering, FollowerHearsOnlyScopePointsOncePerOutputChannel)
{
    // 1 on the 64 scope points of a block, 0 between them (and the reverse).
    const auto pulses = [] (int numChannels, bool onPoints)
    {
        juce::AudioBuffer<float> buffer (numChannels, 512);

        for (int ch = 0; ch < numChannels; ++ch)
            for (int s = 0; s < 512; ++s)
                buffer.setSample (ch, s, ((s % 8 == 0) == onPoints) ? 1.0f : 0.0f);

        return buffer;
    };

    // The 10 ms attack at 44100 Hz keeps exp(-2 pi / 441) of the distance to
    // the input per step: 1 - that^128 = 0.83858 after 64 points fed twice,
    // 1 - that^64 = 0.59822 fed once.
    struct Case { const char* name; test::Layout layout; bool stereoPath; float expected; };

    const Case cases[] {
        { "stereo", test::Layout::stereo, true, 0.83858f },
        { "mono to stereo", test::Layout::monoToStereo, false, 0.83858f },
        { "mono", test::Layout::mono, false, 0.59822f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = test::makeProcessor (44100.0, 512, c.layout);
        const auto channels = processor->getTotalNumOutputChannels();

        auto between = pulses (channels, false);
        meter (*processor, between, c.stereoPath);
        EXPECT_EQ (processor->envelopeLevel.load(), 0.0f) << "samples between the points reached the follower";

        auto on = pulses (channels, true);
        meter (*processor, on, c.stereoPath);
        EXPECT_NEAR (processor->envelopeLevel.load(), c.expected, 1.0e-3f);
    }
}
