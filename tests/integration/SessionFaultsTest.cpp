// What a new user hears through the loaded module at the edges of a session:
// a host's automation that sends a value which is not a number, and the
// first quarter second of a project that starts at any oversampling factor.

#include "HostRunner.h"

#include <cmath>

using namespace integration;

namespace
{
    float peakOf (const juce::AudioBuffer<float>& samples, int channel, double rate, double fromMs, double toMs)
    {
        const auto from = juce::roundToInt (fromMs * rate / 1000.0);
        const auto to = juce::jmin (samples.getNumSamples(), juce::roundToInt (toMs * rate / 1000.0));
        return samples.getMagnitude (channel, from, to - from);
    }

    //==============================================================================
    // One parameter of each kind the host sees, with a valid value to come back to.
    struct BrokenCase
    {
        const char* parameter;
        const char* valid;
    };

    std::ostream& operator<< (std::ostream& out, const BrokenCase& c) { return out << c.parameter; }

    class BrokenParameter : public HostTest, public ::testing::WithParamInterface<BrokenCase> {};
}

TEST_P (BrokenParameter, ValueThatIsNotANumberChangesNothingAndAValidOneTakesOverAtOnce)
{
    // LFO 1 modulates the drive, so that its parameters reach a stage. From
    // 0.1 s on the host sends "nan", from 0.2 s a valid value: the render is
    // sample for sample the one in which nothing was sent before the valid
    // value (both changes fall on block edges, so the blocks are cut alike
    // in both renders). "inf" the parameter itself clamps to the top of its range; the
    // sound stays finite and, 0.15 s after the valid value, is the same again.
    const auto& c = GetParam();
    const juce::StringArray common { "--block", "480", "--generate", "sine:220:0.5:0.5", "--set", "drive_parameter=40",
                                     "--set", "lfo1_switch=1", "--set", "lfo1_amount=0.5", "--set", "lfo1=3",
                                     "--at", "9600", juce::String (c.parameter) + "=" + c.valid };

    const auto renderWith = [&] (const juce::String& broken, const juce::String& name)
    {
        auto arguments = common;

        if (broken.isNotEmpty())
            arguments.addArray ({ "--at", "4800", juce::String (c.parameter) + "=" + broken });

        arguments.addArray ({ "--output", path (name) });
        const auto run = runZorv (arguments);
        EXPECT_EQ (run.exitCode, 0) << run.err.joinIntoString ("\n");
        return readWav (file (name)).samples;
    };

    const auto reference = renderWith ({}, "reference.wav");
    const auto notANumber = renderWith ("nan", "nan.wav");
    const auto infinite = renderWith ("inf", "inf.wav");
    ASSERT_EQ (notANumber.getNumSamples(), reference.getNumSamples());
    ASSERT_EQ (infinite.getNumSamples(), reference.getNumSamples());

    EXPECT_TRUE (allFinite (notANumber));
    EXPECT_TRUE (allFinite (infinite));

    for (int ch = 0; ch < reference.getNumChannels(); ++ch)
    {
        for (int i = 0; i < reference.getNumSamples(); ++i)
            ASSERT_EQ (notANumber.getSample (ch, i), reference.getSample (ch, i)) << "channel " << ch << " sample " << i;

        EXPECT_NEAR (rmsDb (infinite, ch, 16800), rmsDb (reference, ch, 16800), 0.1f) << "channel " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P (EachKindOfParameter, BrokenParameter,
                          ::testing::Values (BrokenCase { "hp_parameter", "300" },
                                             BrokenCase { "filter_cutoff_parameter", "3000" },
                                             BrokenCase { "hp_resonance_parameter", "2" },
                                             BrokenCase { "drive_parameter", "70" },
                                             BrokenCase { "zorv_parameter", "30" },
                                             BrokenCase { "bit_depth_parameter", "20" },
                                             BrokenCase { "crossfade_parameter", "0.5" },
                                             BrokenCase { "local_mix1", "0.5" },
                                             BrokenCase { "crush_on_parameter", "0" },
                                             BrokenCase { "mix_parameter", "80" },
                                             BrokenCase { "output_volume_parameter", "0.5" },
                                             BrokenCase { "stereo_width_parameter", "1.5" },
                                             BrokenCase { "oversampling_parameter", "2" },
                                             BrokenCase { "envelope_follower_parameter", "1" },
                                             BrokenCase { "latch_parameter", "1" },
                                             BrokenCase { "lfo1_amount", "0.8" },
                                             BrokenCase { "lfo1", "7" },
                                             BrokenCase { "lfo1_sub", "2" },
                                             BrokenCase { "lfo1_switch", "0" },
                                             BrokenCase { "lfo1_sync", "1" },
                                             BrokenCase { "lfo1_type", "2" },
                                             BrokenCase { "lfo1_reset", "1" }));

//==============================================================================
namespace
{
    // How the factor of a project reaches the engine: set before the host
    // prepares, set by the host's first automation after it prepared, or
    // restored with the rest of a saved state.
    enum class Route { beforePreparation, afterPreparation, restoredState };

    struct StartCase
    {
        int factor;
        Route route;
        const char* layout;
        const char* drive;
    };

    std::ostream& operator<< (std::ostream& out, const StartCase& c)
    {
        static const char* const routes[] = { "set before preparing", "set after preparing", "restored" };
        return out << "x" << (1 << c.factor) << ", " << routes[(int) c.route] << ", " << c.layout << ", drive " << c.drive;
    }

    class SessionStart : public HostTest, public ::testing::WithParamInterface<StartCase> {};
}

TEST_P (SessionStart, FadesInOverAQuarterSecondAtEveryFactor)
{
    // A 440 Hz sine at -6 dB, fully wet: the first 10 ms stay far below the
    // steady level, and nothing in the first quarter second is louder than
    // the steady sound.
    const auto& c = GetParam();
    const auto factor = juce::String ("oversampling_parameter=") + juce::String (c.factor);
    juce::StringArray arguments { "--layout", c.layout, "--generate", "sine:440:1:0.5",
                                  "--set", "mix_parameter=100", "--set", juce::String ("drive_parameter=") + c.drive };

    if (c.route == Route::beforePreparation)
        arguments.addArray ({ "--set", factor });
    else if (c.route == Route::afterPreparation)
        arguments.addArray ({ "--at", "0", factor });
    else
    {
        const auto saved = runZorv ({ "--set", factor, "--save-state", path ("project.state") });
        ASSERT_EQ (saved.exitCode, 0) << saved.err.joinIntoString ("\n");
        arguments.addArray ({ "--load-state", path ("project.state") });
    }

    arguments.addArray ({ "--output", path ("out.wav") });
    const auto run = runZorv (arguments);
    ASSERT_EQ (run.exitCode, 0) << run.err.joinIntoString ("\n");

    const auto wav = readWav (file ("out.wav"));
    const auto rate = wav.sampleRate;

    for (int ch = 0; ch < wav.samples.getNumChannels(); ++ch)
    {
        SCOPED_TRACE (testing::Message() << "channel " << ch);
        const auto steady = peakOf (wav.samples, ch, rate, 500.0, 1000.0);
        ASSERT_GT (steady, 0.1f);

        EXPECT_LT (peakOf (wav.samples, ch, rate, 0.0, 10.0), 0.1f * steady) << "starts 20 dB down or more";
        EXPECT_LT (peakOf (wav.samples, ch, rate, 50.0, 60.0), 0.6f * steady) << "still fading in";

        for (double ms = 0.0; ms < 250.0; ms += 10.0)
            EXPECT_LE (peakOf (wav.samples, ch, rate, ms, ms + 10.0), steady * 1.001f) << ms << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P (FactorsRoutesAndLayouts, SessionStart,
                          ::testing::Values (StartCase { 0, Route::beforePreparation, "stereo", "0" },
                                             StartCase { 2, Route::beforePreparation, "stereo", "0" },
                                             StartCase { 4, Route::beforePreparation, "stereo", "0" },
                                             StartCase { 2, Route::afterPreparation, "stereo", "0" },
                                             StartCase { 4, Route::afterPreparation, "mono", "0" },
                                             StartCase { 0, Route::restoredState, "mono", "0" },
                                             StartCase { 2, Route::restoredState, "mono", "0" },
                                             StartCase { 4, Route::restoredState, "stereo", "0" },
                                             StartCase { 0, Route::beforePreparation, "stereo", "100" },
                                             StartCase { 2, Route::restoredState, "stereo", "100" },
                                             StartCase { 4, Route::beforePreparation, "mono", "100" },
                                             StartCase { 4, Route::afterPreparation, "stereo", "100" }));
