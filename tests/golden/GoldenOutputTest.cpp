/*
 * Renders about a second of audio per case through a processor built by the test helpers, hashing
 * every output sample into one 64-bit value that is compared with the kept one. Each case picks an
 * oversampling choice, a layout, plain or heavy settings and a block size. The input is a 220 Hz
 * tone plus noise from a fixed generator, and the automation lands on fixed blocks, so a given
 * build always gives the same hash.
 */
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

// The engine's exact output for a fixed input, fixed settings and fixed
// automation, kept as checksums of every output sample's bits. Work on the
// engine's speed must leave these untouched; a change of sound must be made
// on purpose, with the checksums renewed (ZORV_PRINT_GOLDEN=1 prints them).
namespace
{
    using test::Layout;

    // One rendered configuration: factor is the oversampling choice index (0 for the cases named
    // x1, 4 for x16), heavy selects the full settings in configure(), and checksum is what
    // render() must return.
    struct GoldenCase
    {
        const char* name;
        int factor;
        Layout layout;
        bool heavy;
        std::uint64_t checksum;
        // Not a multiple of the lanes: the chain's tails and the per-block
        // parameter updates fall elsewhere.
        int blockSize = 480;
    };

    // A small generator of our own, so that the input is the same everywhere.
    struct Noise
    {
        std::uint32_t state = 12345u;
        float next()
        {
            state = state * 1664525u + 1013904223u;
            // The state wraps modulo 2^32; its top 24 bits, 0 to 16777215, divided by 2^23 give 0
            // to just under 2, so the result lies in [-1, 1).
            return (float) (state >> 8) / 8388608.0f - 1.0f;
        }
    };

    void configure (BRNAudioPluginProcessor& processor, const GoldenCase& c)
    {
        namespace id = ParameterIds;
        // Every case sets the oversampling choice before the plain cases return with everything
        // else at its defaults.
        test::setParameter (processor, id::oversampling, (float) c.factor);

        if (! c.heavy)
            return;

        test::setParameter (processor, id::hpCutoff, 120.0f);
        test::setParameter (processor, id::hpResonance, 2.707f);
        test::setParameter (processor, id::drive, 60.0f);
        test::setParameter (processor, id::crossfade, 0.4f);
        test::setParameter (processor, id::zorv, 35.0f);
        test::setParameter (processor, id::crush, 20.0f);
        test::setParameter (processor, id::lpCutoff, 7000.0f);
        test::setParameter (processor, id::lpResonance, 3.107f);
        test::setParameter (processor, id::stereoWidth, 1.5f);
        test::setParameter (processor, id::fxAmount, 85.0f);

        // Every LFO is switched on, with rates 1.5, 2.5, 3.5 and so on for k = 0, 1, 2, and types
        // cycling 0, 1, 2.
        for (int k = 0; k < id::numLfos; ++k)
        {
            test::setParameter (processor, id::lfoSwitch (k), 1.0f);
            test::setParameter (processor, id::lfoAmount (k), 0.6f);
            test::setParameter (processor, id::lfoRate (k), 1.5f + (float) k);
            test::setParameter (processor, id::lfoType (k), (float) (k % 3));
        }
    }

    // Host automation every few blocks: mixes, volume and a switch going off and on.
    void automate (BRNAudioPluginProcessor& processor, int block)
    {
        namespace id = ParameterIds;

        // Changes land only on blocks 4, 12, 20 and so on. At block 20 the phase is 2, so the
        // low-pass mix drops to 0.7 and the Zorv stage switches off; block 28 restores both and
        // sets the volume to 0.6.
        if (block % 8 != 4)
            return;

        const auto phase = (block / 8) % 4;
        test::setParameter (processor, id::driveMix, phase == 1 ? 0.5f : 1.0f);
        test::setParameter (processor, id::lpMix, phase == 2 ? 0.7f : 1.0f);
        test::setParameter (processor, id::outputVolume, phase == 3 ? 0.6f : 1.0f);
        test::setParameter (processor, id::zorvOn, phase == 2 ? 0.0f : 1.0f);
        test::setParameter (processor, id::drive, phase == 0 ? 60.0f : 75.0f);
    }

