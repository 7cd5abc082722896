// The state a host stores with its project: saved by one instance, it must
// bring a new instance (in another process) to the same settings.

#include "HostRunner.h"

using namespace integration;

namespace
{
    // Turns each listed parameter into a "name = value" line, so whole parameter sets compare in
    // one expectation and a failure shows which entry differs.
    juce::StringArray valueTexts (const std::vector<ListedParameter>& listed)
    {
        juce::StringArray texts;

        for (const auto& p : listed)
            texts.add (p.name + " = " + p.valueText);

        return texts;
    }
}

class State : public HostTest {};

TEST_F (State, SavedStateRestoresIntoNewInstancesAndSurvivesASecondRoundTrip)
{
    // Sets parameters of several kinds, saves the state, and lists the values as this instance
    // holds them after the sets.
    const auto first = runZorv ({ "--set", "drive_parameter=42.5",
                                  "--set", "filter_cutoff_parameter=1234.5",
                                  "--set", "mix_parameter=12.5",
                                  "--set", "lfo2_switch=1",
                                  "--set", "lfo3_type=2",
                                  "--set", "oversampling_parameter=3",
                                  "--save-state", path ("first.state"), "--list" });
    ASSERT_EQ (first.exitCode, 0) << first.err.joinIntoString ("\n");

    // A new process loads the first state, saves it again and also reports its latency.
    const auto second = runZorv ({ "--load-state", path ("first.state"), "--save-state", path ("second.state"),
                                   "--list", "--latency" });
    ASSERT_EQ (second.exitCode, 0) << second.err.joinIntoString ("\n");

    // A third process loads the state written by the restored instance, so a second round trip is
    // checked too.
    const auto third = runZorv ({ "--load-state", path ("second.state"), "--list" });
    ASSERT_EQ (third.exitCode, 0) << third.err.joinIntoString ("\n");

    const auto restored = parseParameterList (second.out);
    // The list is read by position, so the indices below depend on all 66 parameters keeping their
    // order.
    ASSERT_EQ (restored.size(), 66u);

    // The value texts are compared as printed, so 42.5 and 12.5000000 show that parameters format
    // their text differently.
    EXPECT_EQ (restored[3].valueText, "42.5");
    EXPECT_EQ (restored[42].valueText, "1234.5");
    EXPECT_EQ (restored[61].valueText, "12.5000000");
    EXPECT_EQ (restored[28].valueText, "1.0000000");
    EXPECT_EQ (restored[40].valueText, "2.0000000");
    EXPECT_EQ (restored[64].valueText, "3.0000000");
    // Index 0 was never set, so it must come back with its default text.
    EXPECT_EQ (restored[0].valueText, "5.0") << "a parameter nobody set keeps its default";

    // The restored factor is the one the engine runs, so its latency is reported.
    EXPECT_EQ (parseLatency (second.out), oversamplerLatency (3));

    // Comparing the full lists catches changes in any parameter, not just the ones set above.
    const auto expected = valueTexts (parseParameterList (first.out));
    EXPECT_EQ (valueTexts (restored), expected);
    EXPECT_EQ (valueTexts (parseParameterList (third.out)), expected);
}

TEST_F (State, StateOfAFreshInstanceRestoresTheDefaults)
{
    // A state saved by an instance whose parameters were never touched.
    ASSERT_EQ (runZorv ({ "--save-state", path ("fresh.state") }).exitCode, 0);

    const auto fresh = runZorv ({ "--list" });
    const auto restored = runZorv ({ "--load-state", path ("fresh.state"), "--list" });
    ASSERT_EQ (restored.exitCode, 0) << restored.err.joinIntoString ("\n");
    // The restored list must equal what a fresh instance lists, parameter for parameter.
    EXPECT_EQ (valueTexts (parseParameterList (restored.out)), valueTexts (parseParameterList (fresh.out)));
}

