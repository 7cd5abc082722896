// Faults a host or a project can run into: a broken input sample, the
// moment after a preparation, a new oversampling factor during playback,
// stages switched by automation, a host that cuts the stream into blocks of
// any size, and a project saved with the envelope follower on.

#include "StageTestHelpers.h"

#include <cstring>
#include <limits>

using stagetest::Signal;

namespace
{
    namespace id = ParameterIds;
    using test::Layout;

    constexpr double rate = 48000.0;

    struct Setting
    {
        const char* id;
        float value;
    };

    void apply (BRNAudioPluginProcessor& p, const std::vector<Setting>& settings)
    {
        for (const auto& s : settings)
            test::setParameter (p, s.id, s.value);
    }

    const char* nameOf (Layout layout)
    {
        return layout == Layout::stereo ? "stereo" : (layout == Layout::mono ? "mono" : "mono to stereo");
    }

    // A tone with a little noise on it, different on the two channels.
    std::vector<Signal> programme (int numSamples, int numChannels)
    {
        std::vector<Signal> channels ((size_t) numChannels, Signal ((size_t) numSamples));
        juce::Random random (7);

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                channels[(size_t) ch][(size_t) i] = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * (220.0 + 110.0 * ch) * i / rate)
                                                    + 0.1f * (random.nextFloat() * 2.0f - 1.0f);

        return channels;
    }

    // Feeds each input channel its own signal in blocks of blockSize; returns
    // every output channel. Blocks that start inside [bypassFrom, bypassTo)
    // go through the host's bypass instead.
    std::vector<Signal> render (BRNAudioPluginProcessor& p, const std::vector<Signal>& input, int blockSize,
                                int bypassFrom = 0, int bypassTo = 0)
    {
        const auto ins = p.getTotalNumInputChannels();
        const auto channels = juce::jmax (ins, p.getTotalNumOutputChannels());
        const auto total = (int) input[0].size();
        std::vector<Signal> output ((size_t) channels, Signal ((size_t) total));
        juce::AudioBuffer<float> buffer (channels, blockSize);

        for (int start = 0; start < total; start += blockSize)
        {
            const auto length = juce::jmin (blockSize, total - start);
            buffer.setSize (channels, length, false, false, true);
            buffer.clear();

            for (int ch = 0; ch < ins; ++ch)
                buffer.copyFrom (ch, 0, input[(size_t) ch].data() + start, length);

            if (start >= bypassFrom && start < bypassTo)
            {
                juce::MidiBuffer midi;
                p.processBlockBypassed (buffer, midi);
            }
            else
            {
                test::processBlock (p, buffer);
            }

            for (int ch = 0; ch < channels; ++ch)
                std::copy (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + length,
                           output[(size_t) ch].begin() + start);
        }

        return output;
    }

    // A processor with its layout but not yet prepared, as a host holds it
    // while it restores a project.
    std::unique_ptr<BRNAudioPluginProcessor> makeUnprepared (Layout layout)
    {
        auto p = std::make_unique<BRNAudioPluginProcessor>();
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (layout == Layout::stereo ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono());
        buses.outputBuses.add (layout == Layout::mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        [[maybe_unused]] const auto applied = p->setBusesLayout (buses);
        jassert (applied);
        return p;
    }

    bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }

    // First sample at which two renders differ in any bit, or -1.
    int firstDifference (const std::vector<Signal>& a, const std::vector<Signal>& b)
    {
        for (size_t ch = 0; ch < a.size(); ++ch)
            for (size_t i = 0; i < a[ch].size(); ++i)
                if (! sameBits (a[ch][i], b[ch][i]))
                    return (int) i;

        return -1;
    }

    // Largest difference over [from, to) of every channel, in dB of `reference`'s peak there.
    float differenceDb (const std::vector<Signal>& a, const std::vector<Signal>& reference, int from, int to)
    {
        float largest = 0.0f, peak = 0.0f;

        for (size_t ch = 0; ch < a.size(); ++ch)
            for (int i = from; i < to; ++i)
            {
                largest = std::max (largest, std::abs (a[ch][(size_t) i] - reference[ch][(size_t) i]));
                peak = std::max (peak, std::abs (reference[ch][(size_t) i]));
            }

        return test::toDb (largest) - test::toDb (peak);
    }
}

