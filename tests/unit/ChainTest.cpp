#include "StageTestHelpers.h"

#include "engine/stages/Crusher.h"
#include "engine/stages/Distortion.h"
#include "engine/stages/StateVariableFilter.h"
#include "engine/stages/WaveReflector.h"

using stagetest::Signal;

namespace
{
    namespace id = ParameterIds;

    struct Setting
    {
        const char* id;
        float value;
    };

    void apply (BRNAudioPluginProcessor& p, std::initializer_list<Setting> settings)
    {
        for (const auto& s : settings)
            test::setParameter (p, s.id, s.value);
    }

    void apply (BRNAudioPluginProcessor& p, const std::vector<Setting>& settings)
    {
        for (const auto& s : settings)
            test::setParameter (p, s.id, s.value);
    }

    // Settles the factor: the block that changes it re-prepares and applies nothing else.
    void selectFactor (BRNAudioPluginProcessor& p, int factor, int blockSize)
    {
        test::setParameter (p, id::oversampling, (float) factor);
        juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), blockSize);
        buffer.clear();
        test::processBlock (p, buffer);
        ASSERT_EQ (p.oversamplingIndex, factor);
    }
}

//==============================================================================
// Stage switches

TEST (ChainSwitches, OnlyAValueOfExactlyOneTurnsAStageOn)
{
    struct Stage
    {
        const char* name;
        const char* onSwitch;
        std::vector<Setting> settings;
        double frequency;
    };

    // Each stage set so that it changes a quiet tone beyond doubt when it runs.
    const Stage stages[] = {
        { "drive", id::driveOn, { { id::drive, 100.0f }, { id::crossfade, 1.0f } }, 200.0 },
        { "zorv", id::zorvOn, { { id::zorv, 100.0f } }, 200.0 },
        { "crush", id::crushOn, { { id::crush, 100.0f } }, 200.0 },
        { "low-pass", id::lpOn, { { id::lpCutoff, 100.0f } }, 5000.0 },
    };

    const auto run = [] (const Stage& stage, float switchValue)
    {
        auto p = test::makeProcessor (48000.0, 512);
        apply (*p, { { id::fxAmount, 100.0f }, { id::driveOn, 0.0f }, { id::zorvOn, 0.0f }, { id::crushOn, 0.0f }, { id::lpOn, 0.0f } });
        apply (*p, stage.settings);
        test::setParameter (*p, stage.onSwitch, switchValue);
        EXPECT_EQ (test::getParameter (*p, stage.onSwitch), switchValue);

        const auto out = stagetest::runProcessor (*p, test::sine (stage.frequency, 48000.0, 24000, 0.05f), 512);
        return stagetest::slice (out[0], 12000, 12000);
    };

    for (const auto& stage : stages)
    {
        SCOPED_TRACE (stage.name);

        const auto off = run (stage, 0.0f);
        const auto half = run (stage, 0.5f);
        const auto almost = run (stage, 0.999f);
        const auto on = run (stage, 1.0f);

        EXPECT_EQ (half, off) << "0.5 counts as off";
        EXPECT_EQ (almost, off) << "0.999 counts as off";
        EXPECT_GT (std::abs (stagetest::rmsDb (on) - stagetest::rmsDb (off)), 6.0f) << "1 turns the stage on";
    }
}

namespace
{
    // Drive on at drive 0 (tanh), everything else switchable off, fully wet,
    // quiet enough that the compressor leaves the tone alone: the wet signal
    // is exactly the drive stage's output.
    struct SwitchRun
    {
        SwitchRun (int samplesPerBlock, int factor) : blockSize (samplesPerBlock)
        {
            p = test::makeProcessor (48000.0, 512);
            selectFactor (*p, factor, 512);
            apply (*p, { { id::fxAmount, 100.0f }, { id::zorvOn, 0.0f }, { id::crushOn, 0.0f }, { id::lpOn, 0.0f } });
        }

        // Processes the next blockSize samples of a running 300 Hz tone.
        Signal next()
        {
            const auto input = stagetest::slice (tone, position, blockSize);
            position += blockSize;
            return stagetest::runProcessor (*p, input, blockSize)[0];
        }

        void settle()
        {
            while (position < 24000)
                next();
        }

        std::unique_ptr<BRNAudioPluginProcessor> p;
        int blockSize;
        int position = 0;
        Signal tone = test::sine (300.0, 48000.0, 48000, 0.1f);
    };
}

