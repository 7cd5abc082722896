/*
 * Tests the tool bar's widgets: their names, tooltips, rectangles and order at a given width,
 * their colours and ranges, and how they follow the parameters. The stereo spread is shown by two
 * sliders. The right one follows the width parameter, and the left one shows 2 minus that width,
 * rounded to its 0.01 step. Several tests count listener calls on the width parameter to show that
 * opening or closing the window, in stereo or in mono, never changes the stored value and never
 * sends a change or a gesture to the host. The last tests close the window while parameters keep
 * changing, including changes from a second thread.
 */
#include "ToolBarTestSupport.h"

#include <atomic>
#include <cmath>
#include <thread>

using namespace toolbartest;

namespace
{
    // One expected child: its component name, its tooltip (empty if it has none) and its bounds
    // within the tool bar.
    struct ChildCase
    {
        const char* name;
        const char* tooltip;
        juce::Rectangle<int> bounds;
    };

    // The tool bar in the 858-pixel editor, children in the order they are added.
    const ChildCase children858[] = {
        { "preset_box",                    "Presets",             { 40, 0, 216, 24 } },
        { "nudge_dec",                     "Previous Preset",     { 6, 0, 30, 24 } },
        { "nudge_inc",                     "Next Preset",         { 260, 0, 30, 24 } },
        { "oversampling_factor_combo_box", "Oversampling Factor", { 365, 0, 60, 24 } },
        { "load_Button",                   "Load",                { 331, 0, 24, 24 } },
        { "save_button",                   "Save",                { 300, 0, 24, 24 } },
        { "output_volume_slider",          "Volume\n",            { 667, 0, 100, 24 } },
        { "stereo_width_right",            "Stereo Spread",       { 818, 0, 40, 24 } },
        { "stereo_width_left",             "Stereo Spread",       { 777, 0, 40, 24 } },
        { "stereo_width_divider",          "",                    { 817, 2, 1, 20 } },
    };

    // Children that are not SettableTooltipClient objects give an empty tooltip. The divider row
    // in the table expects this.
    juce::String tooltipOf (juce::Component* c)
    {
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (c))
            return client->getTooltip();

        return {};
    }
}

class ToolBarLayoutTest : public ToolBarTest {};

TEST_F (ToolBarLayoutTest, ChildrenAt858PixelsHaveTheirNamesTooltipsRectanglesAndOrder)
{
    auto& bar = makeToolBar (858);
    ASSERT_EQ (bar.getNumChildComponents(), 10);

    // Index i is the i-th child added, so this checks the order of the children as well as each
    // child's settings.
    for (int i = 0; i < 10; ++i)
    {
        const auto& expected = children858[i];
        auto* child = bar.getChildComponent (i);
        SCOPED_TRACE (expected.name);
        EXPECT_EQ (child->getName(), expected.name);
        EXPECT_EQ (tooltipOf (child), expected.tooltip);
        EXPECT_EQ (child->getBounds(), expected.bounds);
        EXPECT_TRUE (child->isVisible());
    }

    // The tool bar itself sits 55 pixels down in the editor and is 24 pixels high.
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (0, 55, 858, 24));
}

TEST_F (ToolBarLayoutTest, RightHandChildrenFollowTheWidthWhileThePreviousButtonStays)
{
    auto& bar = makeToolBar (600);

    EXPECT_EQ (bar.previousPresetButton->getBounds(), juce::Rectangle<int> (6, 0, 30, 24));
    // At 600 pixels wide, every right-hand child moves left by 858 - 600 = 258. The volume slider
    // goes from x 667 to 409, and the right half goes from 818 to 560.
    EXPECT_EQ (bar.outputVolumeSlider->getBounds(), juce::Rectangle<int> (409, 0, 100, 24));
    EXPECT_EQ (bar.stereoWidthLeftSlider->getBounds(), juce::Rectangle<int> (519, 0, 40, 24));
    EXPECT_EQ (bar.stereoWidthDivider->getBounds(), juce::Rectangle<int> (559, 2, 1, 20));
    EXPECT_EQ (bar.stereoWidthRightSlider->getBounds(), juce::Rectangle<int> (560, 0, 40, 24));

    bar.setSize (1000, 24);
    EXPECT_EQ (bar.previousPresetButton->getBounds(), juce::Rectangle<int> (6, 0, 30, 24));
    // At 1000 pixels wide, the right half's 40 pixels end at the edge, at 1000 - 40 = 960. The
    // previous button stays at x 6.
    EXPECT_EQ (bar.stereoWidthRightSlider->getBounds(), juce::Rectangle<int> (960, 0, 40, 24));
}

