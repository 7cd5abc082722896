// What one block does around the effect chain: the LFO control ticks and
// their count across blocks, the host position, the dry/wet proportion and
// the channel housekeeping of mono tracks.

#include "unit/LfoTestHelpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace
{
    using lfotest::FixedPlayHead;
    using lfotest::positionAt;

    //==========================================================================
    // Counting ticks. LFO 1 runs at 20 Hz from the start of its cycle, so at
    // 4800 ticks per second each tick moves it by 1/240 of a cycle and its
    // output tells how many ticks have run: 0 after the first, then
    // sin(-pi + (n - 1) * 2pi / 240). Before any tick it keeps a marker value
    // that no LFO can output.
    constexpr float noTickYet = 2.0f;
    // Index of the watched LFO, used both for its switch parameter and for lfos and lfoValue.
    constexpr int tickWatcher = 1;

    std::unique_ptr<BRNAudioPluginProcessor> makeTickWatcher (int maximumBlockSize = 512)
    {
        // At 48000 Hz and 4800 ticks per second a tick falls every 10 samples, which the tests
        // below count.
        auto processor = test::makeProcessor (48000.0, maximumBlockSize);
        test::setParameter (*processor, ParameterIds::lfoSwitch (tickWatcher), 1.0f);
        lfotest::setLfo (*processor, tickWatcher, 20.0f, 1.0f, LFO::sine);

        // Already at 20 Hz, so no rate ramp blurs the count.
        processor->lfos[tickWatcher].setFrequency (20.0f);
        // Starts the LFO at the beginning of its cycle, so the first tick outputs 0.
        processor->lfos[tickWatcher].reset();
        // Written after reset so that a value of 2 can only mean that no tick has run yet.
        processor->lfoValue[tickWatcher] = noTickYet;
        return processor;
    }

    // For example, 61 ticks gives sin(-pi + 60 * 2pi / 240) = sin(-pi / 2) = -1.
    float outputAfterTicks (int ticks)
    {
        return ticks == 0 ? noTickYet : (float) lfotest::sineAfter ((ticks - 1) / 240.0);
    }

    // One block of a case: its size, the total ticks expected after it and the value
    // samplesUntilControlTick should then hold.
    struct TickStep
    {
        int blockSize;
        int ticksSoFar;
        int samplesUntilTick;
    };

    struct TickCase
    {
        const char* name;
        std::vector<TickStep> steps;
    };
}

