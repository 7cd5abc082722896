// What a VST3 host sees of the parameters: order, IDs, names, ranges and
// defaults, and how plain and normalised values it sends are taken.

#include "HostRunner.h"

#include <cmath>

using namespace integration;

namespace
{
    // This is one expected parameter: its string ID and display name, with the range, step, skew
    // and default all in plain units.
    struct Row
    {
        juce::String id, name;
        float minimum, maximum, step, skew, defaultValue;
    };

    // Appends LFO k's seven rows in host order; k indexes words, so it must be 0 to 5. The rate
    // row and the switch row share the same name, e.g. "LFO Zero".
    void addLfoRows (std::vector<Row>& rows, int k)
    {
        static const char* const words[] = { "Zero", "One", "Two", "Three", "Four", "Five" };
        const auto id = "lfo" + juce::String (k);
        const auto name = juce::String ("LFO ") + words[k];

        rows.push_back ({ id + "_amount", name + " Amount",        0, 1,  0.1f, 1,    0 });
        rows.push_back ({ id,             name,                    0, 20, 0.1f, 0.5f, 0 });
        rows.push_back ({ id + "_sub",    name + " Sub Sync",      0, 4,  1,    1,    0 });
        rows.push_back ({ id + "_switch", name,                    0, 1,  0,    1,    0 });
        rows.push_back ({ id + "_sync",   name + " Sync",          0, 1,  0,    1,    0 });
        rows.push_back ({ id + "_type",   name + " Waveform Type", 0, 2,  0,    1,    0 });
        rows.push_back ({ id + "_reset",  name + " Phase Reset",   0, 1,  1,    1,    0 });
    }

    // The parameters in host order.
    std::vector<Row> expectedParameters()
    {
        // Positions in this vector are host indices: seven rows, then each block in turn. This
        // puts filter_cutoff_parameter at 42, mix_parameter at 61 and oversampling_parameter at
        // 64, 65 rows in all.
        std::vector<Row> rows {
            { "hp_parameter",           "HP Cutoff",       0,      20000, 0.1f,  0.2f, 5 },
            { "local_mix0",             "HP Mix",          0,      1,     0.01f, 1,    1 },
            { "hp_resonance_parameter", "HP Resonance",    0.707f, 4,     0.1f,  1,    0.707f },
            { "drive_parameter",        "Drive",           0,      100,   0.1f,  0.5f, 0 },
            { "drive_on_parameter",     "Drive On",        0,      1,     0,     1,    1 },
            { "crossfade_parameter",    "Hard/Soft XFade", 0,      1,     0.1f,  1,    0 },
            { "local_mix1",             "Drive Mix",       0,      1,     0.01f, 1,    1 },
        };
        addLfoRows (rows, 0);
        addLfoRows (rows, 1);
        rows.insert (rows.end(), {
            { "latch_parameter",        "Drive/Zorv Latch", 0,     1,     0,     1,    0 },
            { "zorv_parameter",         "Zorv",            0,      100,   0.1f,  0.5f, 0 },
            { "zorv_on_parameter",      "Zorv On",         0,      1,     0,     1,    1 },
            { "local_mix2",             "Zorv Mix",        0,      1,     0.01f, 1,    1 },
        });
        addLfoRows (rows, 2);
        rows.insert (rows.end(), {
            { "bit_depth_parameter",    "Crush",           0,      100,   0.01f, 0.5f, 0 },
            { "crush_on_parameter",     "Crush On",        0,      1,     0,     1,    1 },
            { "local_mix3",             "Crush Mix",       0,      1,     0.01f, 1,    1 },
        });
        addLfoRows (rows, 3);
        rows.insert (rows.end(), {
            { "filter_cutoff_parameter",    "LP Cutoff",    0,      20000, 0.1f,  0.2f, 20000 },
            { "filter_resonance_parameter", "LP Resonance", 0.707f, 4,     0.1f,  1,    0.707f },
            { "low_pass_on_parameter",      "LP On",        0,      1,     0,     1,    1 },
            { "local_mix4",                 "LP Mix",       0,      1,     0.01f, 1,    1 },
        });
        addLfoRows (rows, 4);
        addLfoRows (rows, 5);
        rows.insert (rows.end(), {
            { "envelope_follower_parameter", "Envelope Follower",   0, 1,   1,    1, 0 },
            { "mix_parameter",               "FX Amount",           0, 100, 0,    1, 50 },
            { "output_volume_parameter",     "Output Volume",       0, 1,   0.1f, 1, 1 },
            { "stereo_width_parameter",      "Stereo Spread",       0, 2,   0,    1, 0 },
            { "oversampling_parameter",      "Oversampling Factor", 0, 4,   0,    1, 0 },
        });
        return rows;
    }

    // Parameters without text functions of their own are shown with as many
    // decimals as their step has, and 7 when they are continuous.
    juce::String shown (float value, float step)
    {
        // Exact float comparison works because the steps in the rows are these same literals. For
        // example, 20000 with step 0.1f shows as "20000.0", and 50 with step 0 shows as
        // "50.0000000".
        const auto places = step == 0.1f ? 1 : step == 0.01f ? 2 : step == 1.0f ? 0 : 7;
        return juce::String (value, places);
    }

    double normalised (const Row& row, float plain)
    {
        // The plain value is scaled to 0..1 and raised to the skew; Drive at 25 gives 0.25^0.5 =
        // 0.5, matching the normalised case in the value test.
        return std::pow ((plain - row.minimum) / (row.maximum - row.minimum), (double) row.skew);
    }

    // The VST3 id the framework's client derives from a string ID.
    juce::String vst3Id (const juce::String& stringId)
    {
        // Masking clears the hash's top bit, so the id prints as a non-negative decimal that
        // compares with the listing's id field as text.
        return juce::String ((juce::uint32) stringId.hashCode() & 0x7fffffffu);
    }

