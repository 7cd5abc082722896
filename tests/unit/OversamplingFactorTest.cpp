// The oversampling factor is a quality setting: moving from x1 to x16 may
// lower the aliasing, but must leave the tone of the chain as it is.

#include "StageTestHelpers.h"

using stagetest::Signal;

namespace
{
    namespace id = ParameterIds;

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    // A processor at 48 kHz with the factor in place (the block that changes
    // the factor re-prepares and applies nothing else), fully wet.
    std::unique_ptr<BRNAudioPluginProcessor> wetProcessorAt (int factor)
    {
        auto p = test::makeProcessor (rate, blockSize);
        test::setParameter (*p, id::oversampling, (float) factor);
        juce::AudioBuffer<float> buffer (p->getTotalNumOutputChannels(), blockSize);
        buffer.clear();
        test::processBlock (*p, buffer);
        EXPECT_EQ (p->oversamplingIndex, factor);
        test::setParameter (*p, id::fxAmount, 100.0f);
        return p;
    }

    // Gain in dB of a sine through the processor, over one second after a
    // second of settling (whole cycles of every frequency used here).
    float sineGainDb (BRNAudioPluginProcessor& p, double frequency, float amplitude)
    {
        const auto settle = (int) rate, measure = (int) rate;
        const auto input = test::sine (frequency, rate, settle + measure, amplitude);
        const auto out = stagetest::runProcessor (p, input, blockSize);
        return stagetest::rmsDb (stagetest::slice (out[0], settle, measure))
             - stagetest::rmsDb (stagetest::slice (input, settle, measure));
    }

    constexpr int numFactors = BRNAudioPluginProcessor::numOversamplers;
}

TEST (OversamplingFactor, LowSinesKeepTheirLevelThroughTheDefaultChainAtEveryFactor)
{
    // Quiet enough that the compressor stays out: what is left are the 5 Hz
    // blocker and the high-pass at its default 5 Hz, a few hundredths of a
    // decibel at 20 Hz.
    for (const auto frequency : { 20.0, 40.0, 80.0 })
    {
        const auto atOne = sineGainDb (*wetProcessorAt (0), frequency, 0.1f);
        EXPECT_NEAR (atOne, 0.0f, 0.1f) << frequency << " Hz at x1";

        for (int factor = 1; factor < numFactors; ++factor)
        {
            SCOPED_TRACE (testing::Message() << frequency << " Hz at x" << (1 << factor));
            EXPECT_NEAR (sineGainDb (*wetProcessorAt (factor), frequency, 0.1f), atOne, 0.1f);
        }
    }
}

namespace
{
    struct CompressorTimes
    {
        float settledDb;      // gain at the end of the loud part
        double attackMs;      // until the gain has made 90% of its fall
        double releaseMs;     // after the burst, until it has made 90% of its way back
    };

    // The engine's own compressor, as the preparation for the factor left it,
    // fed a 1 kHz burst at full scale and then a tone below the threshold at
    // the rate it runs at. With the compressor fully wet each output sample is
    // the gain times the input sample, so the gain is read off exactly.
    CompressorTimes compressorTimesAt (int factor)
    {
        auto p = wetProcessorAt (factor);
        const auto runRate = rate * (1 << factor);
        const auto loud = (size_t) (0.4 * runRate), quiet = (size_t) (0.6 * runRate);

        Signal input (loud + quiet);

        for (size_t i = 0; i < input.size(); ++i)
            input[i] = (i < loud ? 1.0f : 0.1f) * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) i / runRate);

        const auto out = stagetest::runStereo (p->compressor, input, input, blockSize << factor).left;

        // Gain in dB where the input is far enough from its zero crossings.
        const auto gainDb = [&] (size_t i) { return 20.0 * std::log10 (std::abs ((double) out[i] / (double) input[i])); };
        const auto usable = [&] (size_t i) { return std::abs (input[i]) > 0.05f; };

        double settled = 0.0;
        int count = 0;

        for (size_t i = loud - loud / 8; i < loud; ++i)
            if (usable (i))
            {
                settled += gainDb (i);
                ++count;
            }

        settled /= count;

        // Time from `from` until the gain first passes `threshold`, placed
        // between the two usable samples either side of it.
        const auto crossing = [&] (size_t from, size_t to, double threshold, bool falling)
        {
            double lastTime = 0.0, lastGain = 0.0;

            for (size_t i = from; i < to; ++i)
            {
                if (! usable (i))
                    continue;

                const auto time = (double) (i - from) / runRate;
                const auto g = gainDb (i);

                if (falling ? g <= threshold : g >= threshold)
                    return 1000.0 * (lastTime + (time - lastTime) * (threshold - lastGain) / (g - lastGain));

                lastTime = time;
                lastGain = g;
            }

            return -1.0;
        };

        return { (float) settled, crossing (0, loud, 0.9 * settled, true), crossing (loud, input.size(), 0.1 * settled, false) };
    }
}