TEST (ControlTicks, RunOnceEveryTenSamplesAcrossBlocks)
{
    // Blocks of 32 traced: ticks at samples 10, 20 and 30 leave 2 samples over and the next tick 8
    // away; the second block ticks at 8, 18 and 28 of its samples, leaving 4 over and 6 to go.
    // With 512 samples, 51 ticks use 510 and the next is due in 8.
    const std::vector<TickCase> cases {
        { "blocks of 32: ticks after 10, 20, 30, then 8, 18, 28 samples",
          { { 32, 3, 8 }, { 32, 6, 6 }, { 32, 9, 4 } } },
        { "blocks of 5: a tick in every second block",
          { { 5, 0, 5 }, { 5, 1, 10 }, { 5, 1, 5 }, { 5, 2, 10 }, { 5, 2, 5 } } },
        { "blocks of 10: one tick at the end of each",
          { { 10, 1, 10 }, { 10, 2, 10 }, { 10, 3, 10 } } },
        { "blocks of 0 samples: no tick, counter unchanged",
          { { 0, 0, 10 }, { 0, 0, 10 } } },
        { "an empty block between blocks of 32 changes nothing",
          { { 32, 3, 8 }, { 0, 3, 8 }, { 32, 6, 6 } } },
        { "blocks of 7 carry the remainder over",
          { { 7, 0, 3 }, { 7, 1, 6 }, { 7, 2, 9 }, { 7, 2, 2 } } },
        { "single samples",
          { { 1, 0, 9 }, { 1, 0, 8 }, { 1, 0, 7 }, { 1, 0, 6 }, { 1, 0, 5 },
            { 1, 0, 4 }, { 1, 0, 3 }, { 1, 0, 2 }, { 1, 0, 1 }, { 1, 1, 10 }, { 1, 1, 9 } } },
        { "the prepared maximum of 512 samples",
          { { 512, 51, 8 }, { 512, 102, 6 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = makeTickWatcher();
        // A fresh processor waits 10 samples for its first tick instead of ticking on sample 0.
        EXPECT_EQ (processor->samplesUntilControlTick, 10u);

        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            SCOPED_TRACE ("block " + std::to_string (i + 1));
            const auto& step = c.steps[i];
            lfotest::runSilentBlock (*processor, step.blockSize);

            // The countdown is checked together with the LFO output, so a tick skipped or doubled
            // shows in one or the other.
            EXPECT_EQ (processor->samplesUntilControlTick, (juce::uint64) step.samplesUntilTick);
            EXPECT_NEAR (processor->lfoValue[tickWatcher], outputAfterTicks (step.ticksSoFar), 1.0e-3);
        }
    }
}

TEST (ControlTicks, MixedBlockSizesKeepOneTickPerTenSamples)
{
    // Whatever the host's block sizes, after T samples floor(T / 10) ticks
    // have run and the next one is due 10 - T mod 10 samples later.
    const int sizes[] = { 1, 7, 13, 0, 512, 3, 10, 9 };
    // One pass through sizes is 555 samples, and 200 blocks repeat it 25 times, so remainders of
    // every kind occur, including a block of 0.
    auto processor = makeTickWatcher();
    long total = 0;

    for (int block = 0; block < 200; ++block)
    {
        const auto n = sizes[block % (int) std::size (sizes)];
        lfotest::runSilentBlock (*processor, n);
        total += n;

        SCOPED_TRACE ("after " + std::to_string (total) + " samples");
        // After 21 samples the remainder is 1, so the next tick is due in 9; at a multiple of 10
        // it is a full 10 away.
        const auto remainder = (int) (total % 10);
        EXPECT_EQ (processor->samplesUntilControlTick, (juce::uint64) (remainder == 0 ? 10 : 10 - remainder));

        const auto ticks = (int) (total / 10);

        // Near 61 ticks the sine reaches its trough, where neighbouring counts differ by about
        // 0.0003, below the 1e-3 tolerance; at 50 they still differ by about 0.007.
        if (ticks <= 50) // the output still tells the count apart
        {
            EXPECT_NEAR (processor->lfoValue[tickWatcher], outputAfterTicks (ticks), 1.0e-3);
        }
    }
}

TEST (ControlTicks, PreparationAndResetLeaveTheTickPhaseAlone)
{
    auto processor = makeTickWatcher();
    lfotest::runSilentBlock (*processor, 32);
    // 32 samples: three ticks, next one 8 samples away.
    ASSERT_EQ (processor->samplesUntilControlTick, 8u);

    processor->reset();
    EXPECT_EQ (processor->samplesUntilControlTick, 8u);

    // A new sample rate and block size do not restart the countdown either.
    test::prepare (*processor, 44100.0, 256);
    EXPECT_EQ (processor->samplesUntilControlTick, 8u);

    lfotest::runSilentBlock (*processor, 8);
    // The 8 samples left over bring the tick, and the counter starts again at 10.
    EXPECT_EQ (processor->samplesUntilControlTick, 10u);
}

//==============================================================================
// Host position.

namespace
{
    struct PositionCase
    {
        const char* name;
        juce::AudioPlayHead::PositionInfo position;
        // Position inside the current beat in 960ths of a beat, negative before zero and INT_MIN
        // where the bar has no beat grid.
        int tickInBeat;
        float bpm;
    };

    // Leaves out the time signature, so the processor's 4/4 default shows.
    juce::AudioPlayHead::PositionInfo withoutTimeSignature (double bpm, double ppq)
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        return info;
    }

    // Leaves out the tempo, so the 120 bpm default shows.
    juce::AudioPlayHead::PositionInfo withoutTempo (int numerator, int denominator, double ppq)
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { numerator, denominator });
        info.setPpqPosition (ppq);
        return info;
    }
}