TEST (ChainSwitches, DriveSwitchedBackOnByAutomationHasNoGap)
{
    for (const auto blockSize : { 64, 333, 512 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);

        SwitchRun reference (blockSize, 0), automated (blockSize, 0);
        reference.settle();
        automated.settle();

        reference.next();
        test::setParameter (*automated.p, id::driveOn, 0.0f);
        automated.next();

        // Back on through the parameter alone: it sounds in that very block,
        // as if it had never been off (the stage keeps no state of its own).
        test::setParameter (*automated.p, id::driveOn, 1.0f);

        for (int b = 0; b < 3; ++b)
        {
            const auto out = automated.next();
            const auto ref = reference.next();

            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_NEAR (out[i], ref[i], 1.0e-6f) << "block " << b << " sample " << i;
        }
    }
}

TEST (ChainSwitches, DriveSwitchedBackOnFromTheEditorHasNoGap)
{
    for (const auto blockSize : { 64, 333, 512 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);

        SwitchRun reference (blockSize, 0), edited (blockSize, 0);
        reference.settle();
        edited.settle();

        reference.next();
        test::setParameter (*edited.p, id::driveOn, 0.0f);
        edited.p->distortion.requestLevel (0.0f);
        edited.next();

        // The editor's switch sets the parameter and hands over the level.
        test::setParameter (*edited.p, id::driveOn, 1.0f);
        edited.p->distortion.requestLevel (1.0f);

        for (int b = 0; b < 3; ++b)
        {
            const auto out = edited.next();
            const auto ref = reference.next();

            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_NEAR (out[i], ref[i], 1.0e-6f) << "block " << b << " sample " << i;
        }
    }
}

TEST (ChainSwitches, NoComebackGapAtFourTimesOversamplingEither)
{
    SwitchRun reference (512, 2), automated (512, 2);
    reference.settle();
    automated.settle();

    reference.next();
    test::setParameter (*automated.p, id::driveOn, 0.0f);
    automated.next();
    test::setParameter (*automated.p, id::driveOn, 1.0f);

    // The downsampler's filter rings on for a few samples from the block
    // without drive; after that the comeback block is the reference's.
    const auto back = automated.next();
    const auto ref = reference.next();
    const auto skip = 64;
    EXPECT_NEAR (stagetest::rmsDb (stagetest::slice (back, skip, 512 - skip)),
                 stagetest::rmsDb (stagetest::slice (ref, skip, 512 - skip)), 0.1f);
}

//==============================================================================
// Mono and stereo instances

namespace
{
    struct MonoStereoCase
    {
        const char* what;
        std::vector<Setting> settings;
        float amplitude;
    };

    // Largest difference between the mono instance's output and channel 0 of
    // a stereo instance fed the same tone on both channels, once every ramp
    // has ended (at most a quarter second), relative to the mono output's peak.
    float monoStereoDifference (const MonoStereoCase& c, int factor)
    {
        auto mono = test::makeProcessor (48000.0, 512, test::Layout::mono);
        auto stereo = test::makeProcessor (48000.0, 512, test::Layout::stereo);

        for (auto* p : { mono.get(), stereo.get() })
        {
            selectFactor (*p, factor, 512);
            apply (*p, c.settings);
            test::setParameter (*p, id::fxAmount, 100.0f);
        }

        const auto input = test::sine (220.0, 48000.0, 48000, c.amplitude);
        const auto monoOut = stagetest::runProcessor (*mono, input, 512)[0];
        const auto stereoOut = stagetest::runProcessor (*stereo, input, 512);

        const auto from = 24000;
        float largest = 0.0f;

        for (size_t i = from; i < input.size(); ++i)
        {
            EXPECT_EQ (stereoOut[0][i], stereoOut[1][i]) << "width 0: both stereo channels carry the mid, sample " << i;
            largest = std::max (largest, std::abs (monoOut[i] - stereoOut[0][i]));
        }

        const auto peak = stagetest::peakOf (stagetest::slice (monoOut, from, 24000));
        EXPECT_GT (peak, 0.2f * c.amplitude) << "the tone is heard";
        return largest / std::max (peak, 1.0e-6f);
    }
}

