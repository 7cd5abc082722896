/*
 * Unit tests for three engine stages: the chain compressor, the stereo width stage and the output
 * gain. Each test prepares a stage directly and feeds it constant, sine or hand-built signals
 * through the stagetest helpers in fixed block sizes. It then compares the output bit for bit with
 * the input or with a second stage, or against levels worked out by hand. Ramps last a quarter
 * second, so ramp tests count floor(0.25 * rate) frames, e.g. 12000 at 48 kHz and 5512 at 22050
 * Hz.
 */
#include "unit/StageTestHelpers.h"

#include "engine/stages/ChainCompressor.h"
#include "engine/stages/OutputGain.h"
#include "engine/stages/StereoWidth.h"

using stagetest::Signal;

namespace
{
    // The compressor as the engine sets it up: -15 dB, ratio 2, 10 ms attack,
    // 100 ms release, fully wet and enabled; prepared at `rate` to run at
    // `factor` times it.
    void setUp (ChainCompressor& c, double rate, int channels, int factor = 1)
    {
        c.prepare (stagetest::processSpec (rate, 512, channels), factor);
        c.setThreshold (-15.0f);
        c.setRatio (2.0f);
        c.setAttack (10.0f);
        c.setRelease (100.0f);
        c.mix.setTargetValue (1.0f);
        c.enable.setTargetValue (1.0f);
        // A quarter-second ramp for the smoothed controls; later tests only use targets set before
        // the first block.
        c.setRampSeconds (0.25);
    }

    // Covers rates above and below 44.1 kHz, including 22050, where 0.25 * rate is not a whole
    // number of frames.
    const double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0 };
}

TEST (CompressorStage, ConstantFullScaleInputSettlesAtMinusFiveDecibels)
{
    // The detector hears the compressor's own output y = g * 1, so the gain
    // settles where g = (g / 10^-0.75)^-0.5, i.e. g = 10^-0.25 = 0.5623.
    for (const auto rate : rates)
    {
        SCOPED_TRACE (rate);

        ChainCompressor c;
        setUp (c, rate, 1);
        // One second of full-scale input in blocks of 512; the second half is well past the 10 ms
        // attack.
        const auto out = stagetest::runMono (c, stagetest::constant ((int) rate, 1.0f), 512);

        EXPECT_EQ (out[0], 1.0f) << "the first sample passes: nothing has been heard yet";

        for (size_t i = out.size() / 2; i < out.size(); ++i)
            ASSERT_NEAR (out[i], 0.5623413f, 1.0e-3f) << "sample " << i;
    }
}

TEST (CompressorStage, SignalsTheDetectorDoesNotHearPassUnchanged)
{
    struct Case
    {
        const char* what;
        Signal left, right;
    };

    // Peak 0.17 sits just under 10^(-15/20) = 0.1778; the second channel uses a negative amplitude
    // and a different frequency so the channels differ.
    const auto quiet = test::sine (440.0, 48000.0, 48000, 0.17f);
    const auto quietOther = test::sine (97.0, 48000.0, 48000, -0.16f);
    Signal negative (48000), halfWave (48000);
    const auto loud = test::sine (440.0, 48000.0, 48000, 0.9f);

    for (size_t i = 0; i < loud.size(); ++i)
    {
        // Every sample stays at or below zero: negative runs from -0.8 down to -0.9 and halfWave
        // is minus the sine's magnitude, so these are loud yet never positive.
        negative[i] = -0.8f - 0.1f * std::abs (loud[i]);
        halfWave[i] = -std::abs (loud[i]);
    }

    const Case cases[] = {
        { "below the threshold of about 0.178", quiet, quietOther },
        { "a constant negative input", stagetest::constant (48000, -1.0f), stagetest::constant (48000, -1.0f) },
        { "a loud negative-only signal", negative, halfWave },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        ChainCompressor comp;
        setUp (comp, 48000.0, 2);
        // 333 does not divide 48000, so the last block is 48000 - 144 * 333 = 48 samples and block
        // edges fall mid-cycle.
        const auto out = stagetest::runStereo (comp, c.left, c.right, 333);
        EXPECT_EQ (out.left, c.left);
        EXPECT_EQ (out.right, c.right);
    }
}

