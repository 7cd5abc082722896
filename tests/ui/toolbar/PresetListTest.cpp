/*
 * Tests the tool bar's preset list. Ids 1 to 7 are the built-in presets, followed by the factory
 * files and then the user files, each group in name order, with ids running on without gaps.
 * select(id) applies an entry, and ">" and "<" step through the list and wrap around at both ends.
 * An id that no longer points at an entry counts as no entry: the box shows only " * ", ">" goes
 * to the first entry and "<" goes to the last. The built-in entries come from
 * BuiltInPresets::settings. Rows marked with a dash are left out there, so they leave those
 * parameters unchanged.
 */
#include "ToolBarTestSupport.h"

#include "ui/toolbar/BuiltInPresets.h"

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

using namespace toolbartest;

class PresetListTest : public ToolBarTest {};

namespace
{
    // Collects the item texts by index, which is the order of the entries and therefore the order
    // of their ids.
    juce::StringArray itemTexts (juce::ComboBox& box)
    {
        juce::StringArray texts;

        for (int i = 0; i < box.getNumItems(); ++i)
            texts.add (box.getItemText (i));

        return texts;
    }
}

TEST_F (PresetListTest, NewInstanceShowsDefaultWithNothingSelectedAndChangesNothing)
{
    setPlain (*processor, ParameterIds::drive, 33.0f);
    auto& bar = makeToolBar();
    pump();

    EXPECT_EQ (bar.presetBox->getSelectedId(), 0);
    EXPECT_EQ (bar.presetBox->getTextWhenNothingSelected(), "Default * ");
    // No entry is selected, yet the bar's current id is 1. Drive still reads 33, so opening the
    // window applies nothing.
    EXPECT_EQ (bar.getCurrentPresetId(), 1);
    EXPECT_FLOAT_EQ (plain (*processor, ParameterIds::drive), 33.0f);

    EXPECT_EQ (itemTexts (*bar.presetBox),
               juce::StringArray ({ "Default", "Warm", "Warp", "Break", "Destroy", "Thrash", "Beat" }));
}

// Each entry reads the very file it was listed from, however many factory
// files there are.
class PresetListSizeTest : public PresetListTest, public ::testing::WithParamInterface<int> {};

TEST_P (PresetListSizeTest, EveryEntryReadsItsOwnFile)
{
    // Each parameter value builds a list with that many factory files, followed by two user files.
    // The value 0 gives a list with no factory entries at all.
    const auto numFactory = GetParam();
    fillFactory (numFactory);
    fillUser (2);
    auto& bar = makeToolBar();

    const auto n = 7 + numFactory + 2;
    ASSERT_EQ (bar.presetBox->getNumItems(), n);

    for (int id = 8; id <= n; ++id)
    {
        SCOPED_TRACE (id);
        EXPECT_EQ (bar.presetBox->getItemId (id - 1), id);

        const auto isFactory = id - 7 <= numFactory;
        // Factory file k has id 7 + k and drive k. User file j has drive 50 + j. For example, with
        // 14 factory files, id 22 gives 22 - 7 = 15, which is more than 14, so it is U01 with
        // drive 50 + 15 - 14 = 51.
        const auto expected = isFactory ? (float) (id - 7) : (float) (50 + id - 7 - numFactory);
        EXPECT_EQ (bar.presetBox->getItemText (id - 1),
                   isFactory ? juce::String::formatted ("F%02d", id - 7)
                             : juce::String::formatted ("U%02d", id - 7 - numFactory));

        // Drive is reset before each select. Every expected value is at least 1, so an entry that
        // applies nothing fails the check instead of passing on the previous entry's value.
        setPlain (*processor, ParameterIds::drive, 0.0f);
        select (id);
        EXPECT_FLOAT_EQ (plain (*processor, ParameterIds::drive), expected);
        EXPECT_EQ (processor->currentPresetId, id);
    }
}

INSTANTIATE_TEST_SUITE_P (FactoryFileCounts, PresetListSizeTest, ::testing::Values (0, 14, 15, 16));

