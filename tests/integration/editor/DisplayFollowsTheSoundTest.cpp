// A sine rendered through the built Zorv.vst3, then the editor opened on the
// X server as a user opens a plug-in that is playing: the snapshot's
// spectrum peaks where the analyser's point mapping puts the sine's
// frequency, and its scope repeats with the sine's period.

#include "../HostRunner.h"
#include "support/DisplayPixels.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>

using namespace integration;

namespace
{
    // The editor's display area: (0, 85, 858, 200), a pane of 0.49 of its
    // width on either side, with 6-pixel strips at the edges and between.
    constexpr int editorWidth = 858, displayTop = 85, displayHeight = 200;
    const int paneWidth = juce::roundToInt ((float) editorWidth * 0.49f);
    const juce::Rectangle<int> scopePane { 6, displayTop, paneWidth, displayHeight };
    const juce::Rectangle<int> spectrumPane { editorWidth - paneWidth - 6, displayTop, paneWidth, displayHeight };

    // The analyser: a 2048-point transform, its 512 points on a skewed
    // frequency axis, point i showing bin 1024 (1 - (1 - i / 512)^0.2).
    constexpr int fftSize = 2048, spectrumPoints = 512;

    int binForPoint (int i)
    {
        const auto p = 1.0f - std::exp (std::log (1.0f - (float) i * (1.0f / (float) spectrumPoints)) * 0.2f);
        return juce::jlimit (0, fftSize / 2, (int) (p * (float) fftSize * 0.5f));
    }

    // Point i is drawn at x = width * i / 511, in whole pixels.
    int pointX (int i) { return paneWidth * i / (spectrumPoints - 1); }

    // The scope keeps one point every (0.1 s * rate / 512) samples, truncated,
    // and spreads its 512 points over the pane.
    double scopePeriods (double frequency, double rate)
    {
        const auto decimation = (int) ((double) 0.1f * rate / 512.0);
        return 512.0 * decimation * frequency / rate;
    }

    struct Case
    {
        double frequency, rate;
    };

    std::ostream& operator<< (std::ostream& os, const Case& c)
    {
        return os << c.frequency << " Hz at " << c.rate << " Hz";
    }

    class DisplayFollowsTheSound : public HostTest, public ::testing::WithParamInterface<Case> {};

    TEST_P (DisplayFollowsTheSound, SpectrumPeaksAtTheSineAndTheScopeRepeatsWithItsPeriod)
    {
        const auto [frequency, rate] = GetParam();
        const auto run = runZorv ({ "--generate", "sine:" + juce::String (frequency) + ":0.6:0.8",
                                    "--rate", juce::String (rate), "--block", "512",
                                    "--output", path ("out.wav"), "--editor-snapshot", path ("editor.png") });
        ASSERT_EQ (run.exitCode, 0) << run.err.joinIntoString ("\n");

        const auto image = juce::ImageFileFormat::loadFrom (file ("editor.png"));
        ASSERT_TRUE (image.isValid());
        ASSERT_EQ (image.getWidth(), editorWidth);

        // The strongest bin is the one nearest the sine; the points that
        // show it are where the curve peaks.
        const auto bin = juce::roundToInt (frequency * fftSize / rate);
        int firstPoint = -1, lastPoint = -1;

        for (int i = 0; i < spectrumPoints; ++i)
            if (binForPoint (i) == bin)
            {
                if (firstPoint < 0)
                    firstPoint = i;
                lastPoint = i;
            }

        ASSERT_GE (firstPoint, 0) << "bin " << bin << " is shown";

        // The line is a pixel wide, so its tip may spill one pixel aside.
        const auto peak = displays::topmostLit (image, spectrumPane);
        EXPECT_GE (peak.x, pointX (firstPoint) - 1);
        EXPECT_LE (peak.x, pointX (lastPoint) + 1);
        // 0.8 of full scale, half wet and half dry, reads close to the top.
        EXPECT_GE (peak.y, 0);
        EXPECT_LT (peak.y, displayHeight / 4);

        EXPECT_NEAR (displays::strongestRepetition (image, scopePane), scopePeriods (frequency, rate), 1.0);
    }

    // 1 kHz at 44.1 kHz: bin 46, points 106 and 107, x 86 to 88; the scope
    // spans 4096 samples, 92.9 periods. The others move both.
    INSTANTIATE_TEST_SUITE_P (Sines, DisplayFollowsTheSound,
                              ::testing::Values (Case { 1000.0, 44100.0 }, Case { 500.0, 44100.0 },
                                                 Case { 1000.0, 48000.0 }));
}
