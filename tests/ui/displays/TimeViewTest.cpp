// The scope pane: where the two rows' samples land, how out-of-range and NaN
// samples are drawn, and how the output envelope brightens the line. An odd
// height of 201 puts the middle line exactly on pixel row 100, so its colour
// can be read unblended.

#include "ui/displays/TimeView.h"
#include "support/TestHelpers.h"
#include "ui/displays/DisplayTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace displays;

namespace
{
    class TimeViewTest : public ::testing::Test
    {
    protected:
        TimeViewTest()
        {
            processor->envelopeLevel.store (0.0f);
            fillScope (*processor, 0.0f);
        }

        juce::Image draw (int width, int height)
        {
            view.setBounds (0, 0, width, height);
            return render (view);
        }

        std::unique_ptr<BRNAudioPluginProcessor> processor = test::makeProcessor (44100.0, 512);
        TimeView view { *processor, processor->valueTreeState };
    };
}

TEST_F (TimeViewTest, SilenceIsOneMidHeightLineAtHalfBrightness)
{
    const auto image = draw (512, 201);

    for (const int x : { 1, 100, 256, 510 })
    {
        EXPECT_TRUE (colourNear (image, x, 100, royalBlueHalf));
        EXPECT_TRUE (isBlack (image, x, 99)) << "x " << x;
        EXPECT_TRUE (isBlack (image, x, 101)) << "x " << x;
        EXPECT_TRUE (isBlack (image, x, 20)) << "x " << x;
    }

    // The last of the 512 points lies at 511/512 of the width.
    EXPECT_TRUE (isBlack (image, 511, 100));
}

TEST_F (TimeViewTest, EnvelopeBrightensTheLineUpToFullBrightness)
{
    const std::pair<float, Rgb> cases[] { { 0.0f, royalBlueHalf },
                                          { 0.25f, royalBlueThreeQuarters },
                                          { 0.5f, royalBlueFull },
                                          { 0.8f, royalBlueFull },
                                          { 3.0f, royalBlueFull },
                                          { std::numeric_limits<float>::quiet_NaN(), royalBlueHalf } };

    for (const auto& [envelope, expected] : cases)
    {
        SCOPED_TRACE ("envelope " + std::to_string (envelope));
        processor->envelopeLevel.store (envelope);
        const auto image = draw (512, 201);
        EXPECT_TRUE (colourNear (image, 256, 100, expected));
    }

    // Full brightness is brighter than royal blue's own 0xff4169e1.
    EXPECT_GT (royalBlueFull.b, 0xe1);
}

TEST_F (TimeViewTest, BothRowsAreDrawnRowOneOverRowZero)
{
    // Quarter height for 0.5, three quarters for -0.5.
    fillRow (*processor, 0, 0.5f);
    fillRow (*processor, 1, -0.5f);
    const auto image = draw (512, 200);

    EXPECT_TRUE (isLit (image, 256, 50));
    EXPECT_TRUE (isLit (image, 256, 149));
    EXPECT_TRUE (isBlack (image, 256, 100));

    // Where they cross, the row drawn last decides the colour it blends over.
    fillRow (*processor, 0, 0.0f);
    fillRow (*processor, 1, 0.0f);
    const auto both = draw (512, 201);
    EXPECT_TRUE (colourNear (both, 256, 100, royalBlueHalf));
}

TEST_F (TimeViewTest, SamplesBeyondFullScaleAreDrawnAtTheEdges)
{
    const std::tuple<float, int, int> cases[] { { 2.5f, 0, 1 }, { -3.0f, 199, 198 }, { 1.0f, 0, 1 } };

    for (const auto& [value, edgeRow, innerRow] : cases)
    {
        SCOPED_TRACE ("sample " + std::to_string (value));
        fillScope (*processor, value);
        processor->scopeBuffer[0][0].store (0.0f);
        processor->scopeBuffer[1][0].store (0.0f);
        const auto image = draw (512, 200);

        for (const int x : { 20, 256, 500 })
        {
            EXPECT_TRUE (isLit (image, x, edgeRow)) << "x " << x;
            EXPECT_TRUE (isBlack (image, x, innerRow)) << "x " << x;
            EXPECT_TRUE (isBlack (image, x, 100)) << "x " << x;
        }
    }
}

TEST_F (TimeViewTest, FirstSampleBeyondFullScaleStartsOutsideAndRunsInFromTheEdge)
{
    // 5120 wide: ten pixels per point. From (0, y0) to (10, 100) the line
    // crosses row 50 at x = 10 * (y0 - 50.5) / (y0 - 100): for 2.5 (y0 = -300)
    // at 8.8; limited to 1 (y0 = 0) it would cross at 5. Likewise for -3.
    const std::tuple<float, int> cases[] { { 2.5f, 50 }, { -3.0f, 149 } };

    for (const auto& [value, row] : cases)
    {
        SCOPED_TRACE ("sample 0 = " + std::to_string (value));
        fillScope (*processor, 0.0f);
        processor->scopeBuffer[0][0].store (value);
        processor->scopeBuffer[1][0].store (value);
        const auto image = draw (5120, 200);

        EXPECT_TRUE (isLit (image, 8, row));
        EXPECT_TRUE (isBlack (image, 5, row));
        EXPECT_TRUE (isBlack (image, 0, row));
    }
}