TEST (HostPosition, GivesThePositionInsideTheBeatIn960ths)
{
    // Two traces: 4/4 at 5.25 quarters is 0.25 of a quarter beat, so 0.25 * 960 = 240; 6/8 at 1.75
    // quarters has eighth-note beats of half a quarter, so 3.5 beats in, and 0.5 * 960 = 480.
    const std::vector<PositionCase> cases {
        { "4/4 at 5.25 quarters: a quarter into the second beat", positionAt (120.0, 4, 4, 5.25), 240, 120.0f },
        { "6/8 at 1.75 quarters: bar of 3 quarters, half an eighth-beat in", positionAt (120.0, 6, 8, 1.75), 480, 120.0f },
        { "7/8 at 3.0 quarters: the bar counts as 3 quarters, so a new bar", positionAt (120.0, 7, 8, 3.0), 0, 120.0f },
        { "4/4 at -0.25 quarters: count-in keeps the sign", positionAt (120.0, 4, 4, -0.25), -240, 120.0f },
        { "2/2 at 3.0 quarters: half-note beats", positionAt (100.0, 2, 2, 3.0), 480, 100.0f },
        { "3/4 at 4.5 quarters", positionAt (96.0, 3, 4, 4.5), 480, 96.0f },
        { "5/4 at 7.125 quarters", positionAt (120.0, 5, 4, 7.125), 120, 120.0f },
        { "1/8: a bar shorter than a quarter has no beat grid", positionAt (120.0, 1, 8, 2.5), INT_MIN, 120.0f },
        { "3/16: likewise", positionAt (120.0, 3, 16, 1.0), INT_MIN, 120.0f },
        { "numerator 0", positionAt (140.0, 0, 4, 5.25), 0, 140.0f },
        { "denominator 0", positionAt (140.0, 4, 0, 5.25), 0, 140.0f },
        { "no time signature counts as 4/4", withoutTimeSignature (90.0, 5.25), 240, 90.0f },
        { "no tempo counts as 120 bpm", withoutTempo (4, 4, 1.5), 480, 120.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = test::makeProcessor (48000.0, 64);
        FixedPlayHead head;
        head.position = c.position;
        processor->setPlayHead (&head);

        lfotest::runSilentBlock (*processor, 64);

        EXPECT_EQ (processor->tickInBeat, c.tickInBeat);
        // Exact comparison works because each expected tempo is a whole number, which a float
        // holds exactly.
        EXPECT_EQ (processor->bpm, c.bpm);
        // The head is declared after the processor, so it is destroyed first at the end of each
        // pass; clearing the pointer keeps the processor from holding a dangling head.
        processor->setPlayHead (nullptr);
    }
}

TEST (HostPosition, WithoutAPositionEveryBlockRunsAt120BpmOnTheBeat)
{
    auto processor = test::makeProcessor (48000.0, 64);
    FixedPlayHead head;

    // Three blocks per phase, so the defaults must hold on every block, not only the first after a
    // change.
    const auto expectDefaults = [&processor] (const char* when)
    {
        SCOPED_TRACE (when);
        for (int block = 0; block < 3; ++block)
        {
            lfotest::runSilentBlock (*processor, 64);
            EXPECT_EQ (processor->bpm, 120.0f);
            EXPECT_EQ (processor->tickInBeat, 0);
        }
    };

    expectDefaults ("no play head from the start");

    head.position = positionAt (90.0, 4, 4, 5.25);
    processor->setPlayHead (&head);
    // A real position first proves the head is read, so the defaults that follow come from a
    // reset, not from values left over.
    lfotest::runSilentBlock (*processor, 64);
    ASSERT_EQ (processor->bpm, 90.0f);
    ASSERT_EQ (processor->tickInBeat, 240);

    // An empty PositionInfo: a head is attached but reports neither tempo nor position.
    head.position = {};
    expectDefaults ("a play head that reports no position");

    head.position = positionAt (90.0, 4, 4, 5.25);
    // The same head is read again once it reports a position.
    lfotest::runSilentBlock (*processor, 64);
    ASSERT_EQ (processor->tickInBeat, 240);

    processor->setPlayHead (nullptr);
    expectDefaults ("the play head removed");
}

//==============================================================================
// Dry/wet proportion. The chain starts with a 5 Hz blocker, so a constant
// input never reaches the output through the effect: once the chain has
// settled, what comes out is the dry signal alone, scaled by the mixer's
// square-root rule, sqrt(1 - w) for a wet proportion w.

namespace
{
    struct WetCase
    {
        const char* name;
        // Whether the envelope level, rather than FX Amount, sets the wet proportion.
        bool followerOn;
        float envelopeLevel;
        float fxAmountPercent;
        // Expected wet proportion w; the settled dry output is then sqrt(1 - w) of the input.
        double wetProportion;
    };

    const std::vector<WetCase> wetCases {
        { "FX Amount 50 gives 0.5", false, 0.0f, 50.0f, 0.5 },
        { "FX Amount 0 gives 0", false, 0.9f, 0.0f, 0.0 },
        { "FX Amount 25 gives 0.25", false, 0.0f, 25.0f, 0.25 },
        { "FX Amount 100 gives 1", false, 0.0f, 100.0f, 1.0 },
        { "the follower's level of 1.7 is limited to 1", true, 1.7f, 50.0f, 1.0 },
        { "a follower level that is not a number counts as 0", true, std::numeric_limits<float>::quiet_NaN(), 50.0f, 0.0 },
        { "with the follower on, its level of 0.5 wins over FX Amount", true, 0.5f, 100.0f, 0.5 },
        { "a negative follower level is limited to 0", true, -0.3f, 100.0f, 0.0 },
    };

    // Output level of a constant input of 0.5, relative to it, after a second.
    std::vector<float> dryLevelsDb (const WetCase& c, test::Layout layout)
    {
        // 100 blocks of 512 samples make 51200 samples, just over a second at 48000 Hz, long
        // enough for the blocker to settle.
        constexpr int blockSize = 512;
        constexpr float input = 0.5f;
        auto processor = test::makeProcessor (48000.0, blockSize, layout);
        test::setParameter (*processor, ParameterIds::fxAmount, c.fxAmountPercent);
        // Written to the member directly, so the case needs neither a follower parameter nor an
        // input that would drive it.
        processor->envelopeFollowerOn = c.followerOn;

        juce::AudioBuffer<float> buffer (lfotest::channelCount (*processor), blockSize);

        for (int block = 0; block < 100; ++block)
        {
            // The metering rewrites the level after every block.
            processor->envelopeLevel = c.envelopeLevel;

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), input, blockSize);

            test::processBlock (*processor, buffer);
        }

        std::vector<float> levels;

        // RMS over the last block, relative to the 0.5 input, in dB.
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            levels.push_back (test::toDb (test::rms (buffer.getReadPointer (ch), blockSize) / input));

        return levels;
    }
}