    std::vector<ListedParameter> listWith (const juce::StringArray& arguments)
    {
        // "--list" goes last so the listing reflects every option before it.
        auto all = arguments;
        all.add ("--list");
        const auto run = runZorv (all);
        // EXPECT does not stop the test; a failed run yields a short or empty list that the
        // callers' size assertions then catch.
        EXPECT_EQ (run.exitCode, 0) << run.err.joinIntoString ("\n");
        return parseParameterList (run.out);
    }
}

class ParameterList : public HostTest {};

TEST_F (ParameterList, HostSeesTheSixtyFiveParametersInOrderThenTheClientsBypass)
{
    const auto listed = listWith ({});
    const auto expected = expectedParameters();
    // Guards the table itself, so an edited table cannot shift every index checked below.
    ASSERT_EQ (expected.size(), 65u);
    // The 66th entry, at index 65, is the Bypass parameter added by the client.
    ASSERT_EQ (listed.size(), 66u);

    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (expected[i].id);
        EXPECT_EQ (listed[i].index, (int) i);
        EXPECT_EQ (listed[i].name, expected[i].name);
        EXPECT_EQ (listed[i].id, vst3Id (expected[i].id));
    }

    EXPECT_EQ (listed[65].name, "Bypass");
    EXPECT_EQ (listed[65].minText, "Off");
    EXPECT_EQ (listed[65].maxText, "On");
}

TEST_F (ParameterList, NewInstanceShowsRangesAndDefaults)
{
    const auto listed = listWith ({});
    const auto expected = expectedParameters();
    ASSERT_EQ (listed.size(), 66u);

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& row = expected[i];
        SCOPED_TRACE (row.id);
        EXPECT_EQ (listed[i].minText, shown (row.minimum, row.step));
        EXPECT_EQ (listed[i].maxText, shown (row.maximum, row.step));
        // The listing gives defaults normalised, so the plain default is mapped through
        // normalised() and compared within 1e-6, while texts must match exactly.
        EXPECT_NEAR (listed[i].defaultValue, normalised (row, row.defaultValue), 1.0e-6);
        EXPECT_EQ (listed[i].defaultText, shown (row.defaultValue, row.step));
        // A new instance's current value shows the same text as its default.
        EXPECT_EQ (listed[i].valueText, listed[i].defaultText);
    }
}

TEST_F (ParameterList, ValuesFromTheHostAreMappedSnappedAndLimitedByTheRanges)
{
    struct Case
    {
        const char* option;
        const char* change;
        int index;
        const char* expectedText;
    };

    // Each case gives an option, a name=value change, the host index to read back and its expected
    // text. Resonance 3.95 is 0.043 from 3.907 and 0.05 from 4, so it snaps down; 3.96 is 0.04
    // from 4, so it snaps up.
    const Case cases[] = {
        // Skewed ranges: 20000 * 0.1^(1/0.2) = 0.2, 20000 * 0.5^5 = 625, 100 * 0.5^2 = 25.
        { "--set-normalised", "hp_parameter=0.1",            0,  "0.2" },
        { "--set-normalised", "filter_cutoff_parameter=0.5", 42, "625.0" },
        { "--set-normalised", "drive_parameter=0.5",         3,  "25.0" },
        // Resonance steps are 0.707, 0.807, ... 3.907, then the maximum 4.
        { "--set", "hp_resonance_parameter=0.75",            2,  "0.7" },
        { "--set", "filter_resonance_parameter=3.95",        43, "3.9" },
        { "--set", "filter_resonance_parameter=3.96",        43, "4.0" },
        // Out of range is limited to the range.
        { "--set", "hp_parameter=50000",                     0,  "20000.0" },
        // Every way the host can name a parameter reaches the same one.
        { "--set", "index:3=12.3",                           3,  "12.3" },
        { "--set", "3=45.6",                                 3,  "45.6" },
        { "--set", "Drive=78.9",                             3,  "78.9" },
        { "--set", "id:drive_parameter=65.4",                3,  "65.4" },
        { "--set", "LP Cutoff=1234.5",                       42, "1234.5" },
        { "--set", "lfo0_switch=1",                          10, "1.0000000" },
    };

    // Each case runs a fresh host, so no earlier change carries into the next listing.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.option) + " " + c.change);
        const auto listed = listWith ({ c.option, c.change });
        ASSERT_EQ (listed.size(), 66u);
        EXPECT_EQ (listed[(size_t) c.index].valueText, c.expectedText);
    }
}

TEST_F (ParameterList, VstIdFromTheListingFindsTheParameter)
{
    const auto listed = listWith ({});
    ASSERT_EQ (listed.size(), 66u);

    // Index 61 is FX Amount, whose step of 0 gives seven decimals; its id is taken from the
    // listing itself, so this checks that a "vst3:" name resolves to what the host listed.
    const auto after = listWith ({ "--set", "vst3:" + listed[61].id + "=12.5" });
    ASSERT_EQ (after.size(), 66u);
    EXPECT_EQ (after[61].valueText, "12.5000000");
}

TEST_F (ParameterList, TheOneProgramIsNamedAfterTheBuiltInPresetAnInstanceStartsWith)
{
    const auto run = runZorv ({ "--programs" });
    ASSERT_EQ (run.exitCode, 0) << run.err.joinIntoString ("\n");

    juce::StringArray programs;

    for (const auto& line : run.out)
        if (line.startsWith ("program "))
            programs.add (line);

    // Joining the matched lines makes any extra program fail this comparison as well; index and
    // name are separated by a tab.
    EXPECT_EQ (programs.joinIntoString ("\n"), "program 0\tDefault");
}