TEST (ChainMonoStereo, MonoInstanceSoundsLikeEitherChannelOfAStereoInstance)
{
    // Settings that keep the compressor below its threshold, so that nothing
    // couples the two stereo channels. What remains is float noise from the
    // start, where the filters' shared ramps run twice as fast per frame in
    // stereo: -80 dB at most, even behind a fine quantiser.
    const MonoStereoCase cases[] = {
        { "defaults", {}, 0.1f },
        { "full crush", { { id::crush, 100.0f } }, 0.16f },
        { "medium crush with zorv", { { id::crush, 40.0f }, { id::zorv, 4.0f } }, 0.1f },
        { "soft drive", { { id::drive, 20.0f }, { id::crossfade, 0.3f } }, 0.01f },
        { "filters", { { id::hpCutoff, 300.0f }, { id::hpResonance, 3.0f }, { id::lpCutoff, 2500.0f }, { id::lpResonance, 2.0f } }, 0.04f },
    };

    for (const auto factor : { 0, 2 })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.what << ", factor index " << factor);
            EXPECT_LT (monoStereoDifference (c, factor), 1.0e-4f);
        }
    }
}

TEST (ChainMonoStereo, CompressedMonoSoundsLikeEitherChannelOfAStereoInstance)
{
    // Each channel's detector hears only that channel's own previous output,
    // so even while the compressor works nothing couples the stereo channels
    // (a detector shared across the block edges once left -40 dB between
    // them): mono and stereo differ by float noise alone.
    const MonoStereoCase cases[] = {
        { "full drive, soft", { { id::drive, 100.0f } }, 0.5f },
        { "full drive, hard", { { id::drive, 100.0f }, { id::crossfade, 1.0f } }, 0.5f },
        { "zorv and crush", { { id::crush, 40.0f }, { id::zorv, 30.0f } }, 0.1f },
        { "loud full crush", { { id::crush, 100.0f } }, 0.9f },
    };

    for (const auto factor : { 0, 2 })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.what << ", factor index " << factor);
            EXPECT_LT (monoStereoDifference (c, factor), 1.0e-4f);
        }
    }
}

//==============================================================================
// Host rates and factors

TEST (ChainHostRates, OutputStaysFiniteAndBoundedAtEveryRateAndFactor)
{
    const std::vector<Setting> extremes = {
        { id::drive, 100.0f }, { id::crossfade, 1.0f }, { id::zorv, 100.0f },
        { id::hpResonance, 4.0f }, { id::lpResonance, 4.0f }, { id::stereoWidth, 2.0f }, { id::fxAmount, 100.0f },
    };

    struct Variant
    {
        const char* what;
        bool extreme;
        std::vector<Setting> settings;
    };

    const Variant variants[] = {
        { "defaults", false, {} },
        { "extremes, crush 100, cutoffs 20000", true, { { id::crush, 100.0f }, { id::hpCutoff, 20000.0f }, { id::lpCutoff, 20000.0f } } },
        { "extremes, crush 0.01, cutoffs 0", true, { { id::crush, 0.01f }, { id::hpCutoff, 0.0f }, { id::lpCutoff, 0.0f } } },
        { "extremes, crush 100, high-pass 0, low-pass 20000", true, { { id::crush, 100.0f }, { id::hpCutoff, 0.0f }, { id::lpCutoff, 20000.0f } } },
        { "extremes, crush 0.01, high-pass 20000, low-pass 0", true, { { id::crush, 0.01f }, { id::hpCutoff, 20000.0f }, { id::lpCutoff, 0.0f } } },
    };

    for (const auto rate : { 22050.0, 32000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        // A loud mixture of a low, a middle and a high tone, with a different
        // signal on the right channel.
        const auto n = (int) (0.3 * rate);
        const auto low = test::sine (55.0, rate, n, 0.5f);
        const auto mid = test::sine (1000.0, rate, n, 0.3f);
        const auto high = test::sine (0.4 * rate, rate, n, 0.2f);
        Signal input ((size_t) n);

        for (size_t i = 0; i < input.size(); ++i)
            input[i] = low[i] + mid[i] + high[i];

        for (int factor = 0; factor < BRNAudioPluginProcessor::numOversamplers; ++factor)
        {
            for (const auto& v : variants)
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz, factor index " << factor << ", " << v.what);

                auto p = test::makeProcessor (rate, 512);
                selectFactor (*p, factor, 512);

                if (v.extreme)
                    apply (*p, extremes);

                apply (*p, v.settings);

                juce::AudioBuffer<float> buffer (2, 512);
                float largest = 0.0f;
                bool finite = true;

                for (int start = 0; start + 333 <= n; start += 333)
                {
                    buffer.setSize (2, 333, false, false, true);
                    buffer.copyFrom (0, 0, input.data() + start, 333);
                    for (int i = 0; i < 333; ++i)
                        buffer.setSample (1, i, -0.7f * input[(size_t) (start + i)] + 0.3f * mid[(size_t) (start + i)]);

                    test::processBlock (*p, buffer);

                    for (int ch = 0; ch < 2; ++ch)
                    {
                        const auto* x = buffer.getReadPointer (ch);

                        for (int i = 0; i < 333; ++i)
                        {
                            finite = finite && std::isfinite (x[i]);
                            largest = std::max (largest, std::abs (x[i]));
                        }
                    }
                }

                EXPECT_TRUE (finite);
                EXPECT_LT (largest, 8.0f);
                EXPECT_GT (largest, 0.01f) << "something is heard";
            }
        }
    }
}

