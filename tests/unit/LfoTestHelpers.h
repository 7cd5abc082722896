#pragma once

// Helpers for tests that watch the control ticks, the LFOs and the host
// position: a host transport with a fixed position, silent blocks, and an LFO
// started at the beginning of its cycle with its rate settled.

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace lfotest
{
    // Host samples per LFO step, and LFO steps per second at 48 kHz.
    inline constexpr int samplesPerTick = 10;
    inline constexpr double ticksPerSecondAt48k = 4800.0;
    inline constexpr double pi = juce::MathConstants<double>::pi;

    // A host transport that reports whatever position it was last given
    // (or no position at all).
    class FixedPlayHead final : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> position;

        juce::Optional<PositionInfo> getPosition() const override { return position; }
    };

    inline juce::AudioPlayHead::PositionInfo positionAt (double bpm, int numerator, int denominator, double ppq)
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setBpm (bpm);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { numerator, denominator });
        info.setPpqPosition (ppq);
        info.setIsPlaying (true);
        return info;
    }

    inline int channelCount (const BRNAudioPluginProcessor& processor)
    {
        return juce::jmax (1, processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    }

    // One block of silence through processBlock.
    inline void runSilentBlock (BRNAudioPluginProcessor& processor, int numSamples)
    {
        juce::AudioBuffer<float> buffer (channelCount (processor), numSamples);
        buffer.clear();
        test::processBlock (processor, buffer);
    }

    // Runs blocks of ten samples, each holding exactly one control tick at its
    // end (the tick counter must stand at 10), and returns LFO k's output
    // after each of them.
    inline std::vector<float> runTicks (BRNAudioPluginProcessor& processor, int k, int numTicks)
    {
        EXPECT_EQ (processor.samplesUntilControlTick, (juce::uint64) samplesPerTick);

        std::vector<float> outputs;
        outputs.reserve ((size_t) numTicks);

        for (int i = 0; i < numTicks; ++i)
        {
            runSilentBlock (processor, samplesPerTick);
            outputs.push_back (processor.lfoValue[(size_t) k]);
        }

        return outputs;
    }

    inline void setLfo (BRNAudioPluginProcessor& processor, int k, float rateHz, float amount, int type)
    {
        test::setParameter (processor, ParameterIds::lfoRate (k), rateHz);
        test::setParameter (processor, ParameterIds::lfoAmount (k), amount);
        test::setParameter (processor, ParameterIds::lfoType (k), (float) type);
    }

    // Sets LFO k's parameters with its switch off and runs one tick-long
    // block: the tick holds the LFO at the start of its cycle and completes
    // its rate ramp. Then the switch goes on, so the next tick outputs the
    // waveform's first value and the one after it has moved by one step.
    inline void startLfo (BRNAudioPluginProcessor& processor, int k, float rateHz, float amount, int type)
    {
        test::setParameter (processor, ParameterIds::lfoSwitch (k), 0.0f);
        setLfo (processor, k, rateHz, amount, type);
        runSilentBlock (processor, samplesPerTick);
        test::setParameter (processor, ParameterIds::lfoSwitch (k), 1.0f);
    }

    // The sine LFO's output once it has covered the given part of its cycle
    // since its start: it starts at 0 and falls first.
    inline double sineAfter (double cycles)
    {
        return std::sin (2.0 * pi * cycles - pi);
    }
}