TEST_F (ToolBarLayoutTest, WidgetsCarryTheirSettings)
{
    auto& bar = makeToolBar();

    EXPECT_EQ (bar.previousPresetButton->getButtonText(), "<");
    EXPECT_EQ (bar.nextPresetButton->getButtonText(), ">");
    EXPECT_EQ (bar.nextPresetButton->findColour (juce::TextButton::textColourOffId), juce::Colour (0xc0ffd05b));
    EXPECT_EQ (bar.presetBox->findColour (juce::ComboBox::textColourId), juce::Colour (0xc0ffd05b));
    EXPECT_FALSE (bar.presetBox->isTextEditable());
    EXPECT_EQ (bar.presetBox->getTextWhenNoChoicesAvailable(), "(no choices)");
    EXPECT_EQ (bar.oversamplingBox->getTextWhenNothingSelected(), "OF");

    EXPECT_EQ (bar.outputVolumeSlider->getSliderStyle(), juce::Slider::LinearBar);
    EXPECT_EQ ((int) bar.outputVolumeSlider->getProperties()["output_volume"], 1);
    EXPECT_EQ (bar.outputVolumeSlider->findColour (juce::Slider::backgroundColourId), juce::Colour (0xff212121));
    EXPECT_EQ (bar.outputVolumeSlider->findColour (juce::Slider::thumbColourId), juce::Colour (0xff878787));
    EXPECT_NEAR (bar.outputVolumeSlider->getInterval(), 0.1, 1e-6);

    EXPECT_EQ ((int) bar.stereoWidthRightSlider->getProperties()["stereo_width"], 1);
    EXPECT_EQ ((int) bar.stereoWidthLeftSlider->getProperties()["stereo_width"], -1);
    EXPECT_EQ (bar.stereoWidthLeftSlider->getInterval(), 0.01);
    EXPECT_EQ (bar.stereoWidthLeftSlider->getMaximum(), 2.0);

    for (auto* half : { bar.stereoWidthLeftSlider.get(), bar.stereoWidthRightSlider.get() })
    {
        EXPECT_TRUE (half->isEnabled());
        EXPECT_EQ (half->findColour (juce::Slider::backgroundColourId), juce::Colour (0xff555555));
        EXPECT_EQ (half->findColour (juce::Slider::trackColourId), juce::Colour (0xff808080));
        EXPECT_EQ (half->findColour (juce::Slider::thumbColourId), juce::Colour (0xa0ffffff));
    }

    // The divider is painted into an image of its own size. The middle pixel shows the fill
    // colour.
    juce::Image divider (juce::Image::ARGB, 1, 20, true);
    {
        juce::Graphics g (divider);
        bar.stereoWidthDivider->paintEntireComponent (g, false);
    }
    EXPECT_EQ (divider.getPixelAt (0, 10), juce::Colour (0xff555555));
}

TEST_F (ToolBarLayoutTest, StereoSpreadHalvesMirrorEachOther)
{
    setPlain (*processor, ParameterIds::stereoWidth, 0.5f);
    auto& bar = makeToolBar();
    pump();

    EXPECT_DOUBLE_EQ (bar.stereoWidthRightSlider->getValue(), 0.5);
    // The right half shows the width itself, 0.5. The left half shows 2 - 0.5 = 1.5.
    EXPECT_DOUBLE_EQ (bar.stereoWidthLeftSlider->getValue(), 1.5);

    // Dragging the left half moves the parameter through the right one.
    bar.stereoWidthLeftSlider->setValue (0.3, juce::sendNotificationSync);
    pump();
    // Setting the left half to 0.3 moves the right half and the parameter to 2 - 0.3 = 1.7.
    EXPECT_NEAR (bar.stereoWidthRightSlider->getValue(), 1.7, 1e-6);
    EXPECT_NEAR (plain (*processor, ParameterIds::stereoWidth), 1.7f, 1e-6f);

    // Only the left half snaps to 0.01: dragging the right half and letting
    // go leaves the width on the left half's step.
    {
        const juce::Slider::ScopedDragNotification drag (*bar.stereoWidthRightSlider);
        bar.stereoWidthRightSlider->setValue (1.234, juce::sendNotificationSync);
    }
    pump();
    // The right half is dragged to 1.234. When the drag ends, the left half snaps 2 - 1.234 =
    // 0.766 to 0.77, and that value is passed back, leaving 1.23 on the right half and on the
    // parameter.
    EXPECT_NEAR (bar.stereoWidthRightSlider->getValue(), 1.23, 1e-6);
    EXPECT_NEAR (bar.stereoWidthLeftSlider->getValue(), 0.77, 1e-6);
    EXPECT_NEAR (plain (*processor, ParameterIds::stereoWidth), 1.23f, 1e-6f);

    // Host automation moves the right half through the attachment, the left by the mirror.
    setPlain (*processor, ParameterIds::stereoWidth, 2.0f);
    pump();
    EXPECT_DOUBLE_EQ (bar.stereoWidthRightSlider->getValue(), 2.0);
    EXPECT_DOUBLE_EQ (bar.stereoWidthLeftSlider->getValue(), 0.0);
}

