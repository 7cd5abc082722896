// The 65 host parameters: their order, names, ranges and defaults as a host
// sees them, how normalised host values map to plain values, the snapping of
// stepped ranges and the framework's default texts.

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
    // One expected parameter as a host sees it, in plain units; a step of 0 stands for a
    // continuous range, and the test on in-between values below relies on that.
    struct Row
    {
        juce::String id;
        juce::String name;
        float minimum, maximum, step, skew, defaultValue;
    };

    // Appends the seven rows of LFO k in host order: amount, rate, sub sync, switch, sync,
    // waveform type and phase reset. k indexes the six-word array, so only 0 to 5 are valid; for k
    // = 2 the ids run from lfo2_amount to lfo2_reset and the names start with "LFO Two".
    void addLfoRows (std::vector<Row>& rows, int k)
    {
        const char* const words[] = { "Zero", "One", "Two", "Three", "Four", "Five" };
        const auto id = "lfo" + juce::String (k);
        const auto name = juce::String ("LFO ") + words[k];

        rows.push_back ({ id + "_amount", name + " Amount", 0.0f, 1.0f, 0.1f, 1.0f, 0.0f });
        // The rate row takes the bare id and the bare name, and the switch row below has that same
        // name.
        rows.push_back ({ id, name, 0.0f, 20.0f, 0.1f, 0.5f, 0.0f });
        rows.push_back ({ id + "_sub", name + " Sub Sync", 0.0f, 4.0f, 1.0f, 1.0f, 0.0f });
        rows.push_back ({ id + "_switch", name, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f });
        rows.push_back ({ id + "_sync", name + " Sync", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f });
        rows.push_back ({ id + "_type", name + " Waveform Type", 0.0f, 2.0f, 0.0f, 1.0f, 0.0f });
        rows.push_back ({ id + "_reset", name + " Phase Reset", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f });
    }

    // Host order, as automation lanes and saved sessions refer to it.
    std::vector<Row> hostTable()
    {
        // Positions 0 to 6; then LFOs 0 and 1 at 7 and 14, four rows at 21, LFO 2 at 25, three
        // rows at 32, LFO 3 at 35, four rows at 42, LFOs 4 and 5 at 46 and 53, and the last five
        // rows at 60 to 64, for 65 in all.
        std::vector<Row> rows {
            { "hp_parameter", "HP Cutoff", 0.0f, 20000.0f, 0.1f, 0.2f, 5.0f },
            { "local_mix0", "HP Mix", 0.0f, 1.0f, 0.01f, 1.0f, 1.0f },
            { "hp_resonance_parameter", "HP Resonance", 0.707f, 4.0f, 0.1f, 1.0f, 0.707f },
            { "drive_parameter", "Drive", 0.0f, 100.0f, 0.1f, 0.5f, 0.0f },
            { "drive_on_parameter", "Drive On", 0.0f, 1.0f, 0.0f, 1.0f, 1.0f },
            { "crossfade_parameter", "Hard/Soft XFade", 0.0f, 1.0f, 0.1f, 1.0f, 0.0f },
            { "local_mix1", "Drive Mix", 0.0f, 1.0f, 0.01f, 1.0f, 1.0f },
        };
        addLfoRows (rows, 0);
        addLfoRows (rows, 1);
        rows.insert (rows.end(), {
            { "latch_parameter", "Drive/Zorv Latch", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f },
            { "zorv_parameter", "Zorv", 0.0f, 100.0f, 0.1f, 0.5f, 0.0f },
            { "zorv_on_parameter", "Zorv On", 0.0f, 1.0f, 0.0f, 1.0f, 1.0f },
            { "local_mix2", "Zorv Mix", 0.0f, 1.0f, 0.01f, 1.0f, 1.0f },
        });
        addLfoRows (rows, 2);
        rows.insert (rows.end(), {
            { "bit_depth_parameter", "Crush", 0.0f, 100.0f, 0.01f, 0.5f, 0.0f },
            { "crush_on_parameter", "Crush On", 0.0f, 1.0f, 0.0f, 1.0f, 1.0f },
            { "local_mix3", "Crush Mix", 0.0f, 1.0f, 0.01f, 1.0f, 1.0f },
        });
        addLfoRows (rows, 3);
        rows.insert (rows.end(), {
            { "filter_cutoff_parameter", "LP Cutoff", 0.0f, 20000.0f, 0.1f, 0.2f, 20000.0f },
            { "filter_resonance_parameter", "LP Resonance", 0.707f, 4.0f, 0.1f, 1.0f, 0.707f },
            { "low_pass_on_parameter", "LP On", 0.0f, 1.0f, 0.0f, 1.0f, 1.0f },
            { "local_mix4", "LP Mix", 0.0f, 1.0f, 0.01f, 1.0f, 1.0f },
        });
        addLfoRows (rows, 4);
        addLfoRows (rows, 5);
        rows.insert (rows.end(), {
            { "envelope_follower_parameter", "Envelope Follower", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
            { "mix_parameter", "FX Amount", 0.0f, 100.0f, 0.0f, 1.0f, 50.0f },
            { "output_volume_parameter", "Output Volume", 0.0f, 1.0f, 0.1f, 1.0f, 1.0f },
            { "stereo_width_parameter", "Stereo Spread", 0.0f, 2.0f, 0.0f, 1.0f, 0.0f },
            { "oversampling_parameter", "Oversampling Factor", 0.0f, 4.0f, 0.0f, 1.0f, 0.0f },
        });
        return rows;
    }

    // Throws instead of returning null, so an unknown id fails the current test with its name
    // instead of dereferencing a null pointer; gtest reports an exception thrown in a test body as
    // a failure.
    juce::RangedAudioParameter& parameter (BRNAudioPluginProcessor& processor, const juce::String& id)
    {
        auto* p = processor.valueTreeState.getParameter (id);
        if (p == nullptr)
            throw std::runtime_error ("no parameter " + id.toStdString());
        return *p;
    }
}