TEST (OversamplingFactor, CompressorAttacksAndReleasesInTheSameTimesAtEveryFactor)
{
    const auto atOne = compressorTimesAt (0);

    // The detector hears the compressor's own output, so the times are not
    // the nominal 10 ms and 100 ms, but they must not depend on the factor.
    ASSERT_LT (atOne.settledDb, -3.0f) << "the burst is compressed";
    ASSERT_GT (atOne.attackMs, 1.0);
    ASSERT_GT (atOne.releaseMs, atOne.attackMs);

    for (int factor = 1; factor < numFactors; ++factor)
    {
        SCOPED_TRACE (testing::Message() << "x" << (1 << factor));
        const auto times = compressorTimesAt (factor);

        EXPECT_NEAR (times.settledDb, atOne.settledDb, 0.05f);
        EXPECT_NEAR (times.attackMs, atOne.attackMs, 0.05 * atOne.attackMs);
        EXPECT_NEAR (times.releaseMs, atOne.releaseMs, 0.05 * atOne.releaseMs);
    }
}

namespace
{
    // Level in dB of a Hann-windowed single frequency, as one DFT bin.
    double toneLevelDb (const Signal& s, double frequency)
    {
        double re = 0.0, im = 0.0;
        const auto n = s.size();

        for (size_t i = 0; i < n; ++i)
        {
            const auto window = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (double) i / (double) (n - 1));
            const auto phase = 2.0 * juce::MathConstants<double>::pi * frequency * (double) i / rate;
            re += window * s[i] * std::cos (phase);
            im += window * s[i] * std::sin (phase);
        }

        return 20.0 * std::log10 (std::sqrt (re * re + im * im) + 1.0e-30);
    }

    // Second harmonic of a 1 kHz sine at half scale, relative to the
    // fundamental, with every switchable stage off: the blocker, the
    // high-pass at 5 Hz, the compressor and the width are what is left, and
    // only the compressor's gain riding on the waveform makes harmonics.
    double secondHarmonicDb (int factor)
    {
        auto p = wetProcessorAt (factor);

        for (const auto* s : { id::driveOn, id::zorvOn, id::crushOn, id::lpOn })
            test::setParameter (*p, s, 0.0f);

        const auto settle = (int) rate, measure = (int) rate / 2;
        const auto out = stagetest::runProcessor (*p, test::sine (1000.0, rate, settle + measure, 0.5f), blockSize);
        const auto settled = stagetest::slice (out[0], settle, measure);
        return toneLevelDb (settled, 2000.0) - toneLevelDb (settled, 1000.0);
    }
}

TEST (OversamplingFactor, CleanSineKeepsItsSecondHarmonicAtEveryFactor)
{
    const auto atOne = secondHarmonicDb (0);
    EXPECT_LT (atOne, -40.0) << "the compressor barely colours a clean sine";

    for (int factor = 1; factor < numFactors; ++factor)
        EXPECT_NEAR (secondHarmonicDb (factor), atOne, 1.0) << "x" << (1 << factor);
}
