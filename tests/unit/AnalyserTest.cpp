// The spectrum analyser: the curve a known signal draws, its display level,
// the log-frequency point table and the one-frame hand-over between threads.
// The tests run no message loop, so the analyser's timer never fires on its
// own: each test calls timerCallback itself where the timer would.

#include "engine/Spectra.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    constexpr double rate = 44100.0;
    constexpr int frameSize = Spectra<float>::fftSize;

    // A full-scale sine exactly on the centre of bin k.
    std::vector<float> binSine (int k, int numSamples)
    {
        return test::sine (k * rate / frameSize, rate, numSamples);
    }

    void feed (Spectra<float>& spectra, std::vector<float>& samples, size_t from = 0, size_t count = 0)
    {
        float* channels[] = { samples.data() + from };
        juce::dsp::AudioBlock<float> block (channels, 1, count == 0 ? samples.size() - from : count);
        spectra.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    // Puts a frame where the audio thread would and draws it.
    void drawFrame (Spectra<float>& spectra, const std::vector<float>& frame)
    {
        std::fill (spectra.fftData.begin(), spectra.fftData.end(), 0.0f);
        std::copy (frame.begin(), frame.end(), spectra.fftData.begin());
        spectra.drawNextFrameOfSpectrum();
    }

    std::vector<float> noise (int numSamples, float amplitude)
    {
        juce::Random random (1234);
        std::vector<float> samples ((size_t) numSamples);

        for (auto& s : samples)
            s = amplitude * (2.0f * random.nextFloat() - 1.0f);

        return samples;
    }

    // A bin-centred full-scale sine: magnitude 1024 through the normalised
    // Hann window, 60.21 dB, minus the 66.23 dB offset: (100 - 6.02) / 100.
    constexpr float sineLevel = 0.93979f;
}

TEST (Analyser, PointsShowBinsOnALogFrequencyScale)
{
    const std::pair<int, int> table[] { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 10, 4 }, { 100, 43 },
                                        { 256, 132 }, { 400, 268 }, { 500, 540 }, { 511, 729 } };

    for (const auto& [point, bin] : table)
        EXPECT_EQ (Spectra<float>::binForPoint (point), bin) << "point " << point;

    EXPECT_GT (Spectra<float>::binForPoint (3), 0);

    for (int i = 1; i < Spectra<float>::scopeSize; ++i)
        EXPECT_GE (Spectra<float>::binForPoint (i), Spectra<float>::binForPoint (i - 1)) << "point " << i;
}

TEST (Analyser, BinCentredSineReadsAboutPoint94WhereItsBinIsShown)
{
    for (const int k : { 4, 43, 132, 268, 540 })
    {
        SCOPED_TRACE ("bin " + std::to_string (k));
        Spectra<float> spectra;
        // A frame is handed over when the sample after it arrives.
        auto samples = binSine (k, frameSize + 1);
        feed (spectra, samples);
        ASSERT_TRUE (spectra.nextFFTBlockReady.load());

        spectra.timerCallback();
        EXPECT_FALSE (spectra.nextFFTBlockReady.load());

        int shown = 0;

        for (int i = 0; i < Spectra<float>::scopeSize; ++i)
        {
            const auto bin = Spectra<float>::binForPoint (i);

            if (bin == k)
            {
                ++shown;
                EXPECT_NEAR (spectra.scopeData[(size_t) i], sineLevel, 0.003f) << "point " << i;
            }
            else if (std::abs (bin - k) >= 8)
            {
                EXPECT_LT (spectra.scopeData[(size_t) i], 0.3f) << "point " << i << " shows bin " << bin;
            }
        }

        EXPECT_GT (shown, 0);
    }
}

TEST (Analyser, SineBetweenTwoBinsShowsTheHannWindowsScallopAndNarrowSkirt)
{
    // Halfway between bins 132 and 133 the Hann window loses 1.42 dB
    // (no window would lose 3.92 dB and spread far wider): (100 + 60.21 - 1.42 - 66.23) / 100.
    Spectra<float> spectra;
    auto samples = test::sine (132.5 * rate / frameSize, rate, frameSize + 1);
    feed (spectra, samples);
    spectra.timerCallback();

    int shown = 0;

    for (int i = 0; i < Spectra<float>::scopeSize; ++i)
    {
        const auto bin = Spectra<float>::binForPoint (i);

        if (bin == 132 || bin == 133)
        {
            ++shown;
            EXPECT_NEAR (spectra.scopeData[(size_t) i], 0.92556f, 0.003f) << "point " << i << " shows bin " << bin;
        }
        else if (bin < 112 || bin > 153)
        {
            EXPECT_LT (spectra.scopeData[(size_t) i], 0.3f) << "point " << i << " shows bin " << bin;
        }
    }

    EXPECT_GT (shown, 0);
}

