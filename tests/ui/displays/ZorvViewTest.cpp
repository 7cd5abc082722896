// The display area: its two panes, their bounds and the strips between them.

#include "ui/displays/ZorvView.h"
#include "support/TestHelpers.h"
#include "ui/displays/DisplayTestHelpers.h"

#include <gtest/gtest.h>

using namespace displays;

namespace
{
    // The view is built without setBounds, so the first test sees the size it gives itself.
    class ZorvViewTest : public ::testing::Test
    {
    protected:
        std::unique_ptr<BRNAudioPluginProcessor> processor = test::makeProcessor (44100.0, 512);
        ZorvView view { *processor, processor->valueTreeState };
    };
}

TEST_F (ZorvViewTest, HoldsTheScopeThenTheSpectrumEachRedrawingEvery33ms)
{
    // 600 by 400 is the view's own size before anything resizes it.
    EXPECT_EQ (view.getWidth(), 600);
    EXPECT_EQ (view.getHeight(), 400);
    ASSERT_EQ (view.getNumChildComponents(), 2);

    // Child order is part of the layout: index 0 is the scope on the left and index 1 the spectrum
    // on the right.
    auto* time = dynamic_cast<TimeView*> (view.getChildComponent (0));
    auto* spectral = dynamic_cast<SpectralView*> (view.getChildComponent (1));
    ASSERT_NE (time, nullptr);
    ASSERT_NE (spectral, nullptr);
    EXPECT_EQ (time->getName(), "time_view");
    EXPECT_EQ (spectral->getName(), "spectral_view");
    EXPECT_TRUE (time->isVisible());
    EXPECT_TRUE (spectral->isVisible());
    EXPECT_EQ (time->getTimerInterval(), 33);
    EXPECT_EQ (spectral->getTimerInterval(), 33);
}

TEST_F (ZorvViewTest, PanesTakeFortyNinePercentEachBetweenSixPixelStrips)
{
    // One case per view size, with the expected pane bounds and the width of the gap between the
    // panes.
    struct Case
    {
        int width, height;
        juce::Rectangle<int> time, spectral;
        int middleStrip;
    };

    // b = round (0.49 w): 420 at the editor's 858, 294 at the initial 600,
    // 424 (from 423.85) at 865; the middle strip is w - 2 b - 12 wide.
    const Case cases[] { { 858, 200, { 6, 0, 420, 200 }, { 432, 0, 420, 200 }, 6 },
                         { 600, 400, { 6, 0, 294, 400 }, { 300, 0, 294, 400 }, 0 },
                         { 865, 200, { 6, 0, 424, 200 }, { 435, 0, 424, 200 }, 5 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("width " + std::to_string (c.width));
        // The y of 85 only moves the view within its parent; child bounds stay relative to the
        // view, so they start at y = 0.
        view.setBounds (0, 85, c.width, c.height);

        EXPECT_EQ (view.getChildComponent (0)->getBounds(), c.time);
        EXPECT_EQ (view.getChildComponent (1)->getBounds(), c.spectral);
        // Worked gaps: 432 − 426 = 6 at 858, 300 − 300 = 0 at 600, and 435 − 430 = 5 at 865.
        EXPECT_EQ (c.spectral.getX() - c.time.getRight(), c.middleStrip);

        // A quarter of the way down, away from the lines of silence.
        const auto image = render (view);
        const auto y = c.height / 4;

        // The six outermost columns on each side must be the exact strip grey.
        for (int x = 0; x < 6; ++x)
        {
            EXPECT_TRUE (colourNear (image, x, y, strip, 0)) << "left strip";
            EXPECT_TRUE (colourNear (image, c.width - 1 - x, y, strip, 0)) << "right strip";
        }

        for (int x = c.time.getRight(); x < c.spectral.getX(); ++x)
            EXPECT_TRUE (colourNear (image, x, y, strip, 0)) << "middle strip";

        // The first and last column of each pane are black, so the strips stop exactly at the pane
        // bounds and do not overlap them.
        for (const int x : { c.time.getX(), c.time.getRight() - 1, c.spectral.getX(), c.spectral.getRight() - 1 })
            EXPECT_TRUE (isBlack (image, x, y)) << "pane edge at x " << x;
    }
}
