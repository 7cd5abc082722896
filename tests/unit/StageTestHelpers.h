/*
 * Helpers that run a single chain stage or a whole processor over plain float vectors cut into
 * host-sized blocks, then judge what comes out. The stage runners wrap each slice of their
 * by-value copy in an AudioBlock and process it in place. runProcessor does the same through an
 * AudioBuffer and copies each block's output channels back out.
 */
#pragma once

// Small helpers for driving single chain stages and whole processors with
// plain sample vectors, cut into host-sized blocks.

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace stagetest
{
    using Signal = std::vector<float>;

    inline Signal constant (int numSamples, float value) { return Signal ((size_t) numSamples, value); }

    // Runs a stage over one channel in blocks of blockSize samples.
    template <typename Stage>
    Signal runMono (Stage& stage, Signal samples, int blockSize)
    {
        // The last block is shorter when the length is not a multiple of blockSize; 1000 samples
        // in blocks of 512 give 512, then 488.
        for (size_t start = 0; start < samples.size(); start += (size_t) blockSize)
        {
            const auto length = std::min ((size_t) blockSize, samples.size() - start);
            // The block points into the copy taken by value, so the stage writes in place while
            // the caller's vector stays untouched.
            float* channels[] = { samples.data() + start };
            juce::dsp::AudioBlock<float> block (channels, 1, length);
            stage.process (juce::dsp::ProcessContextReplacing<float> (block));
        }

        return samples;
    }

    struct Stereo
    {
        Signal left, right;
    };

    // Runs a stage over two channels in blocks of blockSize samples.
    template <typename Stage>
    Stereo runStereo (Stage& stage, Signal left, Signal right, int blockSize)
    {
        // Only the left length bounds the loop, so right must be at least as long as left.
        for (size_t start = 0; start < left.size(); start += (size_t) blockSize)
        {
            const auto length = std::min ((size_t) blockSize, left.size() - start);
            float* channels[] = { left.data() + start, right.data() + start };
            juce::dsp::AudioBlock<float> block (channels, 2, length);
            stage.process (juce::dsp::ProcessContextReplacing<float> (block));
        }

        return { std::move (left), std::move (right) };
    }

    inline juce::dsp::ProcessSpec processSpec (double sampleRate, int blockSize, int channels)
    {
        return { sampleRate, (juce::uint32) blockSize, (juce::uint32) channels };
    }

    inline Signal slice (const Signal& s, int start, int length)
    {
        // start + length must not pass the end of s, since nothing here checks the bounds.
        return Signal (s.begin() + start, s.begin() + start + length);
    }

    inline float rmsDb (const Signal& s) { return test::toDb (test::rms (s.data(), (int) s.size())); }
    inline float peakOf (const Signal& s) { return test::peak (s.data(), (int) s.size()); }

    inline bool allFinite (const Signal& s)
    {
        return std::all_of (s.begin(), s.end(), [] (float x) { return std::isfinite (x); });
    }

    // Feeds a processor `input` on every input channel (channel 0 only for a
    // one-input layout) in blocks of blockSize and collects every output channel.
    inline std::vector<Signal> runProcessor (BRNAudioPluginProcessor& processor, const Signal& input, int blockSize)
    {
        const auto ins = processor.getTotalNumInputChannels();
        const auto channels = juce::jmax (ins, processor.getTotalNumOutputChannels());
        // There is one output vector per buffer channel, the larger of the input and output
        // channel counts.
        std::vector<Signal> output ((size_t) channels, Signal (input.size()));
        juce::AudioBuffer<float> buffer (channels, blockSize);

        for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
        {
            const auto length = (int) std::min ((size_t) blockSize, input.size() - start);
            // avoidReallocating keeps the storage from the constructor, and length never exceeds
            // blockSize.
            buffer.setSize (channels, length, false, false, true);
            // The buffer is cleared so that channels without an input, such as the second of a
            // mono-to-stereo layout, start from silence.
            buffer.clear();

            for (int ch = 0; ch < ins; ++ch)
                buffer.copyFrom (ch, 0, input.data() + start, length);

            test::processBlock (processor, buffer);

            for (int ch = 0; ch < channels; ++ch)
                std::copy (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + length,
                           output[(size_t) ch].begin() + (long) start);
        }

        return output;
    }
}
