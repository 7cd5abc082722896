// The spectrum pane: where curve values land, the colour ramp of the 511
// segments and how narrow views share x positions.

#include "ui/displays/SpectralView.h"
#include "support/TestHelpers.h"
#include "ui/displays/DisplayTestHelpers.h"

#include <gtest/gtest.h>

using namespace displays;

namespace
{
    class SpectralViewTest : public ::testing::Test
    {
    protected:
        SpectralViewTest()
        {
            processor->envelopeLevel.store (0.0f);
            setCurve (0.0f);
        }

        void setCurve (float value) { processor->spectra.scopeData.fill (value); }

        juce::Image draw (int width, int height)
        {
            view.setBounds (0, 0, width, height);
            return render (view);
        }

        std::unique_ptr<BRNAudioPluginProcessor> processor = test::makeProcessor (44100.0, 512);
        SpectralView view { *processor, processor->valueTreeState };
    };
}

TEST_F (SpectralViewTest, ZeroSpectrumLiesAlongTheBottomEdge)
{
    const auto image = draw (420, 200);

    for (const int x : { 2, 100, 210, 418 })
    {
        EXPECT_TRUE (isLit (image, x, 199)) << "x " << x;
        EXPECT_TRUE (isBlack (image, x, 198)) << "x " << x;
        EXPECT_TRUE (isBlack (image, x, 100)) << "x " << x;
    }

    // Orange at the low end, azure at the high end.
    EXPECT_GT (pixel (image, 20, 199).r, pixel (image, 20, 199).b);
    EXPECT_GT (pixel (image, 400, 199).b, pixel (image, 400, 199).r);
}

TEST_F (SpectralViewTest, CurveValuesSetTheHeight)
{
    // 0.5 on a height of 201 is row 100 exactly, 1 the top edge.
    setCurve (0.5f);
    auto image = draw (420, 201);
    EXPECT_TRUE (isLit (image, 210, 100));
    EXPECT_TRUE (isBlack (image, 210, 99));
    EXPECT_TRUE (isBlack (image, 210, 101));

    setCurve (1.0f);
    image = draw (420, 200);
    EXPECT_TRUE (isLit (image, 210, 0));
    EXPECT_TRUE (isBlack (image, 210, 1));
}

TEST_F (SpectralViewTest, CurveAboveOneLeavesTheViewAtTheTop)
{
    setCurve (1.1f);
    const auto image = draw (420, 200);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_TRUE (isBlack (image, x, y)) << "(" << x << ", " << y << ")";
}

TEST_F (SpectralViewTest, SegmentColoursRampFromOrangeToAzureAfterABlueTick)
{
    // 5110 wide: segment i covers x = 10 (i - 1) to 10 i; a curve at 0.5 on a
    // height of 201 fills row 100, so the middle of each segment shows its
    // colour unblended.
    setCurve (0.5f);

    struct Case
    {
        int segment;
        float envelope;
        Rgb colour;
    };

    const Case cases[] { { 1, 0.5f, { 0, 128, 255 } },     // wraps: red 0, blue 255
                         { 2, 0.5f, { 255, 128, 0 } },     // red 256 - 1, blue 1 - 1
                         { 511, 0.5f, { 1, 129, 255 } },   // (1, 128, 254) at full brightness
                         { 2, 0.0f, { 128, 64, 0 } },      // silence: half brightness
                         { 256, 0.5f, { 255, 255, 253 } } }; // (128, 128, 127): grey, lifted to full brightness

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("segment " + std::to_string (c.segment) + ", envelope " + std::to_string (c.envelope));
        processor->envelopeLevel.store (c.envelope);
        const auto image = draw (5110, 201);
        EXPECT_TRUE (colourNear (image, 10 * (c.segment - 1) + 5, 100, c.colour));
    }
}

TEST_F (SpectralViewTest, BaseColoursOfTheSegments)
{
    const std::pair<int, juce::uint32> cases[] { { 1, 0xff0080ff }, { 2, 0xffff8000 }, { 3, 0xffff8000 },
                                                 { 4, 0xfffe8001 }, { 100, 0xffce8031 }, { 511, 0xff0180fe } };

    for (const auto& [i, argb] : cases)
        EXPECT_EQ (SpectralView::segmentColour (i).getARGB(), argb) << "segment " << i;
}

TEST_F (SpectralViewTest, NarrowViewDrawsTheFirstSegmentAsAVerticalStroke)
{
    // Below 511 pixels segment 1 runs from x = 0 to x = 0: with the curve
    // rising from 0 to 1 between points 0 and 1 it is a vertical blue stroke,
    // and everything after it runs along the top edge.
    setCurve (1.0f);
    processor->spectra.scopeData[0] = 0.0f;
    processor->envelopeLevel.store (0.5f);
    const auto image = draw (300, 200);

    for (const int y : { 50, 100, 150 })
    {
        const auto c = pixel (image, 0, y);
        EXPECT_GT (c.b, 100) << "y " << y;
        EXPECT_LT (c.r, 10) << "y " << y;
        EXPECT_TRUE (isBlack (image, 1, y)) << "y " << y;
    }

    EXPECT_TRUE (isLit (image, 150, 0));
}

TEST_F (SpectralViewTest, PointsLandOnWholePixels)
{
    // In the editor's 420-pixel pane point 118 lies at 420 * 118 / 511 = 96.99,
    // truncated to 96: a spike there rises straight up the line between
    // columns 95 and 96 and leaves column 97 dark at the top.
    processor->spectra.scopeData[118] = 1.0f;
    const auto image = draw (420, 200);

    EXPECT_TRUE (isLit (image, 95, 2));
    EXPECT_TRUE (isLit (image, 96, 2));
    EXPECT_TRUE (isBlack (image, 97, 2));
}