TEST (WetProportion, FollowsFxAmountOrTheEnvelopeLevel)
{
    // Mono is run too, so the rule holds whatever the channel count.
    for (const auto layout : { test::Layout::stereo, test::Layout::mono })
    {
        for (const auto& c : wetCases)
        {
            SCOPED_TRACE (std::string (c.name) + (layout == test::Layout::mono ? " (mono)" : " (stereo)"));

            for (const auto levelDb : dryLevelsDb (c, layout))
            {
                if (c.wetProportion == 1.0)
                {
                    // A wet proportion of 1 gives a dry gain of 0, so no finite dB value can be
                    // expected, only a floor.
                    EXPECT_LT (levelDb, -100.0f) << "a fully wet mix leaves no dry signal";
                }
                else
                {
                    // 20 * log10(sqrt(1 - w)) is 10 * log10(1 - w): for w = 0.5 that is -3.01 dB,
                    // and for w = 0.25 it is -1.25 dB.
                    EXPECT_NEAR (levelDb, 10.0 * std::log10 (1.0 - c.wetProportion), 0.02);
                }
            }
        }
    }
}

//==============================================================================
// Channel housekeeping.

TEST (MonoTrack, BothOutputsCarryTheProcessedMonoSignal)
{
    // Sizes of 1 and 7 check that the channel copy holds for short and uneven blocks; 512 is the
    // prepared maximum.
    for (const auto blockSize : { 1, 7, 512 })
    {
        SCOPED_TRACE ("blocks of " + std::to_string (blockSize));
        auto monoToStereo = test::makeProcessor (48000.0, 512, test::Layout::monoToStereo);
        auto mono = test::makeProcessor (48000.0, 512, test::Layout::mono);

        for (auto* p : { monoToStereo.get(), mono.get() })
        {
            test::setParameter (*p, ParameterIds::drive, 60.0f);
            test::setParameter (*p, ParameterIds::fxAmount, 100.0f);
        }

        // 0.2 s at 48000 Hz; for blocks of 7 the loop stops at 9597 samples, since a partial last
        // block is skipped.
        const auto total = 9600;
        const auto input = test::sine (440.0, 48000.0, total, 0.5f);
        float largestChange = 0.0f;

        for (int start = 0; start + blockSize <= total; start += blockSize)
        {
            // Each block gets fresh buffers, so nothing from the previous block is left in the
            // second channel.
            juce::AudioBuffer<float> wide (2, blockSize), narrow (1, blockSize);
            wide.copyFrom (0, 0, input.data() + start, blockSize);
            narrow.copyFrom (0, 0, input.data() + start, blockSize);
            // Whatever the host left in the second output channel.
            juce::FloatVectorOperations::fill (wide.getWritePointer (1), 0.3f, blockSize);

            test::processBlock (*monoToStereo, wide);
            test::processBlock (*mono, narrow);

            for (int i = 0; i < blockSize; ++i)
            {
                // Exact equality: the second output must be a copy of the processed first channel,
                // not the 0.3 left in it nor a separately processed signal.
                ASSERT_EQ (wide.getSample (1, i), wide.getSample (0, i)) << "sample " << start + i;
                // The mono-to-stereo layout must process its first channel just as a pure mono
                // layout does.
                ASSERT_EQ (wide.getSample (0, i), narrow.getSample (0, i)) << "sample " << start + i;
                largestChange = std::max (largestChange, std::abs (wide.getSample (0, i) - input[(size_t) (start + i)]));
            }
        }

        // Drive at 60 and a fully wet mix must audibly change the signal, or the equalities above
        // could hold for unprocessed audio.
        EXPECT_GT (largestChange, 0.05f) << "the first channel went through the effect";
    }
}

TEST (MonoTrack, MonoFlagFollowsTheInputChannelCount)
{
    // isMono depends on the input channel count alone, so mono in with stereo out still counts as
    // mono.
    const struct { const char* name; test::Layout layout; int isMono; } cases[] {
        { "stereo in, stereo out", test::Layout::stereo, 0 },
        { "mono in, mono out", test::Layout::mono, 1 },
        { "mono in, stereo out", test::Layout::monoToStereo, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = test::makeProcessor (48000.0, 64, c.layout);
        // Preparation alone must already set the flag.
        EXPECT_EQ (processor->isMono.load(), c.isMono) << "after preparation";

        // A stale value is put right by the next block, even an empty one
        // (which reaches no audio processing that would trip over it).
        processor->isMono = 7;
        lfotest::runSilentBlock (*processor, 0);
        ASSERT_EQ (processor->isMono.load(), c.isMono) << "after a block";

        // A block with audio must leave the flag as the empty block set it.
        lfotest::runSilentBlock (*processor, 64);
        EXPECT_EQ (processor->isMono.load(), c.isMono) << "after a block of audio";
    }
}
