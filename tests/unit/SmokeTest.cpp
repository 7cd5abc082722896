/*
 * Smoke checks on the processor. A freshly constructed one reports zero latency and its default
 * state. A prepared stereo one, fed a 440 Hz sine for fifty 512-sample blocks, yields only finite
 * samples and a final left channel that is not silent.
 */
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

TEST (Processor, FreshInstanceReportsNoLatencyAndHasDefaults)
{
    BRNAudioPluginProcessor processor;
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_EQ (processor.scopeDecimation, 0);
    EXPECT_EQ (processor.oversamplingIndex, 0);
    EXPECT_EQ (processor.valueTreeState.state.getType().toString(), "kalu");
    EXPECT_EQ (processor.valueTreeState.state.getNumChildren(), 65);
    EXPECT_EQ (processor.getName(), "Zorv");
}

TEST (Processor, StereoBlockStaysFinite)
{
    auto processor = test::makeProcessor (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    const auto input = test::sine (440.0, 48000.0, 512);

    for (int block = 0; block < 50; ++block)
    {
        // The sine is copied in again before every block because processing leaves its output in
        // this same buffer.
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input.data(), 512);

        test::processBlock (*processor, buffer);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }

    EXPECT_GT (test::peak (buffer.getReadPointer (0), 512), 0.01f);
}
