// How the processor connects its parts, worked out by hand: what reset
// clears and keeps, which parameters reach which stage, where the
// floating-point mode changes, what the display data hears, and where the
// stages start after a preparation.

#include "StageTestHelpers.h"
#include "unit/LfoTestHelpers.h"

#include "engine/stages/StateVariableFilter.h"

#include <gtest/gtest.h>

#include <cmath>

using stagetest::Signal;

namespace
{
    namespace id = ParameterIds;
    constexpr double rate = 48000.0;

    // One block of the given constant on every input channel; returns channel 0.
    Signal constantBlock (BRNAudioPluginProcessor& p, float value, int numSamples = 512)
    {
        const auto channels = juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (channels, numSamples);

        for (int ch = 0; ch < p.getTotalNumInputChannels(); ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, value);

        test::processBlock (p, buffer);
        return Signal (buffer.getReadPointer (0), buffer.getReadPointer (0) + numSamples);
    }

    void loudBlocks (BRNAudioPluginProcessor& p, int numBlocks)
    {
        const auto tone = test::sine (180.0, rate, 512 * numBlocks, 0.9f);
        stagetest::runProcessor (p, tone, 512);
    }
}

//==============================================================================
TEST (ProcessorReset, ClearsTheRunningStateAndKeepsTargetsFollowerAndScope)
{
    auto p = test::makeProcessor (rate, 512);
    test::setParameter (*p, id::oversampling, 2.0f);
    test::setParameter (*p, id::drive, 45.0f);
    test::setParameter (*p, id::lpCutoff, 3000.0f);
    lfotest::setLfo (*p, 2, 3.0f, 1.0f, LFO::sine);
    test::setParameter (*p, id::lfoSwitch (2), 1.0f);
    loudBlocks (*p, 40);

    const auto envelope = p->envelopeLevel.load();
    const auto scopeColumn = p->scopeWriteIndex.load();
    const auto scopePoint = p->scopeBuffer[0][100].load();
    const auto driveTarget = p->distortion.drive.getTargetValue();
    const auto cutoffTarget = p->lowPass.cutoffRamp.getTargetValue();
    ASSERT_GT (envelope, 0.1f);
    ASSERT_NE (p->dcBlocker.s1[0], 0.0f);

    p->reset();

    // Cleared: every oversampler (silence in gives silence out at once)...
    for (auto* set : { &p->stereoOversamplers, &p->monoOversamplers })
        for (auto& os : *set)
        {
            juce::AudioBuffer<float> silence (2, 64);
            silence.clear();
            juce::dsp::AudioBlock<float> block (silence);
            auto subset = block.getSubsetChannelBlock (0, set == &p->stereoOversamplers ? 2 : 1);
            const auto up = os.processSamplesUp (subset);

            for (size_t ch = 0; ch < up.getNumChannels(); ++ch)
                for (size_t i = 0; i < up.getNumSamples(); ++i)
                    ASSERT_EQ (up.getSample ((int) ch, (int) i), 0.0f);

            os.processSamplesDown (subset);

            for (size_t ch = 0; ch < subset.getNumChannels(); ++ch)
                for (size_t i = 0; i < subset.getNumSamples(); ++i)
                    ASSERT_EQ (subset.getSample ((int) ch, (int) i), 0.0f);
        }

    // ...the filter states, the LFO phases and the compressor's envelope.
    for (const auto* f : { &p->dcBlocker, &p->highPass, &p->lowPass })
        for (size_t ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ (f->s1[ch], 0.0f);
            EXPECT_EQ (f->s2[ch], 0.0f);
        }

    EXPECT_NEAR (p->lfos[2].step(), std::sin (-juce::MathConstants<float>::pi), 1.0e-6f) << "back at the cycle's start";
    EXPECT_EQ (p->compressor.envelope.processSample (0, 0.0f), 0.0f);
    EXPECT_EQ (p->compressor.envelope.processSample (1, 0.0f), 0.0f);

    // Kept: the targets, the follower and the scope.
    EXPECT_EQ (p->distortion.drive.getTargetValue(), driveTarget);
    EXPECT_EQ (p->lowPass.cutoffRamp.getTargetValue(), cutoffTarget);
    EXPECT_EQ (p->envelopeLevel.load(), envelope);
    EXPECT_GT (p->envelopeFollower.processSample (0, 0.0f), 0.5f * envelope) << "the follower's state stays";
    EXPECT_EQ (p->scopeWriteIndex, scopeColumn);
    EXPECT_EQ (p->scopeBuffer[0][100].load(), scopePoint);
}