TEST_F (PresetListTest, MissingDirectoriesAreReportedAndTheRestIsListed)
{
    factoryDir.deleteRecursively();
    fillUser (1);

    ::testing::internal::CaptureStderr();
    auto& bar = makeToolBar();
    const auto report = juce::String (::testing::internal::GetCapturedStderr());

    // The report gives the folder's kind and the system's reason. Only the missing folder is
    // reported, and the user file is still listed after the seven built-ins.
    EXPECT_TRUE (report.contains ("No Factory Presets Available: No such file or directory\n")) << report;
    EXPECT_FALSE (report.contains ("No User Presets Available"));
    ASSERT_EQ (bar.presetBox->getNumItems(), 8);
    EXPECT_EQ (bar.presetBox->getItemText (7), "U01");

    userDir.deleteRecursively();
    ::testing::internal::CaptureStderr();
    // Deleting the user folder afterwards and refreshing reports that folder too and lists only
    // the built-ins.
    bar.refreshPresetList();
    EXPECT_TRUE (juce::String (::testing::internal::GetCapturedStderr()).contains ("No User Presets Available: "));
    EXPECT_EQ (bar.presetBox->getNumItems(), 7);
}

TEST_F (PresetListTest, OddNamesSubDirectoriesAndOtherFiles)
{
    // These files cover an extension in capitals, a name with ".zorv" twice, a name that is only
    // the extension, another extension and a folder named like a preset. Of these, only the first
    // two are listed.
    writeMarkedPreset (userDir.getChildFile ("Lead.ZORV"), 11.0f);
    writeMarkedPreset (userDir.getChildFile ("a.zorv.old.zorv"), 12.0f);
    writeMarkedPreset (userDir.getChildFile (".zorv"), 13.0f);
    writeMarkedPreset (userDir.getChildFile ("notes.txt"), 14.0f);
    ASSERT_TRUE (userDir.getChildFile ("Set.zorv").createDirectory());
    writeMarkedPreset (userDir.getChildFile ("Set.zorv").getChildFile ("Inner.zorv"), 15.0f);

    auto& bar = makeToolBar();

    // Only regular files with the extension, in name order; the text stops
    // at the first exact ".zorv".
    EXPECT_EQ (itemTexts (*bar.presetBox).joinIntoString ("|"),
               "Default|Warm|Warp|Break|Destroy|Thrash|Beat|a|Lead.ZORV");

    // "a" comes before "Lead.ZORV". In plain byte order capitals come first, so the list does not
    // use plain byte order.
    select (idOfText ("Lead.ZORV"));
    EXPECT_FLOAT_EQ (plain (*processor, ParameterIds::drive), 11.0f);

    select (idOfText ("a"));
    EXPECT_FLOAT_EQ (plain (*processor, ParameterIds::drive), 12.0f);
}

TEST_F (PresetListTest, UnreadableAndBrokenListedFilesChangeNothing)
{
    const auto locked = userDir.getChildFile ("Locked.zorv");
    writeMarkedPreset (locked, 21.0f);
    // Mode 0 makes Locked.zorv unreadable, Broken.zorv breaks off in the middle of a tag and
    // Other.zorv has the wrong root. Gone.zorv is listed and then deleted. All four entries stay
    // in the list.
    ASSERT_EQ (chmod (locked.getFullPathName().toRawUTF8(), 0), 0);
    userDir.getChildFile ("Broken.zorv").replaceWithText ("<kalu><PARAM id=");
    userDir.getChildFile ("Other.zorv").replaceWithText ("<other><PARAM id=\"drive_parameter\" value=\"22\"/></other>");
    writeMarkedPreset (userDir.getChildFile ("Gone.zorv"), 23.0f);

    auto& bar = makeToolBar();
    EXPECT_EQ (itemTexts (*bar.presetBox).joinIntoString ("|"),
               "Default|Warm|Warp|Break|Destroy|Thrash|Beat|Broken|Gone|Locked|Other");
    userDir.getChildFile ("Gone.zorv").deleteFile();

    setPlain (*processor, ParameterIds::drive, 7.0f);

    // The object declared in the if statement lasts only for this check. The loop below creates a
    // new one for each selection.
    if (ScopedUnprivileged unprivileged; faccessat (AT_FDCWD, locked.getFullPathName().toRawUTF8(), R_OK, AT_EACCESS) == 0)
        GTEST_SKIP() << "file permissions are not enforced for this user";

    for (const auto* text : { "Locked", "Broken", "Other", "Gone" })
    {
        SCOPED_TRACE (text);
        ScopedUnprivileged unprivileged;
        select (idOfText (text));
        // A listed file that cannot be read or parsed changes nothing and shows no box. Loading a
        // file from the chooser, by contrast, shows the load error box.
        EXPECT_FLOAT_EQ (plain (*processor, ParameterIds::drive), 7.0f);
        EXPECT_TRUE (boxes.empty());
    }
}

