/*
 * Opens the control row in a window of its own through RowTest and checks its fixed layout: the
 * direct children in creation order with their bounds, the widgets inside each stage panel, one
 * LFO strip with its local mix strip, pixels of the row's own painting, and an optional PNG
 * picture. expectChildren compares children by index, so a change in creation order fails a test
 * even when every place is right. Parameters set before openRow are the ones the new row starts
 * from.
 */
#include "ControlRowTestSupport.h"

using rowtest::RowTest;
using rowtest::find;

namespace
{
    // Expected name and bounds of one child, in its parent's coordinates.
    struct Placed
    {
        const char* name;
        juce::Rectangle<int> bounds;
    };

    // The count is checked with ASSERT so that, on a mismatch, the function returns before the
    // loop can index past the real children; then child i must match expected[i] in name, bounds
    // and visibility.
    void expectChildren (juce::Component& parent, const std::vector<Placed>& expected)
    {
        ASSERT_EQ (parent.getNumChildComponents(), (int) expected.size()) << parent.getName();

        for (size_t i = 0; i < expected.size(); ++i)
        {
            auto* child = parent.getChildComponent ((int) i);
            EXPECT_EQ (child->getName(), juce::String (expected[i].name)) << parent.getName() << " child " << i;
            EXPECT_EQ (child->getBounds(), expected[i].bounds) << expected[i].name;
            EXPECT_TRUE (child->isVisible()) << expected[i].name;
        }
    }
}

class ControlRowLayout : public RowTest {};

// The six panels are created right to left, fx_panel at 725 first and high_pass_panel at 0 sixth,
// each 145 wide and 134 tall. Each LFO strip starts at y 134, and the local mix after it overlaps
// that strip's last 12 pixels (local_mix0 at 133 = 145 - 12). latch_mode comes last and straddles
// the border at 290 (279 + 31 = 310).
TEST_F (ControlRowLayout, EighteenChildrenInCreationOrderAtFixedPlaces)
{
    openRow();
    EXPECT_EQ (row->getWidth(), 870);
    EXPECT_EQ (row->getHeight(), 400);

    expectChildren (*row, {
        { "fx_panel",         { 725, 0, 145, 134 } },
        { "filter_panel",     { 580, 0, 145, 134 } },
        { "crush_panel",      { 435, 0, 145, 134 } },
        { "zorv_panel",       { 290, 0, 145, 134 } },
        { "distortion_panel", { 145, 0, 145, 134 } },
        { "high_pass_panel",  { 0, 0, 145, 134 } },
        { "hp_lfo",           { 0, 134, 145, 141 } },
        { "local_mix0",       { 133, 134, 12, 141 } },
        { "distortion_lfo",   { 145, 134, 145, 141 } },
        { "local_mix1",       { 278, 134, 12, 141 } },
        { "zorv_lfo",         { 290, 134, 145, 141 } },
        { "local_mix2",       { 423, 134, 12, 141 } },
        { "crush_lfo",        { 435, 134, 145, 141 } },
        { "local_mix3",       { 568, 134, 12, 141 } },
        { "filter_lfo",       { 580, 134, 145, 141 } },
        { "local_mix4",       { 713, 134, 12, 141 } },
        { "fx_lfo",           { 725, 134, 145, 141 } },
        { "latch_mode",       { 279, 55, 31, 24 } },
    });

    // The main window is narrower than the row: nothing follows its width.
    row->setSize (858, 280);
    // After the resize fx_panel still ends at x 870, past the new width of 858.
    EXPECT_EQ (find (*row, "fx_panel")->getBounds(), juce::Rectangle<int> (725, 0, 145, 134));
    EXPECT_EQ (find (*row, "latch_mode")->getBounds(), juce::Rectangle<int> (279, 55, 31, 24));
}