TEST (ProcessorReset, ClearsTheMixersDryDelay)
{
    // Fully dry at x4: the first `latency` samples after a reset come from the
    // mixer's delay line, which must hold silence, not the loud past.
    auto p = test::makeProcessor (rate, 512);
    test::setParameter (*p, id::oversampling, 2.0f);
    test::setParameter (*p, id::fxAmount, 0.0f);
    loudBlocks (*p, 40);
    ASSERT_GT (p->getLatencySamples(), 0);

    p->reset();
    const auto out = constantBlock (*p, 0.0f, 64);

    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ (out[i], 0.0f) << "sample " << i;
}

//==============================================================================
TEST (ParameterWiring, LocalMixesReachTheirOwnStages)
{
    auto p = test::makeProcessor (rate, 512);
    test::setParameter (*p, id::hpMix, 0.1f);
    test::setParameter (*p, id::driveMix, 0.2f);
    test::setParameter (*p, id::zorvMix, 0.3f);
    test::setParameter (*p, id::crushMix, 0.6f);
    test::setParameter (*p, id::lpMix, 0.8f);
    lfotest::runSilentBlock (*p, 512);

    EXPECT_FLOAT_EQ (p->highPass.mix.getTargetValue(), 0.1f);
    EXPECT_FLOAT_EQ (p->distortion.mix.getTargetValue(), 0.2f);
    EXPECT_FLOAT_EQ (p->waveReflector.mix.getTargetValue(), 0.3f);
    EXPECT_FLOAT_EQ (p->crusher.mix.getTargetValue(), 0.6f);
    EXPECT_FLOAT_EQ (p->lowPass.mix.getTargetValue(), 0.8f);
}

TEST (ParameterWiring, ZorvAndCrushLfosSetTheirStagesAmounts)
{
    // m = (a * v + 1) * base * 0.5 at every tick, v the LFO's output.
    auto p = test::makeProcessor (rate, 512);
    test::setParameter (*p, id::zorv, 40.0f);
    test::setParameter (*p, id::crush, 60.0f);
    lfotest::startLfo (*p, 2, 7.0f, 0.8f, LFO::sine);
    lfotest::startLfo (*p, 3, 11.0f, 0.5f, LFO::sine);

    for (int tick = 0; tick < 200; ++tick)
    {
        lfotest::runSilentBlock (*p, lfotest::samplesPerTick);
        ASSERT_FLOAT_EQ (p->waveReflector.amount.getTargetValue(), (0.8f * p->lfoValue[2] + 1.0f) * 40.0f * 0.5f) << "tick " << tick;
        ASSERT_FLOAT_EQ (p->crusher.amount.getTargetValue(), (0.5f * p->lfoValue[3] + 1.0f) * 60.0f * 0.5f) << "tick " << tick;
    }

    EXPECT_GT (std::abs (p->lfoValue[2]) + std::abs (p->lfoValue[3]), 0.1f) << "the LFOs moved";
}

//==============================================================================
TEST (FloatingPointMode, FlushToZeroOnlyInsideTheChainAndTheHostsModeComesBack)
{
    // A subnormal input: flushed inside the chain (fully wet gives exactly 0),
    // kept on the dry path outside it (fully dry gives it back unchanged).
    constexpr float tiny = 1.0e-40f;
    ASSERT_NE (tiny, 0.0f);
    ASSERT_FALSE (std::isnormal (tiny));

    juce::FloatVectorOperations::disableDenormalisedNumberSupport (false);

    for (const auto fx : { 100.0f, 0.0f })
    {
        SCOPED_TRACE (testing::Message() << "FX Amount " << fx);
        auto p = test::makeProcessor (rate, 512);
        test::setParameter (*p, id::fxAmount, fx);
        lfotest::runSilentBlock (*p, 512);
        p->reset(); // every ramp at its target

        const auto out = constantBlock (*p, tiny);
        EXPECT_FALSE (juce::FloatVectorOperations::areDenormalsDisabled()) << "the host's mode is back";

        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ (out[i], fx == 0.0f ? tiny : 0.0f) << "sample " << i;
    }

    // A host that flushes denormals itself keeps its mode too.
    juce::FloatVectorOperations::disableDenormalisedNumberSupport (true);
    auto p = test::makeProcessor (rate, 512);
    constantBlock (*p, 0.5f);
    EXPECT_TRUE (juce::FloatVectorOperations::areDenormalsDisabled());
    juce::FloatVectorOperations::disableDenormalisedNumberSupport (false);
}