TEST (ParameterTable, HostSeesSixtyFiveParametersInTableOrder)
{
    BRNAudioPluginProcessor processor;
    const auto& parameters = processor.getParameters();
    const auto table = hostTable();
    // 7 + 6 * 7 + 4 + 3 + 4 + 5 = 65 rows.
    ASSERT_EQ (table.size(), 65u);
    ASSERT_EQ (parameters.size(), 65);

    for (int i = 0; i < parameters.size(); ++i)
    {
        SCOPED_TRACE ("host index " + std::to_string (i));
        // getParameters yields base-class pointers, and paramID exists only on the derived class;
        // the ASSERT stops this test before a null result is dereferenced.
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->paramID, table[(size_t) i].id);
        // A limit of 100 characters is longer than any name here, so the comparison sees each name
        // untruncated.
        EXPECT_EQ (withId->getName (100), table[(size_t) i].name);
        // Each parameter's own index must equal its position in the host list.
        EXPECT_EQ (parameters[i]->getParameterIndex(), i);
    }

    EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters.getFirst())->paramID, "hp_parameter");
    EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters.getLast())->paramID, "oversampling_parameter");
}

TEST (ParameterTable, EachLfoHasItsSevenParametersTogether)
{
    BRNAudioPluginProcessor processor;
    const auto& parameters = processor.getParameters();
    // Start positions of the seven-row LFO blocks, as counted in hostTable: 7, then 7 + 7 = 14, 14
    // + 7 + 4 = 25, 25 + 7 + 3 = 35, 35 + 7 + 4 = 46 and 46 + 7 = 53.
    const int firstIndex[] = { 7, 14, 25, 35, 46, 53 };
    const char* const suffixes[] = { "_amount", "", "_sub", "_switch", "_sync", "_type", "_reset" };

    for (int k = 0; k < 6; ++k)
        for (int j = 0; j < 7; ++j)
        {
            SCOPED_TRACE ("LFO " + std::to_string (k) + ", parameter " + std::to_string (j));
            auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[firstIndex[k] + j]);
            ASSERT_NE (p, nullptr);
            EXPECT_EQ (p->paramID, "lfo" + juce::String (k) + suffixes[j]);
        }

    // The rate and the switch share a name; only the IDs tell them apart.
    EXPECT_EQ (parameter (processor, "lfo0").getName (100), "LFO Zero");
    EXPECT_EQ (parameter (processor, "lfo0_switch").getName (100), "LFO Zero");
}