TEST_F (PresetListTest, DuplicateTextsEachReadTheirOwnFile)
{
    writeMarkedPreset (factoryDir.getChildFile ("Warm.zorv"), 31.0f);
    writeMarkedPreset (userDir.getChildFile ("Warm.zorv"), 32.0f);
    // The text stops at the first ".zorv", so this file is also listed as "Warm". The list then
    // holds four entries with that text.
    writeMarkedPreset (userDir.getChildFile ("Warm.zorv.zorv"), 33.0f);

    auto& bar = makeToolBar();
    ASSERT_EQ (itemTexts (*bar.presetBox).joinIntoString ("|"),
               "Default|Warm|Warp|Break|Destroy|Thrash|Beat|Warm|Warm|Warm");

    // Ids 8, 9 and 10 are the factory Warm, the user Warm and Warm.zorv.zorv. Each one reads its
    // own file, so entries are not looked up by their text.
    select (8);
    EXPECT_FLOAT_EQ (plain (*processor, ParameterIds::drive), 31.0f);
    select (9);
    EXPECT_FLOAT_EQ (plain (*processor, ParameterIds::drive), 32.0f);
    select (10);
    EXPECT_FLOAT_EQ (plain (*processor, ParameterIds::drive), 33.0f);

    // The built-in Warm: drive 0.2 normalised is 100 x 0.2 x 0.2.
    select (2);
    EXPECT_NEAR (plain (*processor, ParameterIds::drive), 4.0f, 1e-4f);
}

//==============================================================================
namespace
{
    // One row of the table below: a built-in id, a parameter id and the plain value that selecting
    // the entry must give.
    struct BuiltInCase
    {
        int id;
        const char* parameter;
        float expected;
    };

    // Plain values worked out from the normalised table (min + range x n^(1/skew), snapped).
    const BuiltInCase builtInCases[] = {
        { 1, "hp_parameter", 0.2f },          { 1, "filter_cutoff_parameter", 20000.0f },
        { 1, "mix_parameter", 50.0f },        { 1, "stereo_width_parameter", 0.0f },
        { 2, "drive_parameter", 4.0f },       { 2, "filter_cutoff_parameter", 625.0f },
        { 2, "lfo2_type", 2.0f },             { 2, "lfo1", 20.0f },
        { 3, "bit_depth_parameter", 100.0f }, { 3, "lfo4_type", 1.0f },
        { 3, "lfo2", 20.0f },                 { 3, "stereo_width_parameter", 2.0f },
        { 4, "bit_depth_parameter", 64.0f },  { 4, "latch_parameter", 1.0f },
        { 4, "stereo_width_parameter", 0.5f }, { 4, "lfo4_type", 2.0f },
        { 5, "bit_depth_parameter", 50.41f }, { 5, "crossfade_parameter", 0.4f },
        { 5, "drive_parameter", 81.0f },      { 5, "mix_parameter", 100.0f },
        { 6, "bit_depth_parameter", 96.04f }, { 6, "lfo1_amount", 1.0f },
        { 7, "lfo1_sync", 1.0f },             { 7, "lfo1_sub", 1.0f },
        { 7, "lfo2_sub", 1.0f },              { 7, "lfo1_type", 1.0f },
        { 7, "zorv_parameter", 1.0f },      { 7, "filter_cutoff_parameter", 369.1f },
    };
}