    std::uint64_t render (const GoldenCase& c)
    {
        constexpr double rate = 48000.0;
        const auto blockSize = c.blockSize;
        // Integer division: 480-sample blocks give 100 blocks, exactly one second, while blocks of
        // 333 give 144 blocks, 47952 samples.
        const auto numBlocks = 48000 / blockSize;

        auto processor = test::makeProcessor (rate, blockSize, c.layout);
        configure (*processor, c);

        // Only the stereo layout gets two filled inputs; mono-to-stereo fills channel 0 and reads
        // two outputs.
        const auto inputs = c.layout == Layout::stereo ? 2 : 1;
        const auto outputs = c.layout == Layout::mono ? 1 : 2;
        juce::AudioBuffer<float> buffer (outputs, blockSize);
        Noise noise;
        std::uint64_t hash = 1469598103934665603ull;
        int sampleIndex = 0;

        for (int block = 0; block < numBlocks; ++block)
        {
            automate (*processor, block);
            // The buffer is reused, so clearing keeps the previous block's output out of channels
            // that are not refilled, such as the second channel of mono-to-stereo.
            buffer.clear();

            for (int i = 0; i < blockSize; ++i, ++sampleIndex)
            {
                // The phase follows the running sample index, so the tone is continuous across
                // blocks whatever their size; a tone of 0.6 plus noise of at most 0.2 stays within
                // ±0.8.
                const auto tone = 0.6f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * sampleIndex / rate);

                // Noise is drawn per channel inside the sample loop, so stereo inputs differ and
                // the draw order is part of the kept input.
                for (int ch = 0; ch < inputs; ++ch)
                    buffer.setSample (ch, i, tone + 0.2f * noise.next());
            }

            test::processBlock (*processor, buffer);

            // Channels are hashed one after another in each block, so swapping left and right also
            // changes the result.
            for (int ch = 0; ch < outputs; ++ch)
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto value = buffer.getSample (ch, i);
                    std::uint32_t bits;
                    std::memcpy (&bits, &value, sizeof bits);
                    // The raw 32-bit pattern is folded in by xor and multiply, wrapping modulo
                    // 2^64, so a sign of zero or a last mantissa bit also changes the checksum.
                    hash = (hash ^ bits) * 1099511628211ull;
                }
        }

        return hash;
    }

    const GoldenCase goldenCases[] = {
        { "defaults x1 stereo",       0, Layout::stereo,       false, 0x9361232db053f8b7ull },
        { "defaults x16 stereo",      4, Layout::stereo,       false, 0x73de28750f1282a2ull },
        { "heavy x1 stereo",          0, Layout::stereo,       true,  0x274a7c0877bc150aull },
        { "heavy x2 stereo",          1, Layout::stereo,       true,  0x9f6bcb412980bc67ull },
        { "heavy x4 stereo",          2, Layout::stereo,       true,  0xa1bcbb369e516b0dull },
        { "heavy x8 stereo",          3, Layout::stereo,       true,  0x091ccea13b7e77adull },
        { "heavy x16 stereo",         4, Layout::stereo,       true,  0x261c1399f24c6fa7ull },
        { "heavy x1 mono",            0, Layout::mono,         true,  0x512e2dca9e623d93ull },
        { "heavy x16 mono",           4, Layout::mono,         true,  0xc394da52dcb3e9deull },
        { "heavy x4 mono to stereo",  2, Layout::monoToStereo, true,  0x75765a5622efd29bull },
        { "heavy x2 stereo, blocks of 333", 1, Layout::stereo, true,  0x45714b5c486482abull, 333 },
    };
}

TEST (GoldenOutput, EveryFactorAndLayoutRendersTheKeptSamples)
{
    // With the variable set, checksums are printed instead of checked, so the test then passes
    // whatever the output.
    const auto print = std::getenv ("ZORV_PRINT_GOLDEN") != nullptr;

    for (const auto& c : goldenCases)
    {
        SCOPED_TRACE (c.name);
        const auto checksum = render (c);

        if (print)
            std::printf ("%s: 0x%016llxull\n", c.name, (unsigned long long) checksum);
        else
            EXPECT_EQ (checksum, c.checksum) << std::hex << "got 0x" << checksum;
    }
}