TEST (ParameterTable, RangesStepsSkewsAndDefaults)
{
    BRNAudioPluginProcessor processor;

    for (const auto& row : hostTable())
    {
        SCOPED_TRACE (row.id.toStdString());
        auto& p = parameter (processor, row.id);
        const auto& range = p.getNormalisableRange();

        // Compared exactly, without tolerance, so the range fields must hold the same floats as
        // the table's literals.
        EXPECT_EQ (range.start, row.minimum);
        EXPECT_EQ (range.end, row.maximum);
        EXPECT_EQ (range.interval, row.step);
        EXPECT_EQ (range.skew, row.skew);
        EXPECT_FALSE (range.symmetricSkew);

        // The default is held normalised, and the round trip back goes through the skew curve, so
        // the comparison allows a few units of float rounding.
        EXPECT_FLOAT_EQ (p.convertFrom0to1 (p.getDefaultValue()), row.defaultValue);
        EXPECT_FLOAT_EQ (test::getParameter (processor, row.id), row.defaultValue) << "a new instance holds the default";

        EXPECT_EQ (p.getLabel(), juce::String());
        EXPECT_TRUE (p.isAutomatable());
        EXPECT_FALSE (p.isMetaParameter());
        // Even rows with a whole-number step, such as lfo0_sub, and the on/off rows must report
        // themselves as neither discrete nor boolean.
        EXPECT_FALSE (p.isDiscrete());
        EXPECT_FALSE (p.isBoolean());
        EXPECT_EQ (p.getCategory(), juce::AudioProcessorParameter::genericParameter);
    }
}

TEST (ParameterTable, NormalisedHostValuesMapToPlainValues)
{
    // Plain value = minimum + (maximum - minimum) * normalised^(1/skew). With skew 1 this is
    // linear: 0.75 * 100 = 75 for mix and 0.25 * 2 = 0.5 for stereo width. At 0 the result is the
    // minimum, so the resonance gives 0.707.
    const struct { const char* id; float normalised; float plain; } cases[] {
        { "hp_parameter", 0.1f, 0.2f },               // 20000 * 0.1^(1/0.2)
        { "hp_parameter", 1.0f, 20000.0f },
        { "filter_cutoff_parameter", 0.5f, 625.0f },  // 20000 * 0.5^5
        { "drive_parameter", 0.5f, 25.0f },           // 100 * 0.5^2
        { "zorv_parameter", 0.5f, 25.0f },
        { "bit_depth_parameter", 0.5f, 25.0f },
        { "lfo3", 0.5f, 5.0f },                       // 20 * 0.5^2
        { "mix_parameter", 0.75f, 75.0f },
        { "stereo_width_parameter", 0.25f, 0.5f },
        { "oversampling_parameter", 0.675f, 2.7f },   // continuous: no snapping
        { "hp_resonance_parameter", 0.0f, 0.707f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " at " + std::to_string (c.normalised));
        // A new instance for each case means that each case starts from the defaults; without it,
        // the second hp_parameter case would start from the first case's value.
        auto processor = std::make_unique<BRNAudioPluginProcessor>();
        auto& p = parameter (*processor, c.id);

        // The conversion alone is checked first, and then the same value goes through the host's
        // set path.
        EXPECT_FLOAT_EQ (p.convertFrom0to1 (c.normalised), c.plain);

        p.setValueNotifyingHost (c.normalised);
        EXPECT_FLOAT_EQ (test::getParameter (*processor, c.id), c.plain) << "the plain value the engine reads";
    }
}