TEST (CompressorStage, DisabledCompressorPassesEvenALoudSignal)
{
    ChainCompressor c;
    setUp (c, 48000.0, 2);
    // Only the enable target changes here; threshold and ratio still stand as set up, so the exact
    // pass rests on the enable control alone.
    c.enable.setTargetValue (0.0f);

    const auto loud = test::sine (440.0, 48000.0, 24000, 1.0f);
    const auto out = stagetest::runStereo (c, loud, loud, 512);
    EXPECT_EQ (out.left, loud);
    EXPECT_EQ (out.right, loud);
}

TEST (CompressorStage, LoudSineIsTurnedDownAndResetClearsOnlyTheDetector)
{
    const auto loud = test::sine (440.0, 48000.0, 24000, 1.0f);

    ChainCompressor c;
    setUp (c, 48000.0, 1);
    const auto out = stagetest::runMono (c, loud, 512);
    // Measures the second half-second, then checks a window around the 0.5623 that constant input
    // settles at, rather than an exact value.
    const auto settledPeak = stagetest::peakOf (stagetest::slice (out, 12000, 12000));
    EXPECT_GT (settledPeak, 0.5f);
    EXPECT_LT (settledPeak, 0.8f);

    // After a reset the detector starts from silence: the next loud sample
    // is heard through the last output, but the envelope has to rise again.
    c.reset();
    const auto again = stagetest::runMono (c, stagetest::constant (4, 1.0f), 4);
    // Although the stage had been turning the sine down, the first sample after reset passes at
    // full scale, as on a fresh stage.
    EXPECT_EQ (again[0], 1.0f);
    // The smoothed enable and mix targets survive the reset untouched.
    EXPECT_EQ (c.enable.getTargetValue(), 1.0f);
    EXPECT_EQ (c.mix.getTargetValue(), 1.0f);
}

TEST (CompressorStage, OversampledCompressorTimesItsDetectorForTheRateItRunsAt)
{
    // Prepared at the host rate for a factor, the compressor must sound
    // exactly like one prepared at the oversampled rate itself.
    const auto burst = test::sine (1000.0, 192000.0, 96000, 1.0f);

    for (const auto factor : { 1, 2, 4, 8, 16 })
    {
        SCOPED_TRACE (testing::Message() << "x" << factor);

        ChainCompressor oversampled, native;
        // At x4, for example, the stage is prepared at 48000 Hz and runs at 48000 * 4 = 192000 Hz,
        // the same as the native stage.
        setUp (oversampled, 192000.0 / factor, 1, factor);
        setUp (native, 192000.0, 1);

        EXPECT_EQ (stagetest::runMono (oversampled, burst, 512), stagetest::runMono (native, burst, 512));
    }
}

TEST (WidthStage, MidSideMatrixByHand)
{
    struct Case
    {
        float width, left, right, expectedLeft, expectedRight;
    };

    // Mid = (L + R) / 2, side = (L - R) / 2, out = mid +/- width * side; for width 0.5, L 1, R 0:
    // 0.5 + 0.25 = 0.75 and 0.5 - 0.25 = 0.25.
    const Case cases[] = {
        { 0.0f, 1.0f, 0.0f, 0.5f, 0.5f },   // both channels carry the mid
        { 0.0f, 0.3f, -0.1f, 0.1f, 0.1f },
        { 1.0f, 1.0f, 0.0f, 1.0f, 0.0f },   // unchanged
        { 1.0f, 0.3f, -0.1f, 0.3f, -0.1f },
        { 2.0f, 1.0f, 0.0f, 1.5f, -0.5f },  // the side doubled
        { 2.0f, 0.0f, 1.0f, -0.5f, 1.5f },
        { 2.0f, 0.5f, 0.5f, 0.5f, 0.5f },   // a centred signal is left alone
        { 0.5f, 1.0f, 0.0f, 0.75f, 0.25f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "width " << c.width << " L " << c.left << " R " << c.right);

        StereoWidth w;
        w.prepare (48000.0);
        w.setRampSeconds (0.25);
        // Setting current and target together leaves no ramp, so all 16 samples take the case's
        // width.
        w.width.setCurrentAndTargetValue (c.width);

        const auto out = stagetest::runStereo (w, stagetest::constant (16, c.left), stagetest::constant (16, c.right), 16);

        for (size_t i = 0; i < 16; ++i)
        {
            EXPECT_NEAR (out.left[i], c.expectedLeft, 1.0e-7f);
            EXPECT_NEAR (out.right[i], c.expectedRight, 1.0e-7f);
        }
    }
}

