// The six LFOs: how deep they modulate their targets, when they are held at
// the start of their cycle, their tempo-synced rates and restarts, the
// indicators, the rate ramp and the phase-reset requests.

#include "unit/LfoTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using lfotest::FixedPlayHead;
using lfotest::positionAt;
using lfotest::runSilentBlock;
using lfotest::runTicks;
using lfotest::sineAfter;
using lfotest::startLfo;

namespace
{
    constexpr int driveLfo = 1;

    std::unique_ptr<BRNAudioPluginProcessor> makeLfoProcessor (double sampleRate = 48000.0)
    {
        return test::makeProcessor (sampleRate, 512);
    }

    // Index of the first tick (counted from 1) whose output has risen from
    // below 0 to 0 or above, starting the search after the given tick.
    int firstRisingZeroCrossing (const std::vector<float>& outputs, size_t after)
    {
        for (size_t i = std::max<size_t> (after, 1); i < outputs.size(); ++i)
            if (outputs[i - 1] < 0.0f && outputs[i] >= 0.0f)
                return (int) i + 1;

        return -1;
    }
}

//==============================================================================
TEST (LfoDepth, DriveTargetAtTheWaveformsPeakTroughAndZero)
{
    // Drive 50: at amount 1 the target sweeps 0..50 around 25, at amount 0.5
    // it sweeps 12.5..37.5. The square gives exact peaks (1, then -1); the
    // sine's first value is 0.
    const struct { const char* name; float amount; int type; float lfoOutput; float driveTarget; } cases[] {
        { "amount 1 at the peak", 1.0f, LFO::square, 1.0f, 50.0f },
        { "amount 1 at the trough", 1.0f, LFO::square, -1.0f, 0.0f },
        { "amount 1 at zero", 1.0f, LFO::sine, 0.0f, 25.0f },
        { "amount 0.5 at the peak", 0.5f, LFO::square, 1.0f, 37.5f },
        { "amount 0.5 at the trough", 0.5f, LFO::square, -1.0f, 12.5f },
        { "amount 0.5 at zero", 0.5f, LFO::sine, 0.0f, 25.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = makeLfoProcessor();
        test::setParameter (*processor, ParameterIds::drive, 50.0f);
        startLfo (*processor, driveLfo, 20.0f, c.amount, c.type);

        // Ticks until the LFO shows the wanted output (one 20 Hz cycle at most).
        bool found = false;

        for (int tick = 0; tick < 240 && ! found; ++tick)
        {
            runTicks (*processor, driveLfo, 1);
            found = std::abs (processor->lfoValue[driveLfo] - c.lfoOutput) < 1.0e-6f;
        }

        ASSERT_TRUE (found);
        EXPECT_NEAR (processor->distortion.drive.getTargetValue(), c.driveTarget, 1.0e-4f);
    }
}

TEST (LfoDepth, ModulationSweepsAroundHalfTheParameter)
{
    const struct { float amount; float lowest; float highest; } cases[] {
        { 1.0f, 0.0f, 50.0f },
        { 0.5f, 12.5f, 37.5f },
        { 0.1f, 22.5f, 27.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("amount " + std::to_string (c.amount));
        auto processor = makeLfoProcessor();
        test::setParameter (*processor, ParameterIds::drive, 50.0f);
        startLfo (*processor, driveLfo, 20.0f, c.amount, LFO::sine);

        float lowest = 1.0e9f, highest = -1.0e9f;

        for (int tick = 0; tick < 480; ++tick) // two cycles
        {
            runTicks (*processor, driveLfo, 1);
            const auto target = processor->distortion.drive.getTargetValue();
            lowest = std::min (lowest, target);
            highest = std::max (highest, target);
        }

        EXPECT_NEAR (lowest, c.lowest, 0.02f);
        EXPECT_NEAR (highest, c.highest, 0.02f);
        EXPECT_GE (lowest, c.lowest - 1.0e-4f);
        EXPECT_LE (highest, c.highest + 1.0e-4f);
    }
}

TEST (LfoDepth, CutoffLfosModulateTheCutoffAtTheOversampledRate)
{
    // LFO 0 and 4 at their square's peak, amount 1: the cutoff target is the
    // parameter itself, divided by the oversampling factor (x4 here).
    auto processor = makeLfoProcessor();
    test::setParameter (*processor, ParameterIds::oversampling, 2.0f);
    runSilentBlock (*processor, 10);
    test::setParameter (*processor, ParameterIds::hpCutoff, 1000.0f);
    test::setParameter (*processor, ParameterIds::lpCutoff, 8000.0f);

    for (const auto k : { 0, 4 })
    {
        test::setParameter (*processor, ParameterIds::lfoSwitch (k), 0.0f);
        lfotest::setLfo (*processor, k, 20.0f, 1.0f, LFO::square);
    }

    runSilentBlock (*processor, 10);

    for (const auto k : { 0, 4 })
        test::setParameter (*processor, ParameterIds::lfoSwitch (k), 1.0f);

    runTicks (*processor, 0, 1);
    ASSERT_EQ (processor->lfoValue[0], 1.0f);
    ASSERT_EQ (processor->lfoValue[4], 1.0f);
    EXPECT_EQ (processor->highPass.cutoffRamp.getTargetValue(), 250.0f);
    EXPECT_EQ (processor->lowPass.cutoffRamp.getTargetValue(), 2000.0f);

    // The sine's first value is 0: half the cutoff.
    for (const auto k : { 0, 4 })
        test::setParameter (*processor, ParameterIds::lfoType (k), (float) LFO::sine);

    processor->resetLfo (0);
    processor->resetLfo (4);
    runTicks (*processor, 0, 1);
    EXPECT_NEAR (processor->highPass.cutoffRamp.getTargetValue(), 125.0f, 1.0e-3f);
    EXPECT_NEAR (processor->lowPass.cutoffRamp.getTargetValue(), 1000.0f, 1.0e-2f);
}

//==============================================================================
TEST (LfoSwitch, OffOrZeroAmountHoldsTheLfoAtItsStart)
{
    const struct { const char* name; float switchValue; float amount; } cases[] {
        { "switch 0.5 counts as off", 0.5f, 1.0f },
        { "switch 0.999 counts as off", 0.999f, 1.0f },
        { "switch off", 0.0f, 1.0f },
        { "amount 0", 1.0f, 0.0f },
    };

    for (const auto type : { LFO::sine, LFO::square })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.name) + (type == LFO::sine ? ", sine" : ", square"));
            auto processor = makeLfoProcessor();
            test::setParameter (*processor, ParameterIds::drive, 50.0f);
            lfotest::setLfo (*processor, driveLfo, 20.0f, c.amount, type);
            test::setParameter (*processor, ParameterIds::lfoSwitch (driveLfo), c.switchValue);

            // The waveform's value at the start of the cycle: 0 or 1.
            const auto atStart = type == LFO::sine ? 0.0f : 1.0f;

            for (int tick = 0; tick < 100; ++tick)
            {
                processor->lfoTick[driveLfo] = 1; // as if it had been on
                runTicks (*processor, driveLfo, 1);

                ASSERT_NEAR (processor->lfoValue[driveLfo], atStart, 1.0e-6f) << "tick " << tick;
                ASSERT_EQ (processor->lfoTick[driveLfo].load(), 0) << "tick " << tick;
                ASSERT_EQ (processor->distortion.drive.getTargetValue(), 50.0f) << "tick " << tick;
            }
        }
}