TEST (ParameterTable, ResonancesSnapToTenthsAboveTheirMinimum)
{
    // A stored value is the nearest point of the grid 0.707 + 0.1 n, kept within [0.707, 4]. For
    // example, 1.5 is 7.93 steps up and rounds to 8, giving 1.507. 0.2 lies below the start and
    // gives 0.707, and 9 is clamped to 4.
    const struct { float requested; float stored; } cases[] {
        { 0.75f, 0.707f },
        { 0.76f, 0.807f },
        { 1.5f, 1.507f },
        { 3.95f, 3.907f },
        { 3.96f, 4.0f },   // nearer to 4.007, which lies past the maximum
        { 0.2f, 0.707f },
        { 9.0f, 4.0f },
    };

    // Both resonances have the same range, so they share one list of cases, with each id tested on
    // its own instance.
    for (const auto* id : { "hp_resonance_parameter", "filter_resonance_parameter" })
    {
        SCOPED_TRACE (id);
        BRNAudioPluginProcessor processor;

        for (const auto& c : cases)
        {
            SCOPED_TRACE ("requested " + std::to_string (c.requested));
            test::setParameter (processor, id, c.requested);
            EXPECT_FLOAT_EQ (test::getParameter (processor, id), c.stored);
        }

        // The legal values: 0.707, 0.807, ... 3.907, and the maximum 4.
        for (int n = 0; n <= 32; ++n)
        {
            // 0.707 + 0.1 * 32 = 3.907 is the last grid point below the maximum. Building each
            // point in float arithmetic drifts slightly, hence the tolerance on the check below.
            const auto legal = 0.707f + 0.1f * (float) n;
            test::setParameter (processor, id, legal);
            EXPECT_NEAR (test::getParameter (processor, id), legal, 1.0e-5f) << "step " << n;
        }
    }
}

TEST (ParameterTable, SwitchesAreContinuousAndKeepInBetweenValues)
{
    BRNAudioPluginProcessor processor;

    // These ranges have a step of 0, so 0.5 is kept exactly as set rather than being pushed to 0
    // or 1.
    for (const auto* id : { "drive_on_parameter", "lfo2_switch", "lfo2_sync", "latch_parameter" })
    {
        SCOPED_TRACE (id);
        test::setParameter (processor, id, 0.5f);
        EXPECT_EQ (test::getParameter (processor, id), 0.5f);
    }

    // Stepped ones snap to whole numbers.
    test::setParameter (processor, "lfo2_sub", 2.4f);
    // The step is 1: 2.4 rounds down to 2, and for the envelope follower 0.6 rounds up to 1.
    EXPECT_EQ (test::getParameter (processor, "lfo2_sub"), 2.0f);
    test::setParameter (processor, "envelope_follower_parameter", 0.6f);
    EXPECT_EQ (test::getParameter (processor, "envelope_follower_parameter"), 1.0f);
}