TEST_F (TimeViewTest, NaNSamplesAreDrawnAsZero)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();

    fillScope (*processor, nan);
    auto image = draw (512, 201);
    EXPECT_TRUE (colourNear (image, 256, 100, royalBlueHalf));
    EXPECT_TRUE (isBlack (image, 256, 20));

    // A NaN in a line at 0.5 pulls it down to the middle at its own point only;
    // a NaN first sample starts the path in the middle.
    fillScope (*processor, 0.5f);

    for (size_t row : { 0u, 1u })
    {
        processor->scopeBuffer[row][0].store (nan);
        processor->scopeBuffer[row][256].store (nan);
    }

    image = draw (512, 201);
    EXPECT_TRUE (isLit (image, 256, 100));
    EXPECT_TRUE (isLit (image, 0, 100));
    EXPECT_TRUE (isBlack (image, 200, 100));
    EXPECT_TRUE (isLit (image, 200, 50));
}

TEST_F (TimeViewTest, InfiniteOrHugeFirstSampleStillRunsInFromTheEdge)
{
    // However far off it starts, the first segment comes in almost straight
    // down from the top (or up from the bottom) edge at x = 0 to 10, and the
    // rest of the line stays in the middle.
    constexpr auto inf = std::numeric_limits<float>::infinity();
    const std::tuple<float, int> cases[] { { inf, 50 }, { -inf, 149 }, { 1.0e30f, 50 }, { -1.0e30f, 149 } };

    for (const auto& [value, row] : cases)
    {
        SCOPED_TRACE ("sample 0 = " + std::to_string (value));
        fillScope (*processor, 0.0f);
        processor->scopeBuffer[0][0].store (value);
        processor->scopeBuffer[1][0].store (value);
        const auto image = draw (5120, 200);

        EXPECT_TRUE (isLit (image, 9, row));
        EXPECT_TRUE (isBlack (image, 5, row));
        EXPECT_TRUE (isLit (image, 1000, 100));
        EXPECT_TRUE (isBlack (image, 1000, 50));
    }

    // Infinite samples elsewhere are limited to the edges.
    fillScope (*processor, inf);
    processor->scopeBuffer[0][0].store (0.0f);
    processor->scopeBuffer[1][0].store (0.0f);
    const auto image = draw (512, 200);
    EXPECT_TRUE (isLit (image, 256, 0));
    EXPECT_TRUE (isBlack (image, 256, 100));
}

TEST_F (TimeViewTest, TraceRunsFromTheOldestPointToTheNewestWithoutASeam)
{
    // A slow sine, 400 points per cycle at 0.8 of full scale, written as the
    // engine writes it: point k of its last 512 lands in column (w + k) % 512,
    // so with the write position w mid-row the newest point sits just left of
    // the oldest. Drawn from the oldest on, neighbouring columns differ by at
    // most the sine's own step, 0.8 * 2 pi / 400 * 100 = 1.26 pixels (at 200
    // pixels' height); drawn in buffer order, the jump from point 511 to
    // point 0 (0.79 of full scale, 79 pixels) shows at x = w.
    constexpr int writePosition = 300;
    constexpr double pointsPerCycle = 400.0;

    for (size_t row : { 0u, 1u })
        for (int k = 0; k < 512; ++k)
            processor->scopeBuffer[row][(size_t) ((writePosition + k) % 512)]
                .store (0.8f * (float) std::sin (juce::MathConstants<double>::twoPi * k / pointsPerCycle));

    processor->scopeWriteIndex = writePosition;
    const auto image = draw (512, 200);

    // The middle of the lit pixels in each column: the trace's height there.
    const auto traceAt = [&image] (int x)
    {
        double sum = 0.0;
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            if (isLit (image, x, y))
            {
                sum += y;
                ++count;
            }

        return count > 0 ? sum / count : -1000.0;
    };

    // The sine starts at 0: the trace starts in the middle, rising.
    EXPECT_NEAR (traceAt (1), 99.5, 2.0);

    const auto sineStep = 0.8 * juce::MathConstants<double>::twoPi / pointsPerCycle * 100.0;
    double largestJump = 0.0;
    int largestAt = 0;

    for (int x = 1; x < 510; ++x)
    {
        const auto jump = std::abs (traceAt (x + 1) - traceAt (x));

        if (jump > largestJump)
        {
            largestJump = jump;
            largestAt = x;
        }
    }

    // One pixel more for the stroke's own anti-aliasing.
    EXPECT_LE (largestJump, sineStep + 1.0) << "between x = " << largestAt << " and " << largestAt + 1;
}
