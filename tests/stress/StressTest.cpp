#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

namespace
{
    using test::Layout;

    constexpr double hostRates[] = { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
    constexpr Layout layouts[] = { Layout::stereo, Layout::mono, Layout::monoToStereo };

    // Resonances, drive and width can raise the level well above the input,
    // but nothing in the chain should ever run away.
    constexpr float saneBound = 100.0f;

    // A new oversampling factor re-prepares the engine and defers every other
    // change by a block, so it moves less often than the rest, which would
    // otherwise hardly ever reach the stages.
    void randomiseAllParameters (juce::AudioProcessor& processor, std::mt19937& random, bool includeFactor)
    {
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);

        for (auto* parameter : processor.getParameters())
        {
            const auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);

            if (includeFactor || withId == nullptr || withId->paramID != ParameterIds::oversampling)
                parameter->setValueNotifyingHost (unit (random));
        }
    }

    int numChannelsFor (Layout layout) { return layout == Layout::mono ? 1 : 2; }
}

// Hosts automate anything at any time, with any block size up to the one they
// announced: whatever they do, the output stays finite and bounded.
TEST (Stress, RandomAutomationOfEveryParameterStaysFiniteAndBounded)
{
    std::mt19937 random (20261215u);
    constexpr int segments = 40;
    constexpr int blocksPerSegment = 500;
    std::normal_distribution<float> noise (0.0f, 0.3f);

    for (int segment = 0; segment < segments; ++segment)
    {
        const auto rate = hostRates[random() % std::size (hostRates)];
        const auto layout = layouts[random() % std::size (layouts)];
        const auto maxBlock = std::uniform_int_distribution<int> (1, 512) (random);
        SCOPED_TRACE (juce::String (rate) + " Hz, max block " + juce::String (maxBlock) + ", layout "
                      + juce::String ((int) layout));

        auto processor = test::makeProcessor (rate, maxBlock, layout);
        juce::AudioBuffer<float> buffer (numChannelsFor (layout), maxBlock);

        for (int block = 0; block < blocksPerSegment; ++block)
        {
            randomiseAllParameters (*processor, random, block % 25 == 0);

            const auto n = std::uniform_int_distribution<int> (0, maxBlock) (random);
            buffer.setSize (buffer.getNumChannels(), n, false, false, true);

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, juce::jlimit (-1.0f, 1.0f, noise (random)));

            test::processBlock (*processor, buffer);

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < n; ++i)
                {
                    const auto y = buffer.getSample (ch, i);
                    ASSERT_TRUE (std::isfinite (y)) << "block " << block << " channel " << ch << " sample " << i;
                    ASSERT_LT (std::abs (y), saneBound) << "block " << block << " channel " << ch << " sample " << i;
                }
        }
    }
}

// The audio thread runs while the host's other threads set parameters, save
// and restore the state and the editor asks for LFO restarts.
TEST (Stress, ConcurrentControlWhileAudioRuns)
{
    constexpr int blockSize = 256;
    auto processor = test::makeProcessor (48000.0, blockSize);
    std::atomic<bool> running { true };
    std::atomic<bool> audioFailed { false };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        std::mt19937 random (1u);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);

        while (running.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, noise (random));

            test::processBlock (*processor, buffer);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)) || std::abs (buffer.getSample (ch, i)) >= saneBound)
                        audioFailed.store (true);
        }
    });

    std::thread automation ([&]
    {
        std::mt19937 random (2u);

        while (running.load())
        {
            auto& parameters = processor->getParameters();
            auto* parameter = parameters[(int) (random() % (unsigned) parameters.size())];
            parameter->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (random));
        }
    });

    std::thread stateAndResets ([&]
    {
        std::mt19937 random (3u);

        while (running.load())
        {
            juce::MemoryBlock state;
            processor->getStateInformation (state);
            processor->setStateInformation (state.getData(), (int) state.getSize());
            processor->resetLfo ((int) (random() % 8u));
        }
    });

    std::this_thread::sleep_for (std::chrono::seconds (2));
    running.store (false);
    audio.join();
    automation.join();
    stateAndResets.join();

    EXPECT_FALSE (audioFailed.load());

    // Once the threads have stopped, the state is whole: it restores exactly.
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);

    auto restored = test::makeProcessor (48000.0, blockSize);
    restored->setStateInformation (saved.getData(), (int) saved.getSize());

    const auto& original = processor->getParameters();
    const auto& copy = restored->getParameters();
    ASSERT_EQ (original.size(), copy.size());

    for (int i = 0; i < original.size(); ++i)
        EXPECT_EQ (original[i]->getValue(), copy[i]->getValue()) << original[i]->getName (64);

    juce::MemoryBlock savedAgain;
    restored->getStateInformation (savedAgain);
    EXPECT_EQ (saved, savedAgain);
}