TEST (ParameterTable, DefaultTextShowsTheDecimalsOfTheStep)
{
    // The number of decimals follows the step: a step of 0.1 gives one decimal, 0.01 gives two, 1
    // gives none and a step of 0 gives seven. That is why 0.707 shows as "0.7".
    const struct { const char* id; float plain; const char* text; } cases[] {
        { "hp_parameter", 1000.0f, "1000.0" },               // step 0.1
        { "drive_parameter", 25.0f, "25.0" },
        { "hp_resonance_parameter", 0.707f, "0.7" },
        { "local_mix0", 0.5f, "0.50" },                      // step 0.01
        { "bit_depth_parameter", 25.0f, "25.00" },
        { "lfo0_sub", 3.0f, "3" },                           // step 1
        { "envelope_follower_parameter", 1.0f, "1" },
        { "mix_parameter", 50.0f, "50.0000000" },            // continuous
        { "oversampling_parameter", 2.0f, "2.0000000" },
        { "lfo4_switch", 1.0f, "1.0000000" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        BRNAudioPluginProcessor processor;
        auto& p = parameter (processor, c.id);

        // With a length of 0 the text is not shortened, as the full expected strings show.
        EXPECT_EQ (p.getText (p.convertTo0to1 (c.plain), 0), juce::String (c.text));

        test::setParameter (processor, c.id, c.plain);
        // The same text must come from the stored value after going through the set path.
        EXPECT_EQ (p.getCurrentValueAsText(), juce::String (c.text));
    }
}

TEST (ParameterTable, TypedTextIsReadAsADecimalNumber)
{
    BRNAudioPluginProcessor processor;
    auto& drive = parameter (processor, "drive_parameter");
    // getValueForText returns a normalised value, so converting it back must give the typed
    // number. For the cutoff this round trip goes through the skew curve.
    EXPECT_FLOAT_EQ (drive.convertFrom0to1 (drive.getValueForText ("12.5")), 12.5f);

    auto& cutoff = parameter (processor, "filter_cutoff_parameter");
    EXPECT_FLOAT_EQ (cutoff.convertFrom0to1 (cutoff.getValueForText ("625")), 625.0f);
}

TEST (ParameterTable, EveryParameterReadsAsTheTreesOwnFloatParameterWithTheSameRow)
{
    // The parameters are the plug-in's own class, which refuses a value that
    // is not a number; for every other value a host, the saved state and the
    // editor must find what the parameter tree's own float parameter gives
    // for the same row: normalised and plain values, steps, default and text.
    const float normalised[] = { 0.0f, 1.0e-6f, 0.013f, 0.1f, 0.25f, 0.333f, 0.5f, 0.675f, 0.9f, 0.99999f, 1.0f,
                                 -0.5f, 1.5f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };
    BRNAudioPluginProcessor processor;

    // The rows of parameterTable carry the same fields as Row, so each one can build a reference
    // parameter.
    for (const auto& row : parameterTable())
    {
        SCOPED_TRACE (row.id.toStdString());
        auto& ours = parameter (processor, row.id);
        // The last range argument is the symmetric-skew flag, kept false to match the check made
        // in RangesStepsSkewsAndDefaults.
        juce::AudioProcessorValueTreeState::Parameter treesOwn (juce::ParameterID { row.id }, row.name,
                                                                { row.minimum, row.maximum, row.step, row.skew, false },
                                                                row.defaultValue);
        // Both objects are then used through the same base-class interface, so each call compares
        // the same virtual function.
        juce::RangedAudioParameter& theirs = treesOwn;

        EXPECT_EQ (ours.getDefaultValue(), theirs.getDefaultValue());
        EXPECT_EQ (ours.getValue(), theirs.getValue()) << "a new instance";
        EXPECT_EQ (ours.getNumSteps(), theirs.getNumSteps());
        EXPECT_EQ (ours.getName (1024), theirs.getName (1024));
        EXPECT_EQ (ours.getLabel(), theirs.getLabel());
        EXPECT_EQ (ours.isDiscrete(), theirs.isDiscrete());
        EXPECT_EQ (ours.isBoolean(), theirs.isBoolean());
        EXPECT_EQ (ours.isOrientationInverted(), theirs.isOrientationInverted());

        for (const auto value : normalised)
        {
            SCOPED_TRACE (testing::Message() << "normalised " << value);
            // Both receive the same input, including the values below 0, above 1 and infinite, so
            // any clamping must match as well.
            ours.setValue (value);
            theirs.setValue (value);
            EXPECT_EQ (ours.getValue(), theirs.getValue());
            EXPECT_EQ (ours.getCurrentValueAsText(), theirs.getCurrentValueAsText());

            for (const auto length : { 0, 4, 1024 })
                EXPECT_EQ (ours.getText (value, length), theirs.getText (value, length)) << "at most " << length << " characters";

            // The reference's text is parsed by both, so the two parsers are compared on the same
            // string.
            const auto text = theirs.getCurrentValueAsText();
            EXPECT_EQ (ours.getValueForText (text), theirs.getValueForText (text)) << text;
        }
    }
}
