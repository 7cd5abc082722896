// How a block hands the parameters to the engine: the oversampling factor
// and its re-preparation, cutoffs at the oversampled rate, ramps that only
// move when a value changes, and FX Amount with and without its LFO.

#include "unit/LfoTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    void runBlock (BRNAudioPluginProcessor& processor, int numSamples = 512)
    {
        lfotest::runSilentBlock (processor, numSamples);
    }
}

TEST (ParameterUpdate, FactorChangeHandsOverTheParameterValuesInTheSameBlock)
{
    auto processor = test::makeProcessor (48000.0, 512);
    test::setParameter (*processor, ParameterIds::lfoType (1), (float) LFO::square);
    runBlock (*processor);
    ASSERT_EQ (processor->lfos[1].getWaveform(), LFO::square);

    test::setParameter (*processor, ParameterIds::oversampling, 3.0f);
    test::setParameter (*processor, ParameterIds::drive, 50.0f);
    test::setParameter (*processor, ParameterIds::zorv, 30.0f);
    test::setParameter (*processor, ParameterIds::crush, 40.0f);
    runBlock (*processor);

    EXPECT_EQ (processor->oversamplingIndex, 3);
    EXPECT_EQ (processor->getLatencySamples(), (int) processor->stereoOversamplers[3].getLatencyInSamples());

    // No glide from fixed preparation values: the amounts stand where the knobs are.
    EXPECT_EQ (processor->crusher.amount.getCurrentValue(), 40.0f);
    EXPECT_EQ (processor->distortion.drive.getCurrentValue(), 50.0f);
    EXPECT_EQ (processor->waveReflector.amount.getCurrentValue(), 30.0f);
    EXPECT_FALSE (processor->crusher.amount.isSmoothing());
    EXPECT_EQ (processor->crusher.oversamplingIndex, 3);
    EXPECT_EQ (processor->lfos[1].getWaveform(), LFO::square);
}

TEST (ParameterUpdate, FactorUsesTheWholeNumberPart)
{
    const struct { float value; int index; } cases[] {
        { 0.99f, 0 }, { 1.0f, 1 }, { 1.5f, 1 }, { 2.7f, 2 }, { 3.999f, 3 }, { 4.0f, 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("factor parameter " + std::to_string (c.value));
        auto processor = test::makeProcessor (48000.0, 256);
        test::setParameter (*processor, ParameterIds::oversampling, c.value);
        runBlock (*processor, 256);
        EXPECT_EQ (processor->oversamplingIndex, c.index);
        EXPECT_EQ (processor->getLatencySamples(), (int) processor->stereoOversamplers[(size_t) c.index].getLatencyInSamples());
    }
}

TEST (ParameterUpdate, OnlyWholeNumberChangesOfTheFactorPrepareAgain)
{
    // A re-preparation shows as the filter states being cleared: after a
    // loud block, the blocker's state stays exactly 0 through a silent block
    // only when a preparation in front of that block cleared it. (The
    // compressor's envelope is carried over a new factor, so it tells nothing.)
    auto processor = test::makeProcessor (48000.0, 512);
    const auto loudBlock = [&processor]
    {
        juce::AudioBuffer<float> buffer (2, 512);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, 0.9f);

        test::processBlock (*processor, buffer);
    };
    const auto blockerState = [&processor] { return processor->dcBlocker.s1[0]; };

    test::setParameter (*processor, ParameterIds::oversampling, 2.7f);
    loudBlock();
    ASSERT_EQ (processor->oversamplingIndex, 2);
    loudBlock();

    test::setParameter (*processor, ParameterIds::oversampling, 2.2f);
    runBlock (*processor);
    EXPECT_EQ (processor->oversamplingIndex, 2);
    EXPECT_NE (blockerState(), 0.0f) << "2.7 to 2.2 is no change of factor";

    loudBlock();
    test::setParameter (*processor, ParameterIds::oversampling, 3.0f);
    runBlock (*processor);
    EXPECT_EQ (processor->oversamplingIndex, 3);
    EXPECT_EQ (blockerState(), 0.0f) << "cleared by the new preparation";
}

TEST (ParameterUpdate, CutoffsAreHandedOverAtTheOversampledRate)
{
    for (int index = 0; index <= 4; ++index)
    {
        SCOPED_TRACE ("oversampling x" + std::to_string (1 << index));
        auto processor = test::makeProcessor (48000.0, 512);
        test::setParameter (*processor, ParameterIds::oversampling, (float) index);
        runBlock (*processor);

        test::setParameter (*processor, ParameterIds::hpCutoff, 1000.0f);
        test::setParameter (*processor, ParameterIds::lpCutoff, 8000.0f);
        runBlock (*processor);

        EXPECT_EQ (processor->highPass.cutoffRamp.getTargetValue(), 1000.0f / (float) (1 << index));
        EXPECT_EQ (processor->lowPass.cutoffRamp.getTargetValue(), 8000.0f / (float) (1 << index));
    }
}