TEST_F (PresetListTest, BuiltInPresetsSetTheirTabledValues)
{
    makeToolBar();

    for (const auto& c : builtInCases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + c.parameter);
        // For ids 1 to 6 this selects the next id, and for id 7 it selects id 1. The preset chosen
        // first therefore always differs from the one being checked.
        select (1 + (c.id % 7));   // another preset first, so each value is really set
        select (c.id);
        // The tolerance of 0.011 allows for plain values that the table writes with two decimals.
        EXPECT_NEAR (plain (*processor, c.parameter), c.expected, 0.011f);
    }
}

TEST_F (PresetListTest, BuiltInPresetsLeaveTheirDashesAndUntouchedParametersAlone)
{
    // None of these parameters is set by any built-in entry. They are given values away from their
    // defaults, and after every built-in has been selected below they must still hold them.
    const struct { const char* id; float value; } untouched[] = {
        { "hp_resonance_parameter", 2.007f }, { "filter_resonance_parameter", 3.007f }, { "local_mix2", 0.3f },
        { "drive_on_parameter", 0.0f }, { "lfo0_amount", 0.7f }, { "lfo5", 3.0f }, { "lfo3_sub", 2.0f },
        { "envelope_follower_parameter", 1.0f }, { "output_volume_parameter", 0.4f }, { "oversampling_parameter", 3.0f },
    };

    for (const auto& u : untouched)
        setPlain (*processor, u.id, u.value);

    makeToolBar();

    // Destroy sets the crossfade; Default has a dash there and keeps it.
    select (5);
    EXPECT_NEAR (plain (*processor, "crossfade_parameter"), 0.4f, 1e-6f);
    select (1);
    EXPECT_NEAR (plain (*processor, "crossfade_parameter"), 0.4f, 1e-6f);

    // Beat keeps LFO 1's free rate and LFO 2's amount, and syncs both to 1/4.
    setPlain (*processor, "lfo1", 5.0f);
    setPlain (*processor, "lfo2_amount", 0.3f);
    select (7);
    EXPECT_NEAR (plain (*processor, "lfo1"), 5.0f, 1e-4f);
    EXPECT_NEAR (plain (*processor, "lfo2_amount"), 0.3f, 1e-6f);
    for (const auto* id : { "lfo1_sync", "lfo2_sync", "lfo1_sub", "lfo2_sub" })
        EXPECT_FLOAT_EQ (plain (*processor, id), 1.0f) << id;

    for (int id = 1; id <= 7; ++id)
        select (id);

    for (const auto& u : untouched)
        EXPECT_NEAR (plain (*processor, u.id), u.value, 1e-4f) << u.id;
}

TEST_F (PresetListTest, Lfo4GroupOrderOfDefaultAndWarm)
{
    const auto order = [] (int id)
    {
        juce::StringArray ids;
        // settings() gives each built-in entry's rows in table order. Only the ids that start with
        // "lfo4" are kept here, so that order can be checked.
        for (const auto& [parameterId, value] : BuiltInPresets::settings (id))
            if (parameterId.startsWith ("lfo4"))
                ids.add (parameterId);
        return ids.joinIntoString (" ");
    };

    // The same five lfo4 rows come in a different order for each of the first three built-ins, and
    // settings() keeps each entry's order.
    EXPECT_EQ (order (1), "lfo4_switch lfo4 lfo4_amount lfo4_type lfo4_sync");
    EXPECT_EQ (order (2), "lfo4_sync lfo4_switch lfo4 lfo4_amount lfo4_type");
    EXPECT_EQ (order (3), "lfo4_switch lfo4 lfo4_amount lfo4_sync lfo4_type");
    EXPECT_EQ (BuiltInPresets::settings (7).size(), 28u);   // 31 rows, three of them dashes for Beat
}

