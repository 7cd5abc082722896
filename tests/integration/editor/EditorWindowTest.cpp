// The plug-in's own editor opened through the built Zorv.vst3 by zorv-host,
// its view attached to a real window on the X server, as a DAW opens it.

#include "../HostRunner.h"

#include <juce_graphics/juce_graphics.h>

using namespace integration;

namespace
{
    bool isGold (juce::Colour c)
    {
        return c.getRed() > 150 && c.getRed() > c.getGreen() && c.getGreen() > c.getBlue() + 40;
    }

    class EditorWindowTest : public HostTest {};

    TEST_F (EditorWindowTest, SnapshotShowsTheEditorAtItsFixedSize)
    {
        const auto run = runZorv ({ "--editor-snapshot", path ("editor.png") });
        ASSERT_EQ (run.exitCode, 0) << run.err.joinIntoString ("\n");
        EXPECT_TRUE (run.out.contains ("editor 858x565")) << run.out.joinIntoString ("\n");

        const auto image = juce::ImageFileFormat::loadFrom (file ("editor.png"));
        ASSERT_TRUE (image.isValid());
        ASSERT_EQ (image.getWidth(), 858);
        ASSERT_EQ (image.getHeight(), 565);

        // The main component's ground shows between the title and the logo
        // and in the gaps between tool bar, displays and control row.
        for (const auto& at : { juce::Point<int> (400, 20), juce::Point<int> (400, 82), juce::Point<int> (400, 288),
                                juce::Point<int> (5, 82), juce::Point<int> (850, 288) })
            EXPECT_EQ (image.getPixelAt (at.x, at.y).getARGB(), 0xff383838u) << at.toString();

        // The gold title "ZORV" at the top left, and nothing of it further right.
        int gold = 0, goldOutsideTitle = 0;

        for (int y = 0; y < 55; ++y)
            for (int x = 0; x < 300; ++x)
                if (isGold (image.getPixelAt (x, y)))
                    ++(x < 180 ? gold : goldOutsideTitle);

        EXPECT_GT (gold, 300);
        EXPECT_EQ (goldOutsideTitle, 0);
    }

    TEST_F (EditorWindowTest, RefusesAHostResize)
    {
        const auto run = runZorv ({ "--editor-snapshot", path ("editor.png"), "--editor-size", "1000x700" });
        ASSERT_EQ (run.exitCode, 0) << run.err.joinIntoString ("\n");
        EXPECT_TRUE (run.out.contains ("editor 858x565")) << run.out.joinIntoString ("\n");

        const auto image = juce::ImageFileFormat::loadFrom (file ("editor.png"));
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getPixelAt (400, 20).getARGB(), 0xff383838u);
        EXPECT_NE (image.getPixelAt (900, 20).getARGB(), 0xff383838u) << "the editor stays 858 pixels wide";
        EXPECT_NE (image.getPixelAt (400, 600).getARGB(), 0xff383838u) << "and 565 high";
    }

    TEST_F (EditorWindowTest, OpensAndClosesFiftyTimesWhileAudioRuns)
    {
        const auto run = runZorv ({ "--editor-cycles", "50" });
        ASSERT_FALSE (run.crashed()) << run.err.joinIntoString ("\n");
        ASSERT_EQ (run.exitCode, 0) << run.err.joinIntoString ("\n");

        int openings = 0, blocks = 0;

        for (const auto& line : run.out)
        {
            if (line.startsWith ("editor "))
            {
                EXPECT_EQ (line, "editor 858x565");
                ++openings;
            }
            else if (line.startsWith ("audio blocks "))
            {
                blocks = line.fromLastOccurrenceOf (" ", false, false).getIntValue();
            }
        }

        EXPECT_EQ (openings, 50);
        EXPECT_GT (blocks, 50) << "audio kept running while the editor came and went";

        // The framework reports leaked objects on stderr (the sanitizer build
        // would fail the run outright). Allowed there: the tool bar's reports
        // of a preset directory it cannot list, and, in a debug build, the
        // framework's notice that its own image cache stops its timer while
        // the module shuts down on the host's thread (it then stops it safely).
        for (const auto& line : run.err)
            EXPECT_TRUE (line.startsWith ("No Factory Presets Available: ") || line.startsWith ("No User Presets Available: ")
                         || line == "JUCE Assertion failure in juce_Timer.cpp:325")
                << line;
    }

    // A project's stored stereo width, on the left half's 0.01 steps or
    // between them, at the range's end, in stereo and in mono: opening the
    // window, then closing and opening it again while audio runs, tells the
    // host of no change and no gesture, and every parameter the host lists
    // afterwards reads as it did without the window.
    TEST_F (EditorWindowTest, OpeningAndReopeningTellsTheHostNothingAndChangesNoParameter)
    {
        for (const auto* layout : { "stereo", "mono" })
        {
            for (const auto* width : { "1.237", "0.004", "2" })
            {
                SCOPED_TRACE (juce::String (layout) + ", width " + width);
                const juce::StringArray setUp { "--layout", layout, "--set", juce::String ("stereo_width_parameter=") + width,
                                                "--list" };

                const auto closed = runZorv (setUp);
                ASSERT_EQ (closed.exitCode, 0) << closed.err.joinIntoString ("\n");

                auto withWindow = setUp;
                withWindow.addArray ({ "--editor-snapshot", path ("editor.png"), "--editor-cycles", "3", "--editor-edits" });
                const auto opened = runZorv (withWindow);
                ASSERT_EQ (opened.exitCode, 0) << opened.err.joinIntoString ("\n");

                EXPECT_TRUE (opened.out.contains ("editor edits 0")) << opened.out.joinIntoString ("\n");
                EXPECT_TRUE (opened.out.contains ("editor gestures 0")) << opened.out.joinIntoString ("\n");

                const auto before = parseParameterList (closed.out);
                const auto after = parseParameterList (opened.out);
                ASSERT_EQ (before.size(), after.size());
                ASSERT_FALSE (before.empty());

                for (size_t i = 0; i < before.size(); ++i)
                {
                    EXPECT_EQ (after[i].valueText, before[i].valueText) << before[i].name;
                    EXPECT_EQ (after[i].value, before[i].value) << before[i].name;
                }
            }
        }
    }

    TEST_F (EditorWindowTest, SizeNeedsASnapshot)
    {
        const auto run = runZorv ({ "--editor-size", "1000x700" });
        EXPECT_EQ (run.exitCode, 2);
        EXPECT_EQ (run.err.size(), 1);
    }
}