// The rotary knob sits at 40, 39, 65, 65 in every panel, yet its index among the panel's children
// differs, e.g. crossfade_slider comes before drive_slider.
TEST_F (ControlRowLayout, StagePanelsPlaceTheirWidgetsInTheCell)
{
    openRow();

    const std::vector<std::pair<const char*, std::vector<Placed>>> panels {
        { "high_pass_panel",  { { "high_pass_slider", { 40, 39, 65, 65 } }, { "high_pass_label", { 32, 12, 80, 24 } },
                                { "hp_resonance_slider", { 42, 104, 60, 24 } } } },
        { "distortion_panel", { { "crossfade_slider", { 42, 104, 60, 24 } }, { "drive_slider", { 40, 39, 65, 65 } },
                                { "drive_switch", { 32, 9, 80, 30 } } } },
        { "zorv_panel",       { { "zorv_slider", { 40, 39, 65, 65 } }, { "zorv_label", { 54, 95, 38, 24 } },
                                { "zorv_switch", { 32, 9, 80, 30 } } } },
        { "crush_panel",      { { "bit_depth_slider", { 40, 39, 65, 65 } }, { "crush_switch", { 32, 9, 80, 30 } } } },
        { "filter_panel",     { { "filter_label", { 39, 3, 80, 24 } }, { "filter_cutoff_slider", { 40, 39, 65, 65 } },
                                { "filter_resonance_slider", { 42, 104, 60, 24 } }, { "low_pass_switch", { 32, 9, 80, 30 } } } },
        { "fx_panel",         { { "output_label", { 33, 12, 79, 24 } }, { "mix_slider", { 40, 39, 65, 65 } },
                                { "env_button", { 52, 106, 41, 24 } } } },
    };

    // find searches depth first and returns the first component with that name and type, so panel
    // names must be unique within the row.
    for (const auto& [panel, widgets] : panels)
        expectChildren (*find (*row, panel), widgets);

    // Ranges come from the parameters through the attachments.
    auto& drive = widget<juce::Slider> ("distortion_panel", "drive_slider");
    EXPECT_EQ (drive.getMaximum(), 100.0);
    EXPECT_EQ (drive.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (widget<juce::Slider> ("high_pass_panel", "hp_resonance_slider").getSliderStyle(), juce::Slider::LinearHorizontal);
    // The tooltip is compared verbatim, trailing newline included.
    EXPECT_EQ (widget<juce::Button> ("zorv_panel", "zorv_switch").getTooltip(), "Zorv On\n");
    EXPECT_EQ (widget<juce::Button> ("crush_panel", "crush_switch").getButtonText(), "CRUSH");
}

TEST_F (ControlRowLayout, LfoStripAndLocalMixStrip)
{
    openRow();

    // lfo_led and lfo_reset_button share the same bounds, as do lfo_sub_slider and lfo_slider, and
    // expectChildren requires all of them to be visible.
    expectChildren (*find (*row, "crush_lfo"), {
        { "lfo_led",           { 102, 110, 25, 18 } },
        { "lfo_sub_slider",    { 42, 36, 60, 60 } },
        { "lfo_slider",        { 42, 36, 60, 60 } },
        { "lfo_sine_button",   { 14, 36, 25, 27 } },
        { "lfo_square_button", { 14, 73, 25, 25 } },
        { "lfo_saw_button",    { 16, 108, 21, 23 } },
        { "lfo_amount_slider", { 42, 107, 60, 24 } },
        { "lfo_sync_button",   { 102, 54, 25, 25 } },
        { "lfo_switch_button", { 10, 10, 32, 16 } },
        { "lfo_reset_button",  { 102, 110, 25, 18 } },
    });

    auto& strip = *find (*row, "crush_lfo");
    auto& reset = *find<juce::Button> (strip, "lfo_reset_button");
    // The property is read back as an int and must equal 1.
    EXPECT_EQ ((int) reset.getProperties()["tick_reset"], 1);
    EXPECT_EQ (find<juce::Button> (strip, "lfo_switch_button")->getButtonText(), "LFO");
    EXPECT_EQ (find<juce::Slider> (strip, "lfo_sub_slider")->getMaximum(), 4.0);

    // local_mix3 lies in the crush column, at 568 = 580 - 12, and its single slider fills it from
    // 0, 0.
    auto& mix = *find (*row, "local_mix3");
    ASSERT_EQ (mix.getNumChildComponents(), 1);
    auto* slider = dynamic_cast<juce::Slider*> (mix.getChildComponent (0));
    ASSERT_NE (slider, nullptr);
    EXPECT_EQ (slider->getName(), "local_mix");
    EXPECT_EQ (slider->getBounds(), juce::Rectangle<int> (0, 0, 12, 141));
    EXPECT_EQ (slider->getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_TRUE ((bool) slider->getProperties()["LED"]);

    // The slider is bound to the wet amount of the stage above it.
    slider->setValue (0.25, juce::sendNotificationSync);
    // sendNotificationSync delivers the change to the attachment at once, so the parameter is read
    // without pumping the message loop.
    EXPECT_FLOAT_EQ (get ("local_mix3"), 0.25f);
}

TEST_F (ControlRowLayout, DrawsTheBandAndTheChevrons)
{
    openRow();
    // The image is cleared to transparent and has the row's size, so any alpha above zero comes
    // from the row.
    juce::Image image (juce::Image::ARGB, 870, 400, true);
    {
        juce::Graphics g (image);
        // paint draws only the row itself and none of its children, so panels and strips do not
        // cover the pixels checked below.
        row->paint (g);
    }

    // The band behind the strips, transparent above it except on the chevrons.
    EXPECT_EQ (image.getPixelAt (60, 300).getARGB(), juce::Colour (0xf1292929).getARGB());
    // At x 60 the band covers y 300 but not y 134, so its top lies below the first strip row
    // there.
    EXPECT_EQ (image.getPixelAt (60, 20).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (60, 134).getAlpha(), 0);

    // The tip of each chevron lies 4 pixels into the right-hand panel.
    for (int border : { 145, 435, 580, 725 })
    {
        // y 67 is mid-height of the 134-pixel panels: the tip is opaque and black at border + 3,
        // and the pixel at border + 12 is empty.
        EXPECT_GT (image.getPixelAt (border + 3, 67).getAlpha(), 200) << border;
        EXPECT_EQ (image.getPixelAt (border + 3, 67).getBrightness(), 0.0f) << border;
        EXPECT_EQ (image.getPixelAt (border + 12, 67).getAlpha(), 0) << border;
        EXPECT_GT (image.getPixelAt (border - 6, 1).getAlpha(), 200) << border;
        EXPECT_EQ (image.getPixelAt (border - 20, 67).getAlpha(), 0) << border;
    }
}

// Renders the row over the window's background for a look at it; written only
// when ZORV_CONTROL_ROW_PNG names a file.
TEST_F (ControlRowLayout, Snapshot)
{
    // An unset variable yields the empty default, and the test skips.
    const auto path = juce::SystemStats::getEnvironmentVariable ("ZORV_CONTROL_ROW_PNG", {});

    if (path.isEmpty())
        GTEST_SKIP() << "set ZORV_CONTROL_ROW_PNG to write a picture";

    // Set before openRow, so the row is built showing these values; each LFO index turns on a
    // different setting in a different strip.
    for (const auto* id : { ParameterIds::driveOn, ParameterIds::zorvOn, ParameterIds::crushOn, ParameterIds::lpOn })
        set (id, 1.0f);

    set (ParameterIds::drive, 40.0f);
    set (ParameterIds::latch, 1.0f);
    set (ParameterIds::lfoSwitch (1), 1.0f);
    set (ParameterIds::lfoSync (2), 1.0f);
    set (ParameterIds::lfoType (3), 1.0f);
    set (ParameterIds::envelopeFollower, 1.0f);
    openRow();
    // Lets timers and posted updates run; the strips show their sync switch only from their timer.
    rowtest::pump (50);

    juce::Image image (juce::Image::ARGB, 870, 400, true);
    {
        juce::Graphics g (image);
        // Unlike the layout test, the picture has an opaque background, and paintEntireComponent
        // draws the children over it too.
        g.fillAll (juce::Colour (0xff383838));
        row->paintEntireComponent (g, false);
    }

    juce::File file (path);
    // The old file is deleted first because FileOutputStream appends to an existing file.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}