TEST (Analyser, SilenceReadsZeroEverywhere)
{
    Spectra<float> spectra;
    drawFrame (spectra, noise (frameSize, 0.5f));
    ASSERT_GT (spectra.scopeData[100], 0.0f); // so that the silent frame has something to clear

    drawFrame (spectra, std::vector<float> ((size_t) frameSize, 0.0f));

    for (int i = 0; i < Spectra<float>::scopeSize; ++i)
        EXPECT_EQ (spectra.scopeData[(size_t) i], 0.0f) << "point " << i;
}

TEST (Analyser, DisplayLevelScalesTheWholeCurve)
{
    const auto frame = noise (frameSize, 0.5f);
    Spectra<float> spectra;
    drawFrame (spectra, frame);
    const auto reference = spectra.scopeData;

    for (int i = 0; i < Spectra<float>::scopeSize; ++i)
        ASSERT_GT (reference[(size_t) i], 0.1f) << "the reference curve needs every point lit";

    // 10^(dB / 20), worked out for each level; -100 dB and below switch the curve off.
    const std::pair<float, float> levels[] { { 1.0f, 1.122018f }, { -6.0f, 0.501187f }, { 6.0f, 1.995262f },
                                             { -99.0f, 1.122018e-5f }, { -100.0f, 0.0f }, { -140.0f, 0.0f } };

    for (const auto& [db, factor] : levels)
    {
        SCOPED_TRACE ("levelDb " + std::to_string (db));
        spectra.levelDb = db;
        drawFrame (spectra, frame);

        for (int i = 0; i < Spectra<float>::scopeSize; ++i)
            EXPECT_NEAR (spectra.scopeData[(size_t) i], reference[(size_t) i] * factor, 1.0e-5f * std::max (factor, 1.0e-3f))
                << "point " << i;
    }
}

TEST (Analyser, WaitingFrameMakesLaterFullFramesDrop)
{
    Spectra<float> spectra;
    auto first = binSine (43, frameSize + 1);
    const auto untouched = first;

    feed (spectra, first, 0, frameSize);
    EXPECT_FALSE (spectra.nextFFTBlockReady.load()) << "a frame goes over only when the next sample arrives";
    feed (spectra, first, frameSize, 1);
    ASSERT_TRUE (spectra.nextFFTBlockReady.load());
    EXPECT_EQ (first, untouched) << "the analyser must not change the audio";

    const std::vector<float> handedOver (spectra.fftData.begin(), spectra.fftData.end());
    const std::vector<float> expected = [&] { auto f = std::vector<float> (first.begin(), first.begin() + frameSize);
                                              f.resize (2 * frameSize, 0.0f); return f; }();
    EXPECT_EQ (handedOver, expected);

    // Three more full frames of another sine while the first one waits.
    auto second = binSine (268, 4 * frameSize);
    feed (spectra, second, 0, 3 * frameSize);
    EXPECT_TRUE (spectra.nextFFTBlockReady.load());
    EXPECT_EQ (std::vector<float> (spectra.fftData.begin(), spectra.fftData.end()), expected);

    spectra.timerCallback();
    EXPECT_FALSE (spectra.nextFFTBlockReady.load());
    EXPECT_NEAR (spectra.scopeData[100], sineLevel, 0.003f);  // bin 43
    EXPECT_LT (spectra.scopeData[400], 0.3f);                 // bin 268

    // Without a new frame the timer leaves the curve alone.
    const auto drawn = spectra.scopeData;
    spectra.timerCallback();
    EXPECT_EQ (spectra.scopeData, drawn);

    // The fifo kept filling meanwhile; the next full frame goes over and shows the second sine.
    feed (spectra, second, 3 * frameSize, frameSize);
    ASSERT_TRUE (spectra.nextFFTBlockReady.load());
    spectra.timerCallback();
    EXPECT_NEAR (spectra.scopeData[400], sineLevel, 0.003f);  // bin 268
    EXPECT_LT (spectra.scopeData[100], 0.3f);                 // bin 43
}
