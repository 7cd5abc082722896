// A 1 kHz sine through a real processor, block by block as a host plays it,
// with the message loop turning so that the analyser's and the views' timers
// run: the spectrum's peak sits where the analyser's point mapping puts
// 1 kHz, and the scope repeats with the sine's period.

#include "ui/displays/ZorvView.h"
#include "support/TestHelpers.h"
#include "ui/displays/DisplayTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace displays;

namespace
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 512;
    constexpr double frequency = 1000.0;

    // The editor's display area: panes at x = 6 and 432, each 420 wide.
    constexpr int width = 858, height = 200;
    constexpr int timeLeft = 6, spectralLeft = 432, paneWidth = 420;

    void fillBlock (juce::AudioBuffer<float>& buffer, const std::vector<float>& signal, int start)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.copyFrom (ch, 0, signal.data() + start, blockSize);
    }

    // Block by block on the message thread, roughly in real time, so the
    // 33 ms timers fire between blocks.
    void playOnMessageThread (BRNAudioPluginProcessor& processor, const std::vector<float>& signal)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int start = 0; start + blockSize <= (int) signal.size(); start += blockSize)
        {
            fillBlock (buffer, signal, start);
            test::processBlock (processor, buffer);
            runMessageLoop (1000.0 * blockSize / rate);
        }
    }

    // As a host plays: blocks on an audio thread of their own while the
    // message thread draws the display area every 33 ms.
    void playOnAudioThread (BRNAudioPluginProcessor& processor, const std::vector<float>& signal,
                            juce::Component& view)
    {
        std::atomic<bool> finished { false };

        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);

            for (int start = 0; start + blockSize <= (int) signal.size(); start += blockSize)
            {
                fillBlock (buffer, signal, start);
                test::processBlock (processor, buffer);
                std::this_thread::sleep_for (std::chrono::microseconds ((int) (1.0e6 * blockSize / rate)));
            }

            finished = true;
        });

        while (! finished)
        {
            runMessageLoop (33.0);
            render (view);
        }

        audio.join();
        // The analyser's timer draws the last frame handed over.
        runMessageLoop (100.0);
    }

    // 1 kHz is bin 1000 * 2048 / 44100 = 46.4; points 106 and 107 show bin 46
    // (point i shows bin 1024 (1 - (1 - i / 512)^0.2)), where the curve peaks.
    void expectSpectrumPeakAtOneKilohertz (const juce::Image& image)
    {
        int firstPoint = -1, lastPoint = -1;

        for (int i = 0; i < 512; ++i)
            if (Spectra<float>::binForPoint (i) == 46)
            {
                if (firstPoint < 0)
                    firstPoint = i;
                lastPoint = i;
            }

        EXPECT_EQ (firstPoint, 106);
        EXPECT_EQ (lastPoint, 107);

        const auto peak = topmostLit (image, { spectralLeft, 0, paneWidth, height });
        EXPECT_GE (peak.x, paneWidth * firstPoint / 511 - 1);
        EXPECT_LE (peak.x, paneWidth * lastPoint / 511 + 1);
        // A sine at 0.8 of full scale, half wet and half dry, reads close to the top.
        EXPECT_LT (peak.y, height / 4);
    }

    // The scope holds one point every 8 samples (0.1 s * 44100 / 512, truncated):
    // its 512 points, spread over the pane's 420 pixels, cover 4096 samples,
    // 4096 / 44.1 = 92.9 periods of the sine.
    void expectScopeRepeatsWithTheSinePeriod (const juce::Image& image)
    {
        EXPECT_NEAR (strongestRepetition (image, { timeLeft, 0, paneWidth, height }), 4096.0 / 44.1, 1.0);
    }
}

TEST (DisplaysFollowTheSound, SineShowsItsSpectrumPeakAndItsPeriod)
{
    auto processor = test::makeProcessor (rate, blockSize);
    ZorvView view (*processor, processor->valueTreeState);
    view.setBounds (0, 85, width, height);

    playOnMessageThread (*processor, test::sine (frequency, rate, (int) (0.6 * rate), 0.8f));
    const auto image = render (view);
    saveForViewing (image, "zorv_view_1kHz");

    expectSpectrumPeakAtOneKilohertz (image);
    expectScopeRepeatsWithTheSinePeriod (image);
    // And the playing output lights the lines at full brightness.
    EXPECT_GE (processor->envelopeLevel.load(), 0.5f);
}

TEST (DisplaysFollowTheSound, SineOnTheAudioThreadWhileTheViewsDraw)
{
    auto processor = test::makeProcessor (rate, blockSize);
    ZorvView view (*processor, processor->valueTreeState);
    view.setBounds (0, 85, width, height);

    playOnAudioThread (*processor, test::sine (frequency, rate, (int) (0.6 * rate), 0.8f), view);
    const auto image = render (view);

    expectSpectrumPeakAtOneKilohertz (image);
    expectScopeRepeatsWithTheSinePeriod (image);
}