//==============================================================================
// Level requests from the editor's on switches

namespace
{
    // Each stage set so that its output is level * x (mix 0 everywhere), its
    // level standing at 0 as while the stage is off.
    template <typename Stage>
    void setUpForLevel (Stage& stage)
    {
        stage.prepare (48000.0);
        stage.setRampSeconds (0.25);
        stage.mix.setCurrentAndTargetValue (0.0f);
        stage.level.setCurrentAndTargetValue (0.0f);
    }

    template <>
    void setUpForLevel (StateVariableFilter& f)
    {
        // Without a ramp, so that the level shows at the first sample.
        f.prepare (stagetest::processSpec (48000.0, 512, 2));
        f.type = StateVariableFilter::lowPass;
        f.setResonance (0.707f);
        f.setCutoff (1000.0f);
        f.setMix (0.0f);
        f.level.setTargetValue (0.0f);
    }

    template <typename Stage>
    Signal processTone (Stage& stage, int numSamples)
    {
        const auto in = test::sine (500.0, 48000.0, numSamples, 0.5f);
        return stagetest::runStereo (stage, in, in, numSamples).left;
    }
}

template <typename Stage>
class LevelRequests : public testing::Test
{
};

using LevelStages = testing::Types<Distortion, WaveReflector, Crusher, StateVariableFilter>;
TYPED_TEST_SUITE (LevelRequests, LevelStages);

TYPED_TEST (LevelRequests, RequestIsTakenBeforeTheFirstSampleOfTheNextBlock)
{
    TypeParam stage;
    setUpForLevel (stage);
    const auto tone = test::sine (500.0, 48000.0, 64, 0.5f);

    EXPECT_EQ (stagetest::peakOf (processTone (stage, 64)), 0.0f) << "off: level 0";

    stage.requestLevel (1.0f);
    EXPECT_EQ (stage.level.getTargetValue(), 0.0f) << "nothing changes until the stage runs";

    const auto on = processTone (stage, 64);
    EXPECT_EQ (on, tone) << "level 1 from the first sample on";
    EXPECT_LT (stage.levelRequest.load(), 0.0f) << "the request is used up";

    stage.requestLevel (0.0f);
    EXPECT_EQ (stagetest::peakOf (processTone (stage, 64)), 0.0f);
}

TYPED_TEST (LevelRequests, OnlyTheLaterOfTwoRequestsIsTaken)
{
    TypeParam stage;
    setUpForLevel (stage);
    const auto tone = test::sine (500.0, 48000.0, 64, 0.5f);

    stage.requestLevel (0.0f);
    stage.requestLevel (1.0f);
    EXPECT_EQ (processTone (stage, 64), tone);

    stage.requestLevel (1.0f);
    stage.requestLevel (0.0f);
    EXPECT_EQ (stagetest::peakOf (processTone (stage, 64)), 0.0f);
}

TYPED_TEST (LevelRequests, EmptyBlockStillTakesTheRequest)
{
    TypeParam stage;
    setUpForLevel (stage);

    stage.requestLevel (1.0f);
    float dummy[1] = {};
    float* channels[] = { dummy, dummy };
    juce::dsp::AudioBlock<float> empty (channels, 2, 0);
    stage.process (juce::dsp::ProcessContextReplacing<float> (empty));

    EXPECT_EQ (stage.level.getTargetValue(), 1.0f);
    EXPECT_LT (stage.levelRequest.load(), 0.0f);
}