//==============================================================================
TEST_F (PresetListTest, PreviousAndNextWrapAroundAndWriteTheirCount)
{
    fillFactory (15);
    fillUser (2);
    auto& bar = makeToolBar();
    // Seven built-ins, plus 15 factory files, plus 2 user files, make 24 entries.
    ASSERT_EQ (bar.presetBox->getNumItems(), 24);

    ::testing::internal::CaptureStdout();
    // From id 1, "<" wraps around to id 24, the last user file, which has drive 50 + 2 = 52. ">"
    // then wraps from 24 back to 1.
    bar.buttonClicked (bar.previousPresetButton.get());   // from 1
    pump();
    EXPECT_EQ (processor->currentPresetId, 24);
    EXPECT_FLOAT_EQ (plain (*processor, ParameterIds::drive), 52.0f);

    bar.buttonClicked (bar.nextPresetButton.get());
    pump();
    EXPECT_EQ (processor->currentPresetId, 1);
    // Each step writes "Count: " followed by the new id on stdout.
    EXPECT_EQ (juce::String (::testing::internal::GetCapturedStdout()), "Count: 24\nCount: 1\n");

    select (23);
    EXPECT_FLOAT_EQ (plain (*processor, ParameterIds::drive), 51.0f);

    // Warm, then ">" gives Warp, and the next window opens on it.
    select (2);
    bar.buttonClicked (bar.nextPresetButton.get());
    pump();
    EXPECT_EQ (bar.presetBox->getText(), "Warp");
    EXPECT_EQ (processor->currentPresetId, 3);

    closeToolBar();
    auto& reopened = makeToolBar();
    // A new window opens on the entry that ">" reached, marked with " * ", and its current id is
    // 3.
    EXPECT_EQ (reopened.presetBox->getTextWhenNothingSelected(), "Warp * ");
    EXPECT_EQ (reopened.getCurrentPresetId(), 3);
}

TEST_F (PresetListTest, AStaleIdCountsAsNone)
{
    fillFactory (3);
    // With three factory files there are 10 entries, so id 40 points at nothing. The box text is
    // then only the " * " mark.
    processor->currentPresetId = 40;   // set while the list was longer
    auto& bar = makeToolBar();
    EXPECT_EQ (bar.presetBox->getTextWhenNothingSelected(), " * ");

    bar.buttonClicked (bar.nextPresetButton.get());
    pump();
    EXPECT_EQ (processor->currentPresetId, 1);
    EXPECT_EQ (bar.presetBox->getSelectedId(), 1);

    for (const auto stale : { 40, 0, -3 })
    {
        SCOPED_TRACE (stale);
        processor->currentPresetId = stale;
        bar.buttonClicked (bar.previousPresetButton.get());
        pump();
        // From any stale id (past the end, zero or negative), "<" goes to the last entry, id 10,
        // which is F03.
        EXPECT_EQ (processor->currentPresetId, 10);
        EXPECT_EQ (bar.presetBox->getText(), "F03");
    }
}

TEST_F (PresetListTest, ShrunkListBetweenWindows)
{
    fillFactory (5);
    makeToolBar();
    // Id 12 is the fifth factory file, F05, so drive reads 5.
    select (12);
    EXPECT_FLOAT_EQ (plain (*processor, ParameterIds::drive), 5.0f);
    closeToolBar();

    for (int i = 3; i <= 5; ++i)
        factoryDir.getChildFile (juce::String::formatted ("F%02d.zorv", i)).deleteFile();

    auto& reopened = makeToolBar();
    // Deleting F03 to F05 leaves 9 entries, so the stored id 12 is stale. "<" then goes to the
    // last entry, id 9, which is F02 with drive 2.
    ASSERT_EQ (reopened.presetBox->getNumItems(), 9);
    EXPECT_EQ (reopened.presetBox->getTextWhenNothingSelected(), " * ");

    reopened.buttonClicked (reopened.previousPresetButton.get());
    pump();
    EXPECT_EQ (processor->currentPresetId, 9);
    EXPECT_FLOAT_EQ (plain (*processor, ParameterIds::drive), 2.0f);
}
