// The host's play head reaches the plug-in: a tempo-synced LFO on FX Amount
// swings the output between the dry sine and the (quieter) wet signal at a
// rate set by the tempo.

#include "HostRunner.h"

using namespace integration;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int window = 240;   // 5 ms of envelope resolution

    // Level of each 5 ms window of channel 0, in dB.
    std::vector<float> envelopeDb (const juce::AudioBuffer<float>& samples)
    {
        std::vector<float> levels;

        for (int start = 0; start + window <= samples.getNumSamples(); start += window)
            levels.push_back (juce::Decibels::gainToDecibels (samples.getRMSLevel (0, start, window), -200.0f));

        return levels;
    }

    // Mean time between the starts of successive dips below the threshold,
    // ignoring the fade-in at the start.
    double dipPeriodSeconds (const std::vector<float>& levels, float thresholdDb, int firstWindow)
    {
        std::vector<int> dipStarts;

        for (size_t i = (size_t) firstWindow; i < levels.size(); ++i)
            if (levels[i] < thresholdDb && levels[i - 1] >= thresholdDb)
                dipStarts.push_back ((int) i);

        if (dipStarts.size() < 2)
            return 0.0;

        const auto span = dipStarts.back() - dipStarts.front();
        return span * window / rate / (double) (dipStarts.size() - 1);
    }

    struct TempoCase
    {
        double bpm;
        int noteValue;          // lfo5_sub: 0 = 1/2, 1 = 1/4, 2 = 1/8
        double expectedPeriod;  // seconds
    };

    class SyncedLfo : public HostTest, public ::testing::WithParamInterface<TempoCase> {};

    // The dry sine sits at -9 dB, the wet signal with the low-pass closed far
    // below it; -15 dB lies between the two.
    double fxAmountLfoPeriod (const juce::AudioBuffer<float>& output)
    {
        return dipPeriodSeconds (envelopeDb (output), -15.0f, (int) (0.3 * rate / window));
    }

    class FreeLfo : public HostTest {};
}

// Without sync the LFO keeps its own rate whatever the host's tempo.
TEST_F (FreeLfo, RunsAtItsOwnRateWhateverTheTempo)
{
    for (const auto bpm : { 120.0, 75.0 })
    {
        SCOPED_TRACE (juce::String (bpm) + " bpm");
        const auto run = runZorv ({ "--generate", "sine:1000:4:0.5", "--output", path ("out.wav"),
                                    "--tempo", juce::String (bpm), "--time-signature", "4/4", "--start-ppq", "0",
                                    "--set", "mix_parameter=100", "--set", "filter_cutoff_parameter=0",
                                    "--set", "lfo5_switch=1", "--set", "lfo5_sync=0", "--set", "lfo5_amount=1",
                                    "--set", "lfo5=1" });
        ASSERT_EQ (run.exitCode, 0) << run.err.joinIntoString ("\n");
        EXPECT_NEAR (fxAmountLfoPeriod (readWav (file ("out.wav")).samples), 1.0, 0.02);
    }
}

TEST_P (SyncedLfo, RunsAtTheRateThePlayHeadsTempoGives)
{
    const auto& c = GetParam();

    const auto run = runZorv ({ "--generate", "sine:1000:4:0.5", "--output", path ("out.wav"),
                                "--tempo", juce::String (c.bpm), "--time-signature", "4/4", "--start-ppq", "0",
                                "--set", "mix_parameter=100", "--set", "filter_cutoff_parameter=0",
                                "--set", "lfo5_switch=1", "--set", "lfo5_sync=1", "--set", "lfo5_amount=1",
                                "--set", "lfo5_sub=" + juce::String (c.noteValue) });
    ASSERT_EQ (run.exitCode, 0) << run.err.joinIntoString ("\n");

    const auto period = fxAmountLfoPeriod (readWav (file ("out.wav")).samples);
    EXPECT_NEAR (period, c.expectedPeriod, 0.02 * c.expectedPeriod);
}

INSTANTIATE_TEST_SUITE_P (Tempi, SyncedLfo,
                          ::testing::Values (TempoCase { 120.0, 0, 1.0 },        // 1/2 at 120 bpm: 1 Hz
                                             TempoCase { 240.0, 0, 0.5 },        // twice the tempo, twice the rate
                                             TempoCase { 90.0,  0, 1.0 / 0.75 }, // 0.75 Hz
                                             TempoCase { 120.0, 1, 0.5 }));      // 1/4 at 120 bpm: 2 Hz
