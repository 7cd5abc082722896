// The oversampling factor through the loaded module: sixteen times
// oversampling must not take the bass away.

#include "HostRunner.h"

using namespace integration;

namespace
{
    class OversamplingTone : public HostTest
    {
    protected:
        // Level in dB of a quiet sine through the module, fully wet at the
        // default settings, over the second second of a two-second render.
        float lowSineLevelDb (double frequency, int factorExponent)
        {
            const auto out = path ("out.wav");
            const auto run = runZorv ({ "--generate", "sine:" + juce::String (frequency) + ":2:0.1", "--output", out,
                                        "--set", "mix_parameter=100",
                                        "--set", "oversampling_parameter=" + juce::String (factorExponent) });
            EXPECT_EQ (run.exitCode, 0) << run.err.joinIntoString ("\n");

            const auto wav = readWav (juce::File (out));
            return rmsDb (wav.samples, 0, juce::roundToInt (wav.sampleRate));
        }
    };
}

TEST_F (OversamplingTone, LowSinesKeepTheirLevelAtSixteenTimesOversampling)
{
    const auto inputDb = juce::Decibels::gainToDecibels (0.1f / std::sqrt (2.0f));

    for (const auto frequency : { 20.0, 40.0, 80.0 })
    {
        SCOPED_TRACE (testing::Message() << frequency << " Hz");
        const auto atOne = lowSineLevelDb (frequency, 0);
        const auto atSixteen = lowSineLevelDb (frequency, 4);

        EXPECT_NEAR (atOne, inputDb, 0.1f) << "x1 passes the bass";
        EXPECT_NEAR (atSixteen, atOne, 0.1f);
    }
}
