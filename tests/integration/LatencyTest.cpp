// Latency as the host is told it, and the dry path that has to match it: with
// FX Amount at 0 the plug-in must pass its input through, delayed by exactly
// the reported number of samples, at every oversampling factor.

#include "HostRunner.h"

using namespace integration;

namespace
{
    constexpr double rate = 48000.0;

    // Output sample n equals input sample n - delay over [from, to), exactly:
    // the dry path is a pure delay, and the mix gains are settled at 1 and 0.
    void expectDelayedCopy (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out,
                            int delay, int from, int to)
    {
        ASSERT_EQ (in.getNumChannels(), out.getNumChannels());
        ASSERT_LE (to, out.getNumSamples());

        for (int ch = 0; ch < out.getNumChannels(); ++ch)
            for (int n = from; n < to; ++n)
                ASSERT_EQ (out.getSample (ch, n), in.getSample (ch, n - delay))
                    << "channel " << ch << ", sample " << n << ", expected a delay of " << delay;
    }

    class LatencyPerFactor : public HostTest, public ::testing::WithParamInterface<int> {};
}

TEST (OversamplerLatency, GrowsWithTheFactorAndStartsAtZero)
{
    // Guards the cases below against a framework whose latencies all truncate to 0.
    EXPECT_EQ (oversamplerLatency (0), 0);

    for (int k = 1; k <= 4; ++k)
        EXPECT_GT (oversamplerLatency (k), 0) << "factor exponent " << k;
}

TEST_P (LatencyPerFactor, HostIsToldTheOversamplersWholeSampleLatency)
{
    const auto k = GetParam();
    const auto run = runZorv ({ "--set", "oversampling_parameter=" + juce::String (k), "--latency" });
    ASSERT_EQ (run.exitCode, 0) << run.err.joinIntoString ("\n");
    EXPECT_EQ (parseLatency (run.out), oversamplerLatency (k));
}

TEST_P (LatencyPerFactor, WithNoFxTheOutputIsTheInputDelayedByTheReportedLatency)
{
    const auto k = GetParam();
    const auto in = sine (997.0, rate, (int) (0.6 * rate), 2, 0.5f);
    writeWav (file ("in.wav"), in, rate);

    const auto run = runZorv ({ "--input", path ("in.wav"), "--output", path ("out.wav"), "--latency",
                                "--set", "mix_parameter=0", "--set", "oversampling_parameter=" + juce::String (k) });
    ASSERT_EQ (run.exitCode, 0) << run.err.joinIntoString ("\n");

    const auto latency = parseLatency (run.out);
    ASSERT_TRUE (latency.has_value());
    EXPECT_EQ (*latency, oversamplerLatency (k));

    // After 0.3 s the 0.05 s mixer ramp and the 0.25 s gain ramps are over.
    expectDelayedCopy (in, readWav (file ("out.wav")).samples, *latency, (int) (0.3 * rate), in.getNumSamples());
}

INSTANTIATE_TEST_SUITE_P (Factors, LatencyPerFactor, ::testing::Range (0, 5));

class LatencyAutomation : public HostTest {};

TEST_F (LatencyAutomation, ChangingTheFactorDuringPlaybackRealignsTheDryPath)
{
    // 0.4 s at x1, 0.4 s at x16, 0.4 s at x4, the changes arriving mid-block.
    const auto segment = (int) (0.4 * rate);
    const auto in = sine (311.0, rate, 3 * segment, 2, 0.5f);
    writeWav (file ("in.wav"), in, rate);

    const auto run = runZorv ({ "--input", path ("in.wav"), "--output", path ("out.wav"), "--latency",
                                "--set", "mix_parameter=0",
                                "--at", juce::String (segment), "oversampling_parameter=4",
                                "--at", juce::String (2 * segment), "oversampling_parameter=2" });
    ASSERT_EQ (run.exitCode, 0) << run.err.joinIntoString ("\n");
    EXPECT_EQ (parseLatency (run.out), oversamplerLatency (2));

    const auto out = readWav (file ("out.wav")).samples;
    const auto x16 = oversamplerLatency (4), x4 = oversamplerLatency (2);

    // The mix stays fully dry throughout, so once the first 0.3 s of ramps are
    // over the dry path is exact at every moment: nothing of a change is heard
    // before its sample, and the new delay holds from the first sample the
    // re-aligned path can deliver.
    expectDelayedCopy (in, out, 0, (int) (0.3 * rate), segment);
    expectDelayedCopy (in, out, x16, segment + x16, 2 * segment);
    expectDelayedCopy (in, out, x4, 2 * segment + x4, 3 * segment);
}

class Bypass : public HostTest {};

TEST_F (Bypass, FactorChosenWhileBypassedIsNotAppliedSoTheLatencyStays)
{
    const auto run = runZorv ({ "--set", "Bypass=On", "--set", "oversampling_parameter=4", "--latency" });
    ASSERT_EQ (run.exitCode, 0) << run.err.joinIntoString ("\n");
    EXPECT_EQ (parseLatency (run.out), 0);
}

class BypassPerFactor : public HostTest, public ::testing::WithParamInterface<int> {};

TEST_P (BypassPerFactor, BypassedAudioIsTheInputDelayedByTheReportedLatency)
{
    const auto k = GetParam();
    const auto in = sine (997.0, rate, (int) (0.5 * rate), 2, 0.5f);
    writeWav (file ("in.wav"), in, rate);

    // The factor reaches the engine in the first block, the bypass after it.
    const auto run = runZorv ({ "--input", path ("in.wav"), "--output", path ("out.wav"), "--latency",
                                "--set", "oversampling_parameter=" + juce::String (k), "--at", "512", "Bypass=On" });
    ASSERT_EQ (run.exitCode, 0) << run.err.joinIntoString ("\n");

    // The host goes on compensating the latency it was told, so the bypassed
    // track must stay just as late, or it would shift against its neighbours.
    const auto latency = oversamplerLatency (k);
    EXPECT_EQ (parseLatency (run.out), latency);
    expectDelayedCopy (in, readWav (file ("out.wav")).samples, latency, 512 + latency, in.getNumSamples());
}

TEST_P (BypassPerFactor, TogglingTheBypassNeitherDropsNorRepeatsSamples)
{
    // Fully dry, the processed path is the same pure delay; on and off twice,
    // at block edges and in the middle of blocks of 512.
    const auto k = GetParam();
    const auto in = sine (311.0, rate, (int) (1.2 * rate), 2, 0.5f);
    writeWav (file ("in.wav"), in, rate);

    const auto run = runZorv ({ "--input", path ("in.wav"), "--output", path ("out.wav"), "--latency",
                                "--set", "mix_parameter=0", "--set", "oversampling_parameter=" + juce::String (k),
                                "--at", "19200", "Bypass=On", "--at", "28000", "Bypass=Off",
                                "--at", "38400", "Bypass=On", "--at", "45123", "Bypass=Off" });
    ASSERT_EQ (run.exitCode, 0) << run.err.joinIntoString ("\n");

    const auto latency = oversamplerLatency (k);
    EXPECT_EQ (parseLatency (run.out), latency);

    // After 0.3 s the mixer's and the output volume's ramps are over.
    expectDelayedCopy (in, readWav (file ("out.wav")).samples, latency, (int) (0.3 * rate), in.getNumSamples());
}

INSTANTIATE_TEST_SUITE_P (Factors, BypassPerFactor, ::testing::Range (0, 5));
