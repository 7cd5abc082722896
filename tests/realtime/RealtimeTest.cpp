#include "realtime/AllocationProbe.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
    using test::Layout;

    // Every parameter the engine reads, except the oversampling factor (its
    // change re-prepares the engine, the one allocation the design accepts).
    bool isAutomated (const juce::String& id)
    {
        return id != ParameterIds::oversampling;
    }

    void switchAllLfosOn (BRNAudioPluginProcessor& processor)
    {
        for (int k = 0; k < ParameterIds::numLfos; ++k)
        {
            test::setParameter (processor, ParameterIds::lfoSwitch (k), 1.0f);
            test::setParameter (processor, ParameterIds::lfoAmount (k), 0.7f);
            test::setParameter (processor, ParameterIds::lfoRate (k), 3.0f + (float) k);
            test::setParameter (processor, ParameterIds::lfoType (k), (float) (k % 3));
        }
    }

    // Moves every automated parameter to a new random value, as a host
    // automating all of them at once would.
    void automateEverything (BRNAudioPluginProcessor& processor, std::mt19937& random)
    {
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);

        for (auto* parameter : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                if (isAutomated (withId->paramID))
                    parameter->setValueNotifyingHost (unit (random));
    }

    void fillWithNoise (juce::AudioBuffer<float>& buffer, std::mt19937& random)
    {
        std::uniform_real_distribution<float> noise (-0.8f, 0.8f);

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, noise (random));
    }

    struct RealtimeCase
    {
        int factor;
        Layout layout;
    };

    class SteadyStateBlocks : public ::testing::TestWithParam<RealtimeCase> {};
}

TEST_P (SteadyStateBlocks, AllocateNothingAndTakeNoLock)
{
    const auto [factor, layout] = GetParam();
    constexpr int blockSize = 256;
    auto processor = test::makeProcessor (48000.0, blockSize, layout);
    test::setParameter (*processor, ParameterIds::oversampling, (float) factor);
    switchAllLfosOn (*processor);

    const auto channels = layout == Layout::mono ? 1 : 2;
    juce::AudioBuffer<float> buffer (channels, blockSize);
    std::mt19937 random (1234u + (unsigned) factor);

    // Warm up: the factor change re-prepares and the LFO waveforms settle.
    for (int block = 0; block < 4; ++block)
    {
        fillWithNoise (buffer, random);
        test::processBlock (*processor, buffer);
    }

    probe::Counts total;

    for (int block = 0; block < 200; ++block)
    {
        automateEverything (*processor, random);
        fillWithNoise (buffer, random);

        // Every fourth block bypassed by the host, which delays it just the same.
        juce::MidiBuffer midi;
        probe::arm();

        if (block % 4 == 3)
            processor->processBlockBypassed (buffer, midi);
        else
            test::processBlock (*processor, buffer);

        const auto counts = probe::disarm();

        total.allocations += counts.allocations;
        total.locks += counts.locks;
    }

    EXPECT_EQ (processor->oversamplingIndex, factor);
    EXPECT_EQ (total.allocations, 0u);
    EXPECT_EQ (total.locks, 0u);
}

INSTANTIATE_TEST_SUITE_P (EveryFactorAndLayout, SteadyStateBlocks,
                          ::testing::Values (RealtimeCase { 0, Layout::stereo }, RealtimeCase { 1, Layout::stereo },
                                             RealtimeCase { 2, Layout::stereo }, RealtimeCase { 3, Layout::stereo },
                                             RealtimeCase { 4, Layout::stereo }, RealtimeCase { 0, Layout::mono },
                                             RealtimeCase { 1, Layout::mono }, RealtimeCase { 2, Layout::mono },
                                             RealtimeCase { 3, Layout::mono }, RealtimeCase { 4, Layout::mono },
                                             RealtimeCase { 2, Layout::monoToStereo }));

// The probe itself must see what it is meant to catch: a framework buffer
// (malloc underneath), a standard container (operator new) and a lock.
TEST (AllocationProbe, SeesAllocationsAndLocks)
{
    juce::CriticalSection mutex;

    probe::arm();
    juce::AudioBuffer<float> buffer (2, 64);
    std::vector<float> values (64, 1.0f);
    {
        const juce::ScopedLock lock (mutex);
    }
    const auto counts = probe::disarm();

    EXPECT_GE (counts.allocations, 2u);
    EXPECT_GE (counts.locks, 1u);
    EXPECT_EQ (buffer.getNumSamples(), (int) values.size());
}