TEST_F (State, UnreadableStateIsIgnoredAndTheInstanceKeepsItsSettings)
{
    const auto defaults = valueTexts (parseParameterList (runZorv ({ "--list" }).out));
    // Defaults come from a fresh instance and must cover all 66 parameters.
    ASSERT_EQ (defaults.size(), 66);

    // Plain text, a short non-state string and XML cut off mid-attribute.
    const char* const garbage[] = { "not a state at all", "VC2!", "<?xml version=\"1.0\"?><kalu><PARAM id=" };

    for (const auto* text : garbage)
    {
        SCOPED_TRACE (text);
        // The same file is rewritten for each text, so no earlier garbage remains.
        ASSERT_TRUE (file ("bad.state").replaceWithText (text));

        const auto run = runZorv ({ "--load-state", path ("bad.state"), "--list" });
        // A state that cannot be read must not make the run fail.
        ASSERT_EQ (run.exitCode, 0) << run.err.joinIntoString ("\n");
        // After the failed load every parameter still reads its default.
        EXPECT_EQ (valueTexts (parseParameterList (run.out)), defaults);
    }
}

TEST_F (State, StateSurvivesARender)
{
    // Parameters reach the engine through the audio blocks; a state saved
    // after rendering must still hold what was set.
    const auto run = runZorv ({ "--set", "zorv_parameter=33.3", "--generate", "sine:200:0.2", "--output", path ("out.wav"),
                                "--at", "4800", "crossfade_parameter=0.6", "--save-state", path ("after.state") });
    // One value is set before the render and one by automation at sample 4800 during it; both must
    // be in the state saved afterwards.
    ASSERT_EQ (run.exitCode, 0) << run.err.joinIntoString ("\n");

    const auto restored = parseParameterList (runZorv ({ "--load-state", path ("after.state"), "--list" }).out);
    ASSERT_EQ (restored.size(), 66u);
    // Index 22 holds the value set before the render and index 5 the one automated during it.
    EXPECT_EQ (restored[22].valueText, "33.3");
    EXPECT_EQ (restored[5].valueText, "0.6");
}

TEST_F (State, ProjectSavedWithTheEnvelopeFollowerOnPlaysItWithTheWindowClosed)
{
    // FX Amount 0 alone is fully dry; with the follower restored, the wet
    // share follows the output's envelope instead, with no editor ever open.
    const auto saved = runZorv ({ "--set", "envelope_follower_parameter=1", "--set", "mix_parameter=0",
                                  "--set", "drive_parameter=70", "--save-state", path ("song.state") });
    ASSERT_EQ (saved.exitCode, 0) << saved.err.joinIntoString ("\n");

    // The restored project and a plain run with the same mix and drive but no follower render the
    // same sine.
    const auto followed = runZorv ({ "--load-state", path ("song.state"), "--generate", "sine:220:0.6:0.5",
                                     "--output", path ("followed.wav") });
    const auto dry = runZorv ({ "--set", "mix_parameter=0", "--set", "drive_parameter=70",
                                "--generate", "sine:220:0.6:0.5", "--output", path ("dry.wav") });
    ASSERT_EQ (followed.exitCode, 0) << followed.err.joinIntoString ("\n");
    ASSERT_EQ (dry.exitCode, 0) << dry.err.joinIntoString ("\n");

    auto a = readWav (file ("followed.wav")).samples;
    const auto b = readWav (file ("dry.wav")).samples;
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());

    // Subtracts the dry render from the followed one, leaving only what the follower added; if
    // that difference is within 20 dB of the dry level, the follower really changed the sound.
    for (int ch = 0; ch < 2; ++ch)
        a.addFrom (ch, 0, b, ch, 0, b.getNumSamples(), -1.0f);

    // The driven wet signal differs from the dry tone by far more than -20 dB.
    EXPECT_GT (rmsDb (a, 0, (int) (0.3 * 48000)), rmsDb (b, 0, (int) (0.3 * 48000)) - 20.0f);
}