TEST_F (ToolBarLayoutTest, MonoInstanceGreysOutTheSpreadAndLeavesTheParameterAlone)
{
    // With isMono set, the halves are shown and greyed out. They never write to the width, so the
    // parameter keeps 1.4 and the listener counts nothing.
    processor->isMono = 1;
    setPlain (*processor, ParameterIds::stereoWidth, 1.4f);
    int hostNotifications = 0;

    struct Counter : juce::AudioProcessorParameter::Listener
    {
        int& count;
        explicit Counter (int& c) : count (c) {}
        void parameterValueChanged (int, float) override { ++count; }
        void parameterGestureChanged (int, bool) override {}
    } counter (hostNotifications);

    auto* width = processor->valueTreeState.getParameter (ParameterIds::stereoWidth);
    width->addListener (&counter);

    auto& bar = makeToolBar();
    pump (60);

    EXPECT_FLOAT_EQ (plain (*processor, ParameterIds::stereoWidth), 1.4f);
    EXPECT_EQ (hostNotifications, 0);
    EXPECT_NEAR (bar.stereoWidthRightSlider->getValue(), 1.4, 1e-6);
    // Even in mono, the halves still show the stored width: 1.4 on the right and 2 - 1.4 = 0.6 on
    // the left.
    EXPECT_NEAR (bar.stereoWidthLeftSlider->getValue(), 0.6, 1e-6);

    for (auto* half : { bar.stereoWidthLeftSlider.get(), bar.stereoWidthRightSlider.get() })
    {
        EXPECT_FALSE (half->isEnabled());

        for (auto colourId : { juce::Slider::backgroundColourId, juce::Slider::thumbColourId, juce::Slider::trackColourId })
            EXPECT_EQ (half->findColour (colourId), juce::Colour (0xff696969));
    }

    // Closing and opening the window again changes nothing either.
    closeToolBar();
    makeToolBar();
    pump (60);
    EXPECT_FLOAT_EQ (plain (*processor, ParameterIds::stereoWidth), 1.4f);
    EXPECT_EQ (hostNotifications, 0);

    width->removeListener (&counter);
}

// Whatever width a project stored, on the 0.01 steps of the left half or
// between them, at either end of the range, stereo or mono: opening, closing
// and opening the window again leave it exactly as it was and tell the host
// nothing, neither a change nor a gesture. The halves only show it.
TEST_F (ToolBarLayoutTest, OpeningTheWindowLeavesAnyStoredWidthAloneAndTellsTheHostNothing)
{
    struct HostEar : juce::AudioProcessorParameter::Listener
    {
        int changes = 0, gestures = 0;
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override { ++gestures; }
    };

    // The widths cover both ends of the range, values on the 0.01 steps and values between steps,
    // such as 1.237 and 0.005.
    const float widths[] = { 1.237f, 0.333f, 1.995f, 0.005f, 0.0f, 2.0f, 1.4f };

    for (const auto mono : { false, true })
    {
        for (const auto width : widths)
        {
            SCOPED_TRACE ((mono ? "mono, width " : "stereo, width ") + std::to_string (width));
            processor->isMono = mono ? 1 : 0;
            setPlain (*processor, ParameterIds::stereoWidth, width);
            const auto stored = plain (*processor, ParameterIds::stereoWidth);

            HostEar host;
            auto* parameter = processor->valueTreeState.getParameter (ParameterIds::stereoWidth);
            parameter->addListener (&host);

            for (int opening = 0; opening < 2; ++opening)
            {
                auto& bar = makeToolBar();
                pump (60);

                EXPECT_NEAR (bar.stereoWidthRightSlider->getValue(), stored, 1e-6);
                // The left half shows 2 - stored rounded to 0.01. For 1.237, that is 0.763, which
                // becomes 76.3, rounds to 76 and gives 0.76. The parameter itself keeps 1.237.
                EXPECT_NEAR (bar.stereoWidthLeftSlider->getValue(), std::round ((2.0 - stored) * 100.0) / 100.0, 1e-6);
                closeToolBar();
                pump (20);
            }

            parameter->removeListener (&host);
            // The value is compared exactly, not within a tolerance. Any write to the parameter
            // would show up here, as would any call counted by HostEar.
            EXPECT_EQ (plain (*processor, ParameterIds::stereoWidth), stored);
            EXPECT_EQ (host.changes, 0);
            EXPECT_EQ (host.gestures, 0);
        }
    }
}