//==============================================================================
TEST (DisplayData, AnalyserScopeAndEnvelopeHearTheOutputAfterItsVolume)
{
    // Fully dry at x1 with the volume at 0.5: a constant 0.8 comes out as 0.4,
    // and that is what the analyser, the scope and the follower get.
    auto p = test::makeProcessor (rate, 512);
    test::setParameter (*p, id::fxAmount, 0.0f);
    test::setParameter (*p, id::outputVolume, 0.5f);
    lfotest::runSilentBlock (*p, 512);
    p->reset();
    p->spectra.fifoIndex = 0;

    Signal out;

    for (int b = 0; b < 10; ++b)
        out = constantBlock (*p, 0.8f);

    EXPECT_EQ (out[100], 0.4f);
    EXPECT_EQ (p->scopeBuffer[0][(size_t) ((p->scopeWriteIndex + 511) % 512)].load(), 0.4f);
    EXPECT_EQ (p->scopeBuffer[1][(size_t) ((p->scopeWriteIndex + 511) % 512)].load(), 0.4f);
    EXPECT_NEAR (p->envelopeLevel.load(), 0.4f, 0.01f);
    EXPECT_EQ (p->spectra.fifo[(size_t) juce::jmax (0, p->spectra.fifoIndex - 1)], 0.4f);
}

//==============================================================================
TEST (FilterLevel, ScalesOnlyTheDryPart)
{
    // out = level * (1 - mix) * x + filter (mix * x): between level 1 and
    // level 0 the outputs differ by exactly the dry part; at mix 1 not at all.
    const auto input = test::sine (700.0, rate, 2048, 0.5f);

    for (const auto mix : { 0.5f, 1.0f })
    {
        SCOPED_TRACE (testing::Message() << "mix " << mix);
        Signal outputs[2];

        for (const auto level : { 0, 1 })
        {
            StateVariableFilter f;
            f.prepare (stagetest::processSpec (rate, 512, 1));
            f.type = StateVariableFilter::lowPass;
            f.setResonance (2.0f);
            f.setCutoff (1500.0f);
            f.setMix (mix);
            f.level.setCurrentAndTargetValue ((float) level);
            f.cutoff = 1500.0f;
            f.resonance = 2.0f;
            f.updateCoefficients();
            outputs[level] = stagetest::runMono (f, input, 512);
        }

        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR (outputs[1][i] - outputs[0][i], (1.0f - mix) * input[i], 1.0e-6f) << "sample " << i;
    }
}

//==============================================================================
TEST (PreparedStages, BlockerAtFiveHertzFiltersAtTheirParametersFromTheStart)
{
    // Set before the host prepares, as when a project is opened: the first
    // block already uses the parameters' corners, not prepared stand-ins.
    auto p = std::make_unique<BRNAudioPluginProcessor>();
    test::setParameter (*p, id::lpCutoff, 1234.0f);
    test::setParameter (*p, id::lpResonance, 2.107f);
    test::setParameter (*p, id::hpCutoff, 321.0f);
    test::prepare (*p, rate, 512);

    const auto g = [] (double hz) { return (float) std::tan (hz * juce::MathConstants<double>::pi / rate); };

    EXPECT_EQ (p->dcBlocker.cutoffRamp.getTargetValue(), 5.0f);
    EXPECT_FLOAT_EQ (p->dcBlocker.g, g (5.0));
    EXPECT_FLOAT_EQ (p->dcBlocker.R2, 1.0f / 0.707f);
    EXPECT_EQ (p->lowPass.cutoffRamp.getCurrentValue(), 1234.0f);
    EXPECT_FALSE (p->lowPass.cutoffRamp.isSmoothing());
    EXPECT_FLOAT_EQ (p->lowPass.g, g (1234.0));
    EXPECT_FLOAT_EQ (p->lowPass.R2, 1.0f / test::getParameter (*p, id::lpResonance));
    EXPECT_EQ (p->highPass.cutoffRamp.getCurrentValue(), 321.0f);
    EXPECT_FLOAT_EQ (p->highPass.g, g (321.0));
}