TEST (ParameterUpdate, AtFourTimesOversamplingAThousandHertzHighPassBecomes250)
{
    auto processor = test::makeProcessor (48000.0, 512);
    test::setParameter (*processor, ParameterIds::oversampling, 2.0f);
    runBlock (*processor);
    test::setParameter (*processor, ParameterIds::hpCutoff, 1000.0f);
    runBlock (*processor);
    EXPECT_EQ (processor->highPass.cutoffRamp.getTargetValue(), 250.0f);

    test::setParameter (*processor, ParameterIds::oversampling, 0.0f);
    runBlock (*processor);
    runBlock (*processor);
    EXPECT_EQ (processor->highPass.cutoffRamp.getTargetValue(), 1000.0f);
}

TEST (ParameterUpdate, BlocksWithoutChangesLetRampsRunOn)
{
    // The output volume ramps linearly over a quarter second at the host
    // rate: 12000 samples at 48 kHz. Blocks in which nothing changes must
    // neither restart nor hurry it.
    auto processor = test::makeProcessor (48000.0, 512);

    for (int block = 0; block < 30; ++block) // past the fade-in after preparation
        runBlock (*processor);

    ASSERT_FALSE (processor->outputGain.gain.isSmoothing());
    ASSERT_EQ (processor->outputGain.gain.getCurrentValue(), 1.0f);

    test::setParameter (*processor, ParameterIds::outputVolume, 0.5f);

    for (int block = 1; block <= 25; ++block)
    {
        runBlock (*processor);
        const auto done = std::min (1.0, block * 512.0 / 12000.0);
        SCOPED_TRACE ("block " + std::to_string (block));
        EXPECT_NEAR (processor->outputGain.gain.getCurrentValue(), 1.0 - 0.5 * done, 1.0e-4);
        EXPECT_EQ (processor->outputGain.gain.getTargetValue(), 0.5f);
    }
}

TEST (ParameterUpdate, MovingCutoffRampTakesOneExtraStepPerBlock)
{
    // A mono high-pass at x1 takes one ramp step per sample; each block's
    // update adds one more. From 5 Hz to 1005 Hz over 12000 steps, the
    // cutoff after k blocks of n samples is 5 + (k * n + k - 1) / 12 Hz
    // (the first block's update starts the ramp instead of stepping it).
    for (const auto blockSize : { 1, 7, 512 })
    {
        SCOPED_TRACE ("blocks of " + std::to_string (blockSize));
        auto processor = test::makeProcessor (48000.0, 512, test::Layout::mono);
        test::setParameter (*processor, ParameterIds::hpCutoff, 1005.0f);
        ASSERT_EQ (test::getParameter (*processor, ParameterIds::hpCutoff), 1005.0f);

        const auto blocks = blockSize == 512 ? 20 : 300;

        for (int k = 1; k <= blocks; ++k)
        {
            runBlock (*processor, blockSize);
            const auto steps = std::min (12000.0, (double) k * blockSize + k - 1);

            if (k % 10 == 0 || k < 3)
            {
                SCOPED_TRACE ("block " + std::to_string (k));
                // The ramp adds its step in single precision: allow for the rounding.
                EXPECT_NEAR (processor->highPass.cutoffRamp.getCurrentValue(), 5.0 + steps / 12.0,
                             0.01 + 2.0e-4 * steps / 12.0);
                EXPECT_EQ (processor->highPass.cutoffRamp.getTargetValue(), 1005.0f);
            }
        }
    }
}

TEST (ParameterUpdate, FxAmountIsTheParameterUnlessItsLfoTickedInTheBlock)
{
    auto processor = test::makeProcessor (48000.0, 512);
    test::setParameter (*processor, ParameterIds::fxAmount, 75.0f);
    runBlock (*processor, 10);
    EXPECT_EQ (processor->fxAmount, 75.0f) << "LFO 5 off";

    lfotest::startLfo (*processor, 5, 20.0f, 1.0f, LFO::sine);
    EXPECT_EQ (processor->fxAmount, 75.0f);

    // Blocks of five: the tick comes in every second block.
    runBlock (*processor, 5);
    EXPECT_EQ (processor->fxAmount, 75.0f) << "a block without a tick keeps the parameter";

    runBlock (*processor, 5);
    EXPECT_NEAR (processor->fxAmount, 37.5f, 1.0e-4f) << "the LFO starts at 0: half of 75";

    for (int pair = 0; pair < 40; ++pair)
    {
        SCOPED_TRACE ("pair " + std::to_string (pair));
        runBlock (*processor, 5);
        EXPECT_EQ (processor->fxAmount, 75.0f);

        runBlock (*processor, 5);
        EXPECT_NEAR (processor->fxAmount, (1.0f + processor->lfoValue[5]) * 37.5f, 1.0e-4f);
        EXPECT_LT (processor->fxAmount, 37.5f) << "the sine falls first";
    }
}