TEST_F (ToolBarLayoutTest, OversamplingBoxMapsItemsToFactorExponents)
{
    auto& bar = makeToolBar();
    const char* texts[] = { "x1", "x2", "x4", "x8", "x16" };

    ASSERT_EQ (bar.oversamplingBox->getNumItems(), 5);

    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (texts[i]);
        EXPECT_EQ (bar.oversamplingBox->getItemText (i), texts[i]);
        // Item i has id i + 1 and sets the oversampling parameter to exponent i. For example, "x8"
        // is id 4 and exponent 3.
        EXPECT_EQ (bar.oversamplingBox->getItemId (i), i + 1);

        bar.oversamplingBox->setSelectedId (i + 1, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (plain (*processor, ParameterIds::oversampling), (float) i);
    }

    for (int exponent = 4; exponent >= 0; --exponent)
    {
        // In the other direction, each exponent set on the parameter selects the matching text
        // once pump() has run.
        setPlain (*processor, ParameterIds::oversampling, (float) exponent);
        pump (10);
        EXPECT_EQ (bar.oversamplingBox->getText(), texts[exponent]);
    }
}

TEST_F (ToolBarLayoutTest, ClosingWhileTheHostAutomatesLeavesNoListenerBehind)
{
    makeToolBar();
    closeToolBar();

    // Each change would reach a deleted tool bar or attachment if any were left.
    for (int i = 0; i < 5; ++i)
    {
        setPlain (*processor, ParameterIds::oversampling, (float) i);
        setPlain (*processor, ParameterIds::stereoWidth, 0.4f * (float) i);
        setPlain (*processor, ParameterIds::outputVolume, 0.2f * (float) i);
    }

    pump();
    // This test passes as long as the changes above run without crashing.
    SUCCEED();
}

TEST_F (ToolBarLayoutTest, RendersToAnImage)
{
    fillFactory (3);
    setPlain (*processor, ParameterIds::stereoWidth, 1.3f);
    setPlain (*processor, ParameterIds::outputVolume, 0.7f);
    auto& bar = makeToolBar();
    pump();

    juce::Image image (juce::Image::ARGB, 858, 24, true);
    {
        juce::Graphics g (image);
        bar.paintEntireComponent (g, false);
    }

    // Where nothing covers it, the tool bar's own ground shows.
    EXPECT_EQ (image.getPixelAt (2, 12), juce::Colour (0xff383838));

    // The PNG is written only when the environment variable names a path. The old file is deleted
    // first because a JUCE FileOutputStream opened on an existing file appends to it.
    if (const auto path = juce::SystemStats::getEnvironmentVariable ("ZORV_TOOLBAR_PNG", {}); path.isNotEmpty())
    {
        juce::File file (path);
        file.deleteFile();
        juce::FileOutputStream output (file);
        juce::PNGImageFormat().writeImageToStream (image.rescaled (858 * 2, 48), output);
    }
}

TEST_F (ToolBarLayoutTest, HostAutomationFromAnotherThreadWhileTheWindowOpensAndCloses)
{
    std::atomic<bool> running { true };
    auto& state = processor->valueTreeState;

    // As a VST3 host's audio thread: parameter changes land on their
    // listeners on this thread, and the attachments must hand them over.
    std::thread host ([&]
    {
        // A fixed seed gives the same sequence of values on every run. The thread keeps setting
        // all three parameters until running is cleared.
        juce::Random random (7);

        while (running.load())
            for (const auto* id : { ParameterIds::stereoWidth, ParameterIds::oversampling, ParameterIds::outputVolume })
                state.getParameter (id)->setValueNotifyingHost (random.nextFloat());
    });

    for (int round = 0; round < 20; ++round)
    {
        auto& bar = makeToolBar();
        pump (5);
        // Each round moves the left half while the second thread is also writing the width, and
        // then closes the window.
        bar.stereoWidthLeftSlider->setValue (0.1 * round, juce::sendNotificationSync);
        pump (5);
        closeToolBar();
    }

    running = false;
    host.join();
    pump();

    // Once the host stands still, a new window shows what it left behind.
    auto& bar = makeToolBar();
    pump();
    // Once the second thread has stopped and pump() has run, the new window's widgets match the
    // values left in the parameters.
    EXPECT_NEAR (bar.stereoWidthRightSlider->getValue(), plain (*processor, ParameterIds::stereoWidth), 0.006);
    EXPECT_EQ (bar.oversamplingBox->getSelectedItemIndex(), juce::roundToInt (plain (*processor, ParameterIds::oversampling)));
}