//==============================================================================
TEST (BadInput, NonFiniteSampleActsAsSilenceAtThatSample)
{
    const float broken[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() };

    for (const auto layout : { Layout::stereo, Layout::mono, Layout::monoToStereo })
        for (const auto factor : { 0, 4 })
            for (const auto value : broken)
            {
                SCOPED_TRACE (testing::Message() << nameOf (layout) << ", factor index " << factor << ", " << value);
                const auto inputs = layout == Layout::stereo ? 2 : 1;
                auto withZero = programme (24000, inputs);
                auto withBroken = withZero;
                const auto at = 9000;

                for (int ch = 0; ch < inputs; ++ch)
                {
                    withZero[(size_t) ch][at] = 0.0f;
                    withBroken[(size_t) ch][at] = value;
                }

                auto clean = test::makeProcessor (rate, 512, layout);
                auto hit = test::makeProcessor (rate, 512, layout);

                for (auto* p : { clean.get(), hit.get() })
                    apply (*p, { { id::oversampling, (float) factor }, { id::drive, 40.0f }, { id::crush, 10.0f } });

                const auto expected = render (*clean, withZero, 512);
                const auto actual = render (*hit, withBroken, 512);

                EXPECT_EQ (firstDifference (actual, expected), -1);
                EXPECT_TRUE (std::isfinite (hit->envelopeLevel.load()));
            }
}

TEST (BadInput, NonFiniteParameterValueChangesNothingOnAnyParameter)
{
    // Every LFO on, so that their own parameters reach the stages too. Each
    // of the 65 parameters in turn: a broken value for eight blocks, then a
    // valid one. The render is, sample for sample, the one in which the
    // parameter kept its value until the valid one came. A value that is not
    // a number comes through the parameter, as a host's automation sets it;
    // an infinite one the parameter would clamp, so it is put into the value
    // the engine reads.
    const float broken[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() };
    constexpr int blockSize = 256;
    const auto input = programme (blockSize * 24, 2);

    for (const auto& row : parameterTable())
        for (const auto value : broken)
        {
            SCOPED_TRACE (testing::Message() << row.id << " = " << value);
            auto hit = test::makeProcessor (rate, blockSize);
            auto kept = test::makeProcessor (rate, blockSize);

            for (auto* p : { hit.get(), kept.get() })
            {
                apply (*p, { { id::drive, 30.0f }, { id::zorv, 20.0f }, { id::crush, 10.0f }, { id::fxAmount, 80.0f } });

                for (int k = 0; k < id::numLfos; ++k)
                {
                    test::setParameter (*p, id::lfoSwitch (k), 1.0f);
                    test::setParameter (*p, id::lfoAmount (k), 0.5f);
                    test::setParameter (*p, id::lfoRate (k), 3.0f + (float) k);
                }
            }

            const auto valid = row.minimum + 0.4f * (row.maximum - row.minimum);
            std::vector<Signal> hitOut, keptOut;

            for (int b = 0; b < 24; ++b)
            {
                if (b == 8)
                {
                    if (std::isnan (value))
                        test::setParameter (*hit, row.id, value);
                    else
                        hit->valueTreeState.getRawParameterValue (row.id)->store (value);
                }

                if (b == 16)
                    for (auto* p : { hit.get(), kept.get() })
                        test::setParameter (*p, row.id, valid);

                const std::vector<Signal> block { stagetest::slice (input[0], b * blockSize, blockSize),
                                                  stagetest::slice (input[1], b * blockSize, blockSize) };
                const auto a = render (*hit, block, blockSize);
                const auto r = render (*kept, block, blockSize);

                for (size_t ch = 0; ch < a.size(); ++ch)
                {
                    ASSERT_TRUE (stagetest::allFinite (a[ch])) << "block " << b;
                    ASSERT_EQ (firstDifference ({ a[ch] }, { r[ch] }), -1) << "block " << b << ", channel " << ch;
                }
            }
        }
}