TEST (WidthStage, MonoBlockIsUntouchedAndDoesNotMoveTheRamp)
{
    StereoWidth w;
    w.prepare (48000.0);
    w.setRampSeconds (0.25);
    w.width.setTargetValue (2.0f);

    const auto input = test::sine (500.0, 48000.0, 4096, 0.7f);
    EXPECT_EQ (stagetest::runMono (w, input, 512), input);
    // The target 2 is still pending and current has not moved from 0, so a mono block neither
    // changes samples nor advances the smoother.
    EXPECT_EQ (w.width.getCurrentValue(), 0.0f);
    EXPECT_TRUE (w.width.isSmoothing());
}

TEST (WidthStage, WidthRampsOncePerFrameOverAQuarterSecond)
{
    // Left-only input: L = 0.5 + width / 2, from width 0 to 2 over floor(0.25 * rate) frames.
    for (const auto rate : rates)
    {
        SCOPED_TRACE (rate);
        const auto steps = (int) std::floor (0.25 * rate);

        StereoWidth w;
        w.prepare (rate);
        w.setRampSeconds (0.25);
        w.width.setTargetValue (2.0f);

        const auto out = stagetest::runStereo (w, stagetest::constant (steps + 10, 1.0f), stagetest::constant (steps + 10, 0.0f), 333);

        // The first frame takes one step: width 2 / steps, so L = 0.5 + 1 / steps.
        EXPECT_NEAR (out.left[0], 0.5f + 1.0f / (float) steps, 1.0e-6f);
        // Frame steps/2 - 1 is the steps/2-th draw, width 1, so L = 1.0; at 48 kHz this is frame
        // 5999.
        EXPECT_NEAR (out.left[(size_t) steps / 2 - 1], 1.0f, 1.0e-3f);
        EXPECT_LT (out.left[(size_t) steps - 2], 1.5f);
        // The final step lands exactly on the target, so the comparison is exact, not approximate.
        EXPECT_EQ (out.left[(size_t) steps - 1], 1.5f);
        EXPECT_EQ (out.right[(size_t) steps - 1], -0.5f);
        EXPECT_EQ (out.left.back(), 1.5f);
    }
}

TEST (OutputGainStage, FadeFromOneToZeroLastsExactlyAQuarterSecond)
{
    for (const auto rate : rates)
    {
        for (const auto stereo : { false, true })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, " << (stereo ? "stereo" : "mono"));
            const auto steps = (int) std::floor (0.25 * rate);

            OutputGain g;
            g.prepare (rate);
            g.setRampSeconds (0.25);
            g.gain.setCurrentAndTargetValue (1.0f);
            g.gain.setTargetValue (0.0f);

            const auto ones = stagetest::constant (steps + 100, 1.0f);
            // For mono the ones are paired in only to fill the Stereo struct; only the left
            // channel is checked.
            const auto out = stereo ? stagetest::runStereo (g, ones, ones, 333) : stagetest::Stereo { stagetest::runMono (g, ones, 333), ones };

            EXPECT_NEAR (out.left[0], 1.0f - 1.0f / (float) steps, 1.0e-6f);
            EXPECT_NEAR (out.left[(size_t) steps / 2 - 1], 0.5f, 1.0e-3f);
            EXPECT_GT (out.left[(size_t) steps - 2], 0.0f) << "still fading one sample before the end";

            for (auto i = steps - 1; i < steps + 100; ++i)
                ASSERT_EQ (out.left[(size_t) i], 0.0f) << "sample " << i;

            if (stereo)
            {
                // Equal channels show the ramp is drawn once per frame; a draw per channel sample
                // would make them differ.
                EXPECT_EQ (out.left, out.right) << "one gain value per frame";
            }
        }
    }
}