TEST (LfoSwitch, WaveformTypeUsesItsWholeNumberPart)
{
    const struct { float type; int waveform; float firstOutput; } cases[] {
        { 0.0f, LFO::sine, 0.0f },
        { 0.9f, LFO::sine, 0.0f },
        { 1.0f, LFO::square, 1.0f },
        { 1.99f, LFO::square, 1.0f },
        { 2.0f, LFO::sawLike, (float) std::tanh (-lfotest::pi) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("type parameter " + std::to_string (c.type));
        auto processor = makeLfoProcessor();
        startLfo (*processor, driveLfo, 5.0f, 1.0f, 0);
        test::setParameter (*processor, ParameterIds::lfoType (driveLfo), c.type);
        runTicks (*processor, driveLfo, 1);

        EXPECT_EQ (processor->lfoType[driveLfo].load(), c.waveform);
        EXPECT_EQ (processor->lfos[driveLfo].getWaveform(), c.waveform);
        EXPECT_NEAR (processor->lfoValue[driveLfo], c.firstOutput, 1.0e-4f);
    }
}

//==============================================================================
TEST (LfoSync, RateFollowsTheHostTempo)
{
    const struct { const char* name; int division; double bpm; float hz; } cases[] {
        { "1/2 at 90 bpm", 0, 90.0, 0.75f },
        { "1/4 at 120 bpm", 1, 120.0, 2.0f },
        { "1/8 at 120 bpm", 2, 120.0, 4.0f },
        { "1/16 at 150 bpm", 3, 150.0, 10.0f },
        { "1/32 at 120 bpm", 4, 120.0, 16.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = makeLfoProcessor();
        FixedPlayHead head;
        head.position = positionAt (c.bpm, 4, 4, 0.5);
        processor->setPlayHead (&head);

        test::setParameter (*processor, ParameterIds::lfoSync (2), 1.0f);
        test::setParameter (*processor, ParameterIds::lfoSub (2), (float) c.division);
        test::setParameter (*processor, ParameterIds::lfoRate (2), 7.0f); // not used while synced

        // A playing host puts the LFO on its grid at once, at its own tempo.
        runSilentBlock (*processor, 512);
        EXPECT_FLOAT_EQ (processor->lfos[2].getFrequency(), c.hz);

        // Stopped, the LFO runs free at the tempo of the previous block.
        head.position->setIsPlaying (false);
        runSilentBlock (*processor, 512);
        runSilentBlock (*processor, 512);
        processor->lfos[2].reset();
        EXPECT_FLOAT_EQ (processor->lfos[2].getFrequency(), c.hz);

        test::setParameter (*processor, ParameterIds::lfoSync (2), 0.5f); // not exactly 1: free
        runSilentBlock (*processor, 512);
        processor->lfos[2].reset();
        EXPECT_FLOAT_EQ (processor->lfos[2].getFrequency(), 7.0f);
        processor->setPlayHead (nullptr);
    }
}

TEST (LfoSync, MeasuredCycleMatchesTheNoteValueWhileTheHostStands)
{
    // A stopped host (or none) gives no position to follow: the LFO runs free
    // at the synced rate, one cycle in ticksPerSecond / frequency ticks.
    const struct { const char* name; int division; double bpm; double sampleRate; int ticksPerCycle; } cases[] {
        { "1/4 at 120 bpm", 1, 120.0, 48000.0, 2400 },
        { "1/32 at 120 bpm", 4, 120.0, 48000.0, 300 },
        { "1/2 at 90 bpm", 0, 90.0, 48000.0, 6400 },
        { "1/4 at 120 bpm, 44.1 kHz", 1, 120.0, 44100.0, 2205 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = makeLfoProcessor (c.sampleRate);
        FixedPlayHead head;
        head.position = positionAt (c.bpm, 4, 4, 0.0);
        head.position->setIsPlaying (false);
        processor->setPlayHead (&head);

        test::setParameter (*processor, ParameterIds::lfoSync (driveLfo), 1.0f);
        test::setParameter (*processor, ParameterIds::lfoSub (driveLfo), (float) c.division);
        test::setParameter (*processor, ParameterIds::lfoSwitch (driveLfo), 1.0f);
        lfotest::setLfo (*processor, driveLfo, 0.0f, 1.0f, LFO::sine);

        const auto outputs = runTicks (*processor, driveLfo, 1000 + 2 * c.ticksPerCycle + 10);
        const auto first = firstRisingZeroCrossing (outputs, 1000);
        const auto second = firstRisingZeroCrossing (outputs, (size_t) first);
        ASSERT_GT (first, 0);
        ASSERT_GT (second, 0);
        EXPECT_NEAR (second - first, c.ticksPerCycle, 1);
        processor->setPlayHead (nullptr);
    }
}

TEST (LfoSync, RunsThroughItsWholeCycleWithoutAHostPosition)
{
    // 44.1 kHz, blocks of 512, 1/4 at 120 bpm and no play head at all.
    auto processor = test::makeProcessor (44100.0, 512);
    test::setParameter (*processor, ParameterIds::lfoSync (driveLfo), 1.0f);
    test::setParameter (*processor, ParameterIds::lfoSub (driveLfo), 1.0f);
    test::setParameter (*processor, ParameterIds::lfoSwitch (driveLfo), 1.0f);
    lfotest::setLfo (*processor, driveLfo, 0.0f, 1.0f, LFO::sine);

    float highest = -1.0f, lowest = 1.0f;

    for (int block = 0; block < 200; ++block)
    {
        runSilentBlock (*processor, 512);
        highest = std::max (highest, processor->lfoValue[driveLfo]);
        lowest = std::min (lowest, processor->lfoValue[driveLfo]);
    }

    EXPECT_GT (highest, 0.99f);
    EXPECT_LT (lowest, -0.99f);
}

namespace
{
    // A transport that plays on from a start position, advanced by the test
    // after every block.
    struct RollingPlayHead final : public juce::AudioPlayHead
    {
        double bpm = 120.0, sampleRate = 48000.0, startPpq = 0.0;
        juce::int64 sample = 0;

        double ppqAt (juce::int64 s) const { return startPpq + (double) s * bpm / 60.0 / sampleRate; }

        juce::Optional<PositionInfo> getPosition() const override
        {
            auto info = positionAt (bpm, 4, 4, ppqAt (sample));
            info.setTimeInSamples (sample);
            return info;
        }
    };
}

TEST (LfoSync, PhaseFollowsTheSongPositionWhateverTheBlockSizeAndStart)
{
    // At 48 kHz and 120 bpm: "1/2" is a cycle every two beats, "1/4" one per
    // beat, "1/16" four per beat. After every block the LFO's last output
    // must be the sine of the position of the block's last tick in the LFO's
    // own cycle (it starts at 0 and falls first), within 2% of a cycle.
    const struct { const char* name; int division; double cyclesPerBeat; } notes[] {
        { "1/2", 0, 0.5 }, { "1/4", 1, 1.0 }, { "1/16", 3, 4.0 },
    };

    for (const auto& note : notes)
        for (const auto blockSize : { 64, 480, 512, 1000 })
            for (const auto start : { 0.0, 0.5 })
            {
                SCOPED_TRACE (testing::Message() << note.name << ", blocks of " << blockSize << ", start at beat " << start);
                auto processor = makeLfoProcessor();
                RollingPlayHead head;
                head.startPpq = start;
                processor->setPlayHead (&head);

                test::setParameter (*processor, ParameterIds::lfoSync (driveLfo), 1.0f);
                test::setParameter (*processor, ParameterIds::lfoSub (driveLfo), (float) note.division);
                test::setParameter (*processor, ParameterIds::lfoSwitch (driveLfo), 1.0f);
                lfotest::setLfo (*processor, driveLfo, 0.0f, 1.0f, LFO::sine);

                float highest = -1.0f, lowest = 1.0f, largestError = 0.0f;
                float expectedHighest = -1.0f, expectedLowest = 1.0f;

                while (head.sample < 4 * 48000)
                {
                    runSilentBlock (*processor, blockSize);
                    head.sample += blockSize;

                    const auto lastTick = head.sample - (lfotest::samplesPerTick - (juce::int64) processor->samplesUntilControlTick);
                    const auto cycles = head.ppqAt (lastTick) * note.cyclesPerBeat;
                    const auto expected = (float) sineAfter (cycles - std::floor (cycles));
                    const auto value = processor->lfoValue[driveLfo];

                    largestError = std::max (largestError, std::abs (value - expected));
                    highest = std::max (highest, value);
                    lowest = std::min (lowest, value);
                    expectedHighest = std::max (expectedHighest, expected);
                    expectedLowest = std::min (expectedLowest, expected);
                }

                // A sine moves at most 2 pi per cycle: 2% of a cycle is 0.126.
                EXPECT_LT (largestError, (float) (2.0 * lfotest::pi * 0.02));
                // Blocks of 1000 sample a 1/16 cycle at six points only.
                EXPECT_GT (expectedHighest, 0.85f);
                EXPECT_NEAR (highest, expectedHighest, 0.01f) << "the whole cycle is heard";
                EXPECT_NEAR (lowest, expectedLowest, 0.01f) << "the whole cycle is heard";
                processor->setPlayHead (nullptr);
            }
}

//==============================================================================
TEST (LfoIndicator, SineTurnsOnAboveHalfAndOffOnlyBelowMinusHalf)
{
    auto processor = makeLfoProcessor();
    startLfo (*processor, driveLfo, 20.0f, 1.0f, LFO::sine);

    int onWhileBetween = 0, offWhileBetween = 0;

    for (int tick = 0; tick < 600; ++tick)
    {
        // The block's indicator comes from the previous block's last output.
        const auto previousOutput = processor->lfoValue[driveLfo];
        const auto previousIndicator = processor->lfoTick[driveLfo].load();
        runTicks (*processor, driveLfo, 1);
        const auto indicator = processor->lfoTick[driveLfo].load();

        SCOPED_TRACE ("tick " + std::to_string (tick) + ", output " + std::to_string (previousOutput));

        if (previousOutput > 0.5f)
        {
            ASSERT_EQ (indicator, 1);
        }
        else if (previousOutput < -0.5f)
        {
            ASSERT_EQ (indicator, 0);
        }
        else
        {
            ASSERT_EQ (indicator, previousIndicator);
            (indicator == 1 ? onWhileBetween : offWhileBetween)++;
        }
    }

    EXPECT_GT (onWhileBetween, 50) << "on from 0.5 down to -0.5";
    EXPECT_GT (offWhileBetween, 50) << "off from -0.5 up to 0.5";
}

TEST (LfoIndicator, SquareIsOnExactlyWhileTheOutputIsOne)
{
    auto processor = makeLfoProcessor();
    startLfo (*processor, driveLfo, 20.0f, 1.0f, LFO::square);

    int high = 0, inTransition = 0;
    constexpr int ticks = 960; // four cycles

    for (int tick = 0; tick < ticks; ++tick)
    {
        const auto previousOutput = processor->lfoValue[driveLfo];
        runTicks (*processor, driveLfo, 1);
        ASSERT_EQ (processor->lfoTick[driveLfo].load(), previousOutput == 1.0f ? 1 : 0)
            << "tick " << tick << ", output " << previousOutput;

        const auto output = processor->lfoValue[driveLfo];
        high += output == 1.0f ? 1 : 0;
        inTransition += (output > -1.0f && output < 1.0f) ? 1 : 0;
    }

    // 1 at the table's first 74 of 128 points: exactly 1 for 73/127 of the cycle.
    EXPECT_NEAR ((double) high / ticks, 73.0 / 127.0, 0.01);
    EXPECT_GE (inTransition, 1) << "between 1 and -1 the indicator is off";
}

TEST (LfoIndicator, SwitchedOffSquareShowsOnOnlyInBlocksWithoutATick)
{
    // Held at its start, the square outputs 1: each block's update turns the
    // indicator on and the block's tick turns it off again.
    for (const auto blockSize : { 5, 10 })
    {
        SCOPED_TRACE ("blocks of " + std::to_string (blockSize));
        auto processor = makeLfoProcessor();
        lfotest::setLfo (*processor, driveLfo, 20.0f, 1.0f, LFO::square);
        runSilentBlock (*processor, 10);
        ASSERT_EQ (processor->lfoValue[driveLfo], 1.0f);

        for (int block = 0; block < 20; ++block)
        {
            runSilentBlock (*processor, blockSize);
            const auto tickedInBlock = processor->samplesUntilControlTick == 10u;
            EXPECT_EQ (processor->lfoTick[driveLfo].load(), tickedInBlock ? 0 : 1) << "block " << block;
        }
    }
}

//==============================================================================
namespace
{
    // Outputs of a sine LFO whose rate ramps linearly from one frequency to
    // another over the given number of ticks, starting at its cycle's start:
    // tick j outputs the position reached after the rate values of ticks
    // 1..j-1 (the ramp's values are f0 + (f1 - f0) * i / steps).
    std::vector<double> rampedSine (double f0, double f1, int steps, double ticksPerSecond, int numTicks)
    {
        std::vector<double> outputs;
        double cycles = 0.0;

        for (int j = 1; j <= numTicks; ++j)
        {
            outputs.push_back (sineAfter (cycles));
            const auto f = j < steps ? f0 + (f1 - f0) * j / steps : f1;
            cycles += f / ticksPerSecond;
        }

        return outputs;
    }
}

TEST (LfoRate, FreeRateRampsOverFiftyMilliseconds)
{
    for (const auto sampleRate : { 48000.0, 44100.0 })
    {
        SCOPED_TRACE ("sample rate " + std::to_string (sampleRate));
        const auto ticksPerSecond = sampleRate / 10.0;
        const auto rampTicks = (int) std::floor (0.05 * ticksPerSecond); // 240 or 220

        auto processor = makeLfoProcessor (sampleRate);
        startLfo (*processor, driveLfo, 1.0f, 1.0f, LFO::sine);
        test::setParameter (*processor, ParameterIds::lfoRate (driveLfo), 10.0f);

        const auto outputs = runTicks (*processor, driveLfo, 700);
        const auto expected = rampedSine (1.0, 10.0, rampTicks, ticksPerSecond, 700);

        for (size_t j = 0; j < outputs.size(); ++j)
            ASSERT_NEAR (outputs[j], expected[j], 2.0e-3) << "tick " << j + 1;

        EXPECT_FLOAT_EQ (processor->lfos[driveLfo].getFrequency(), 10.0f);
    }
}

TEST (LfoRate, RampFromOneToTenHertzFirstCrossesZeroAtTick349)
{
    // Worked by hand at 48 kHz (4800 ticks per second, a 240-tick ramp):
    // the ramp covers (240 * 1 + 9 * 241 / 2) / 4800 = 0.2759 cycles, the
    // rest of the first half-cycle takes 0.2241 * 480 = 107.5 ticks at 10 Hz,
    // so the output first turns positive at tick 1 + 240 + 108 = 349.
    auto processor = makeLfoProcessor();
    startLfo (*processor, driveLfo, 1.0f, 1.0f, LFO::sine);
    test::setParameter (*processor, ParameterIds::lfoRate (driveLfo), 10.0f);

    const auto outputs = runTicks (*processor, driveLfo, 400);
    EXPECT_EQ (firstRisingZeroCrossing (outputs, 1), 349);
}

TEST (LfoRate, ResetCompletesTheRampAtOnce)
{
    auto processor = makeLfoProcessor();
    startLfo (*processor, driveLfo, 1.0f, 1.0f, LFO::sine);
    test::setParameter (*processor, ParameterIds::lfoRate (driveLfo), 10.0f);
    runTicks (*processor, driveLfo, 100); // the ramp is under way

    processor->resetLfo (driveLfo);
    const auto outputs = runTicks (*processor, driveLfo, 500);

    // From its restart the LFO runs at 10 Hz: 480 ticks per cycle.
    for (size_t j = 0; j < outputs.size(); ++j)
        ASSERT_NEAR (outputs[j], sineAfter ((double) j / 480.0), 2.0e-3) << "tick " << j + 1;
}

//==============================================================================
TEST (LfoReset, RequestsWaitForTheNextBlockAndCollapse)
{
    auto processor = makeLfoProcessor();

    for (const auto k : { 1, 2 })
        startLfo (*processor, k, 20.0f, 1.0f, LFO::sine);

    runTicks (*processor, 2, 30);
    ASSERT_LT (processor->lfoValue[2], -0.3f);

    processor->resetLfo (7);
    processor->resetLfo (-1);
    processor->resetLfo (6);
    EXPECT_EQ (processor->pendingLfoResets.load(), 0u) << "indices outside 0..5 are ignored";

    processor->resetLfo (2);
    processor->resetLfo (2);
    EXPECT_EQ (processor->pendingLfoResets.load(), 1u << 2) << "two requests, one reset";

    // A bypassed block carries nothing out.
    juce::AudioBuffer<float> buffer (2, 10);
    buffer.clear();
    juce::MidiBuffer midi;
    processor->processBlockBypassed (buffer, midi);
    EXPECT_EQ (processor->pendingLfoResets.load(), 1u << 2);

    const auto lfo1Before = processor->lfoValue[1];
    runTicks (*processor, 2, 1);
    EXPECT_EQ (processor->pendingLfoResets.load(), 0u);

    // Reset at the start of the block, so its tick is the cycle's first.
    EXPECT_NEAR (processor->lfoValue[2], 0.0f, 1.0e-6f);
    EXPECT_LT (processor->lfoValue[1], lfo1Before) << "the other LFOs run on";

    const auto after = runTicks (*processor, 2, 3);
    for (size_t j = 0; j < after.size(); ++j)
        EXPECT_NEAR (after[j], sineAfter ((j + 1) / 240.0), 1.0e-3);
}