TEST (BadInput, NonFiniteSampleWhileTheHostBypassesActsAsSilenceAtThatSample)
{
    // The broken sample arrives in the middle of a bypass; the bypassed output
    // carries it late by the latency, and the dry path that keeps listening
    // carries it into the sound after the bypass ends. Both must hear silence
    // there and nothing else.
    const float broken[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() };
    const auto bypassFrom = 6144, bypassTo = 12288, at = 9000;

    for (const auto layout : { Layout::stereo, Layout::mono, Layout::monoToStereo })
        for (const auto factor : { 0, 4 })
            for (const auto value : broken)
            {
                SCOPED_TRACE (testing::Message() << nameOf (layout) << ", factor index " << factor << ", " << value);
                const auto inputs = layout == Layout::stereo ? 2 : 1;
                auto withZero = programme (24000, inputs);
                auto withBroken = withZero;

                for (int ch = 0; ch < inputs; ++ch)
                {
                    withZero[(size_t) ch][at] = 0.0f;
                    withBroken[(size_t) ch][at] = value;
                }

                auto clean = test::makeProcessor (rate, 512, layout);
                auto hit = test::makeProcessor (rate, 512, layout);

                for (auto* p : { clean.get(), hit.get() })
                    apply (*p, { { id::oversampling, (float) factor }, { id::drive, 40.0f }, { id::crush, 10.0f } });

                const auto expected = render (*clean, withZero, 512, bypassFrom, bypassTo);
                const auto actual = render (*hit, withBroken, 512, bypassFrom, bypassTo);

                EXPECT_EQ (firstDifference (actual, expected), -1);
                EXPECT_TRUE (std::isfinite (hit->envelopeLevel.load()));
            }
}

//==============================================================================
TEST (Preparation, NoQuantisationInTheFirstFiftyMillisecondsAfterAPreparation)
{
    // The crusher on at amount 0 keeps 32 bits at every sample, so its output
    // differs from a render without it by far less than -90 dB, unless its
    // amount starts anywhere else. Both renders share the fade-in after the
    // first preparation, so its gain drops out of the comparison.
    struct Case { const char* name; bool hostPreparesAgain; int factor; };

    for (const auto c : { Case { "first preparation", false, 0 }, Case { "host prepares again", true, 0 },
                          Case { "first preparation at x4", false, 2 }, Case { "host prepares again at x4", true, 2 } })
    {
        SCOPED_TRACE (c.name);
        auto crushed = makeUnprepared (Layout::stereo);
        auto bare = makeUnprepared (Layout::stereo);
        test::setParameter (*bare, id::crushOn, 0.0f);

        for (auto* p : { crushed.get(), bare.get() })
        {
            test::setParameter (*p, id::oversampling, (float) c.factor);
            test::prepare (*p, rate, 512);

            if (c.hostPreparesAgain)
            {
                render (*p, programme (24000, 2), 512);
                test::prepare (*p, rate, 512);
            }
        }

        const auto input = programme (2400, 2);
        const auto a = render (*crushed, input, 512);
        const auto b = render (*bare, input, 512);
        EXPECT_LT (differenceDb (a, b, 0, 2400), -90.0f);
    }
}

