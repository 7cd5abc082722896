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