TEST (Preparation, NewFactorDuringPlaybackSoundsLikeThatFactorFromTheStart)
{
    // 0.5 s at x1, then x4 from a block edge on, against x4 all along. From
    // 50 ms after the change on, only the cleared filter states may differ
    // (the crush amount would start at 100 and glide back, drive and Zorv at 1).
    for (const auto blockSize : { 64, 512 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
        // Quiet tones well above the blocker, so that the compressor idles and
        // the filters' restart has died away by then; the crusher at amount
        // 0 keeps every sample, so its hold grid, which restarts with every
        // preparation, plays no part.
        const std::vector<Setting> settings { { id::lpCutoff, 8000.0f }, { id::fxAmount, 100.0f } };
        const auto change = 24000 - 24000 % blockSize;
        const auto total = change + 9600;
        const std::vector<Signal> input { test::sine (3000.0, rate, total, 0.1f), test::sine (4500.0, rate, total, 0.1f) };

        auto changed = test::makeProcessor (rate, blockSize);
        auto reference = test::makeProcessor (rate, blockSize);
        apply (*changed, settings);
        apply (*reference, settings);
        test::setParameter (*reference, id::oversampling, 2.0f);

        const auto before = render (*changed, { stagetest::slice (input[0], 0, change), stagetest::slice (input[1], 0, change) }, blockSize);
        test::setParameter (*changed, id::oversampling, 2.0f);
        const auto after = render (*changed, { stagetest::slice (input[0], change, total - change),
                                               stagetest::slice (input[1], change, total - change) }, blockSize);
        auto expected = render (*reference, input, blockSize);

        for (auto& ch : expected)
            ch = stagetest::slice (ch, change, total - change);

        EXPECT_LT (differenceDb (after, expected, 2400, total - change), -60.0f);
    }
}

TEST (Preparation, NewFactorDuringPlaybackKeepsTheCompressedLevel)
{
    // A 500 Hz sine at -6 dB, fully wet, which the compressor holds down by
    // some 3 dB. Ten milliseconds hold five whole cycles, so every 10 ms
    // window of the steady output has the same level; across the block that
    // changes the factor, none may move by more than half a decibel.
    constexpr int window = 480;
    struct Case { int from, to; };

    for (const auto layout : { Layout::stereo, Layout::mono })
        for (const auto c : { Case { 1, 3 }, Case { 4, 0 } })
        {
            SCOPED_TRACE (testing::Message() << nameOf (layout) << ", x" << (1 << c.from) << " to x" << (1 << c.to));
            auto p = test::makeProcessor (rate, window, layout);
            apply (*p, { { id::fxAmount, 100.0f }, { id::oversampling, (float) c.from } });

            const auto channels = layout == Layout::stereo ? 2 : 1;
            const auto tone = test::sine (500.0, rate, 48000 + 9600, 0.5f);
            const std::vector<Signal> before (channels, stagetest::slice (tone, 0, 48000));
            const std::vector<Signal> after (channels, stagetest::slice (tone, 48000, 9600));

            const auto settled = render (*p, before, window);
            test::setParameter (*p, id::oversampling, (float) c.to);
            const auto changed = render (*p, after, window);

            const auto levelBefore = stagetest::rmsDb (stagetest::slice (settled[0], 48000 - window, window));
            ASSERT_LT (levelBefore, test::toDb (0.5f * 0.7071f) - 1.5f) << "the compressor is working";

            for (int w = 0; w < 9600 / window; ++w)
                EXPECT_NEAR (stagetest::rmsDb (stagetest::slice (changed[0], w * window, window)), levelBefore, 0.5f)
                    << "window " << w;
        }
}

//==============================================================================
TEST (ChainSwitches, StageSwitchedOnByItsParameterLeavesNoDip)
{
    // FX Amount 50, drive 60, blocks of 512: the block in which a switch
    // comes back on by its parameter alone sounds as loud as the same block
    // with the stage never off (a silent wet share would take 6 dB off). The
    // switch went off by automation, or by the editor's click, which also
    // handed the stage a level of 0 that nothing took while it was off. The
    // low-pass at mix 0 passes its level alone, fully wet here; at x16 a level
    // ramp resumed towards 0 would reach it within the block.
    struct Case
    {
        const char* name;
        const char* onSwitch;
        std::vector<Setting> settings;
        void (*clickOff) (BRNAudioPluginProcessor&);
    };

    const Case cases[] {
        { "drive", id::driveOn, {}, [] (BRNAudioPluginProcessor& p) { p.distortion.requestLevel (0.0f); } },
        { "Zorv", id::zorvOn, { { id::zorv, 40.0f } }, [] (BRNAudioPluginProcessor& p) { p.waveReflector.requestLevel (0.0f); } },
        { "crush", id::crushOn, { { id::crush, 30.0f } }, [] (BRNAudioPluginProcessor& p) { p.crusher.requestLevel (0.0f); } },
        { "low-pass", id::lpOn, { { id::lpMix, 0.0f }, { id::oversampling, 4.0f }, { id::fxAmount, 100.0f } },
          [] (BRNAudioPluginProcessor& p) { p.lowPass.requestLevel (0.0f); } },
    };

    for (const auto layout : { Layout::stereo, Layout::mono })
        for (const auto fromTheEditor : { false, true })
            for (const auto& c : cases)
            {
                SCOPED_TRACE (testing::Message() << c.name << ", " << nameOf (layout) << ", switched off "
                                                 << (fromTheEditor ? "from the editor" : "by automation"));
                auto switched = test::makeProcessor (rate, 512, layout);
                auto steady = test::makeProcessor (rate, 512, layout);

                for (auto* p : { switched.get(), steady.get() })
                {
                    apply (*p, { { id::fxAmount, 50.0f }, { id::drive, 60.0f } });
                    apply (*p, c.settings);
                }

                const auto input = programme (512 * 60, layout == Layout::stereo ? 2 : 1);
                const auto blockOf = [&input] (int b)
                {
                    std::vector<Signal> block;

                    for (const auto& channel : input)
                        block.push_back (stagetest::slice (channel, b * 512, 512));

                    return block;
                };
                int b = 0;

                for (; b < 50; ++b)
                {
                    if (b == 48)
                    {
                        test::setParameter (*switched, c.onSwitch, 0.0f);

                        if (fromTheEditor)
                            c.clickOff (*switched);
                    }

                    render (*switched, blockOf (b), 512);
                    render (*steady, blockOf (b), 512);
                }

                test::setParameter (*switched, c.onSwitch, 1.0f);
                const auto comeback = render (*switched, blockOf (b), 512);
                const auto expected = render (*steady, blockOf (b), 512);

                EXPECT_NEAR (stagetest::rmsDb (comeback[0]), stagetest::rmsDb (expected[0]), 0.5f);
            }
}

//==============================================================================
TEST (BlockSize, RendersAreBitIdenticalWhateverTheHostsBlockSize)
{
    // Every parameter set before the host prepares, then drive, Zorv, crush,
    // the mixes, width and volume moved before the first block, so their
    // ramps run (with the fade-in of the first preparation) while the blocks
    // are cut differently. LFOs off.
    const std::vector<Setting> prepared { { id::hpCutoff, 80.0f }, { id::hpResonance, 1.507f }, { id::lpCutoff, 6000.0f },
                                          { id::lpResonance, 2.107f }, { id::drive, 20.0f }, { id::zorv, 10.0f },
                                          { id::crush, 5.0f }, { id::stereoWidth, 1.4f }, { id::fxAmount, 80.0f } };
    const std::vector<Setting> ramped { { id::drive, 55.0f }, { id::crossfade, 0.6f }, { id::zorv, 35.0f },
                                        { id::crush, 25.0f }, { id::hpMix, 0.8f }, { id::lpMix, 0.7f },
                                        { id::driveMix, 0.9f }, { id::zorvMix, 0.8f }, { id::crushMix, 0.6f },
                                        { id::stereoWidth, 0.6f }, { id::outputVolume, 0.7f } };

    for (const auto layout : { Layout::stereo, Layout::mono })
        for (int factor = 0; factor < 5; ++factor)
        {
            SCOPED_TRACE (testing::Message() << nameOf (layout) << ", factor index " << factor);
            const auto input = programme (19200, layout == Layout::stereo ? 2 : 1);
            std::vector<Signal> first;

            for (const auto blockSize : { 512, 1, 64, 333, 4096 })
            {
                SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
                auto p = makeUnprepared (layout);
                apply (*p, prepared);
                test::setParameter (*p, id::oversampling, (float) factor);
                test::prepare (*p, rate, blockSize);
                apply (*p, ramped);

                const auto out = render (*p, input, blockSize);

                if (first.empty())
                    first = out;
                else
                    EXPECT_EQ (firstDifference (out, first), -1);
            }
        }
}

//==============================================================================
TEST (EnvelopeFollower, RestoredFollowerSetsTheWetShareWithoutAnEditor)
{
    // Saved with the follower on, reopened with the window closed: the wet
    // share follows the envelope, as it does with the editor's button.
    auto saved = test::makeProcessor (rate, 512);
    test::setParameter (*saved, id::envelopeFollower, 1.0f);
    test::setParameter (*saved, id::fxAmount, 0.0f);
    juce::MemoryBlock state;
    saved->getStateInformation (state);

    auto restored = test::makeProcessor (rate, 512);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    auto byButton = test::makeProcessor (rate, 512);
    test::setParameter (*byButton, id::fxAmount, 0.0f);
    byButton->envelopeFollowerOn = true;
    auto plain = test::makeProcessor (rate, 512);
    test::setParameter (*plain, id::fxAmount, 0.0f);

    const auto input = programme (24000, 2);
    const auto followed = render (*restored, input, 512);

    EXPECT_TRUE (restored->envelopeFollowerOn.load());
    EXPECT_EQ (firstDifference (followed, render (*byButton, input, 512)), -1);
    EXPECT_GT (differenceDb (followed, render (*plain, input, 512), 12000, 24000), -20.0f)
        << "FX Amount 0 alone would be dry";

    // Switched off again by the parameter (a preset, automation).
    test::setParameter (*restored, id::envelopeFollower, 0.0f);
    render (*restored, programme (512, 2), 512);
    EXPECT_FALSE (restored->envelopeFollowerOn.load());
}

//==============================================================================
TEST (EmptyBlock, TakesOverPendingLevelRequests)
{
    auto p = test::makeProcessor (rate, 512);
    p->distortion.requestLevel (0.0f);
    p->waveReflector.requestLevel (0.0f);
    p->crusher.requestLevel (0.0f);
    p->lowPass.requestLevel (0.0f);

    juce::AudioBuffer<float> empty (2, 0);
    test::processBlock (*p, empty);

    EXPECT_LT (p->distortion.levelRequest.load(), 0.0f);
    EXPECT_LT (p->waveReflector.levelRequest.load(), 0.0f);
    EXPECT_LT (p->crusher.levelRequest.load(), 0.0f);
    EXPECT_LT (p->lowPass.levelRequest.load(), 0.0f);
}
