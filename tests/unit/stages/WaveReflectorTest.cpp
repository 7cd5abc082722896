/*
 * Checks the WaveReflector stage against hand-worked outputs. Each case sets amount, mix and level
 * with no ramp pending, runs a constant input through the stagetest helpers in mono and stereo,
 * and compares every sample. The cases imply a gain of 1 + 0.09 × amount, followed by a triangle
 * fold of period 4 that keeps the result within -1..1. A loud sine checks that bound, and a ramp
 * test checks how many smoother steps each block takes per channel.
 */
#include "unit/StageTestHelpers.h"

#include "engine/stages/WaveReflector.h"

namespace
{
    constexpr double rate = 48000.0;

    // Prepares the stage at 48 kHz with a quarter-second ramp, then jumps each smoothed parameter
    // straight to its value so processing starts settled; the ramp test sets a new target
    // afterwards.
    void setUp (WaveReflector& w, float amount, float mix, float level)
    {
        w.prepare (rate);
        w.setRampSeconds (0.25);
        w.amount.setCurrentAndTargetValue (amount);
        w.mix.setCurrentAndTargetValue (mix);
        w.level.setCurrentAndTargetValue (level);
    }
}

TEST (ReflectorStage, HandWorkedReflectionsInMonoAndStereo)
{
    struct Case
    {
        // x is the constant input and expected the output for it; the right channel gets -x and
        // must give -expected.
        float amount, mix, level, x, expected;
    };

    // Worked mix and level cases: mix 0.5 at x 1.5 averages the dry 1.5 and the folded 0.5 to 1.0,
    // and level 0.5 halves the folded 0.5 of x 0.05 at amount 100 to 0.25.
    const Case cases[] = {
        // Amount 0: gain 1; inside -1..1 the signal passes unchanged.
        { 0.0f, 1.0f, 1.0f, 0.0f, 0.0f },
        { 0.0f, 1.0f, 1.0f, 0.3f, 0.3f },
        { 0.0f, 1.0f, 1.0f, -0.7f, -0.7f },
        { 0.0f, 1.0f, 1.0f, 1.0f, 1.0f },
        { 0.0f, 1.0f, 1.0f, -1.0f, -1.0f },
        // Beyond full scale the signal reflects back on the triangle curve.
        { 0.0f, 1.0f, 1.0f, 1.5f, 0.5f },
        { 0.0f, 1.0f, 1.0f, 2.0f, 0.0f },
        { 0.0f, 1.0f, 1.0f, 2.5f, -0.5f },
        { 0.0f, 1.0f, 1.0f, 3.0f, -1.0f },
        { 0.0f, 1.0f, 1.0f, 4.0f, 0.0f },
        { 0.0f, 1.0f, 1.0f, -1.5f, -0.5f },
        { 0.0f, 1.0f, 1.0f, -2.0f, 0.0f },
        { 0.0f, 1.0f, 1.0f, -3.0f, 1.0f },
        { 0.0f, 1.0f, 1.0f, 5.0f, 1.0f },
        { 0.0f, 1.0f, 1.0f, -5.0f, -1.0f },
        { 0.0f, 1.0f, 1.0f, 7.0f, -1.0f },
        { 0.0f, 1.0f, 1.0f, 1000.5f, 0.5f },
        // Amount 100: the input is multiplied by 10 before the reflection.
        { 100.0f, 1.0f, 1.0f, 0.05f, 0.5f },
        { 100.0f, 1.0f, 1.0f, 0.1f, 1.0f },
        { 100.0f, 1.0f, 1.0f, 0.15f, 0.5f },
        { 100.0f, 1.0f, 1.0f, 0.2f, 0.0f },
        { 100.0f, 1.0f, 1.0f, 0.3f, -1.0f },
        { 100.0f, 1.0f, 1.0f, -0.05f, -0.5f },
        // Amount 50: gain 5.5.
        { 50.0f, 1.0f, 1.0f, 0.1f, 0.55f },
        // Mix and level.
        { 0.0f, 0.5f, 1.0f, 1.5f, 1.0f },
        { 100.0f, 0.0f, 1.0f, 0.3f, 0.3f },
        { 100.0f, 1.0f, 0.0f, 0.05f, 0.0f },
        { 100.0f, 1.0f, 0.5f, 0.05f, 0.25f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "amount " << c.amount << " mix " << c.mix << " level " << c.level << " x " << c.x);

        // A fresh pair of stages per case, so no smoother or other state carries over from the
        // previous case.
        WaveReflector mono, stereo;
        setUp (mono, c.amount, c.mix, c.level);
        setUp (stereo, c.amount, c.mix, c.level);

        const auto monoOut = stagetest::runMono (mono, stagetest::constant (4, c.x), 4);
        // Feeding -x to the right channel checks that the fold is odd, so negated input gives
        // negated output.
        const auto stereoOut = stagetest::runStereo (stereo, stagetest::constant (4, c.x), stagetest::constant (4, -c.x), 4);

        for (size_t i = 0; i < 4; ++i)
        {
            // All four samples must match within 2e-6, which allows for float rounding in the gain
            // and fold.
            EXPECT_NEAR (monoOut[i], c.expected, 2.0e-6f);
            EXPECT_NEAR (stereoOut.left[i], c.expected, 2.0e-6f);
            EXPECT_NEAR (stereoOut.right[i], -c.expected, 2.0e-6f);
        }
    }
}

TEST (ReflectorStage, LoudSignalsStayInsideFullScaleAtEveryAmount)
{
    // A sine driven far past full scale, so at every amount the fold goes through many
    // reflections.
    const auto input = test::sine (123.0, rate, 2000, 37.0f);

    for (const auto amount : { 0.0f, 25.0f, 100.0f })
    {
        SCOPED_TRACE (amount);

        WaveReflector w;
        setUp (w, amount, 1.0f, 1.0f);
        // Blocks of 256 over 2000 samples also end on a partial block.
        const auto out = stagetest::runStereo (w, input, input, 256);

        EXPECT_LE (stagetest::peakOf (out.left), 1.0f + 1.0e-6f);
        // A peak above 0.99 shows the output reaches the fold's turning points rather than only
        // being scaled down.
        EXPECT_GT (stagetest::peakOf (out.left), 0.99f) << "the fold reaches full scale";
        // Identical inputs must give bit-identical channels.
        EXPECT_EQ (out.left, out.right);
    }
}

TEST (ReflectorStage, AmountRampsOneDrawPerChannelSample)
{
    // floor(0.25 * 48000) = 12000 draws: a stereo block reaches the new
    // amount after 6000 frames, a mono block after 12000 samples. With the
    // input 0.05 the output is 0.05 * gain while the gain stays below 20.
    struct Form
    {
        const char* name;
        bool stereo;
        int framesToTarget;
    };

    for (const auto form : { Form { "stereo", true, 6000 }, Form { "mono", false, 12000 } })
    {
        SCOPED_TRACE (form.name);

        WaveReflector w;
        setUp (w, 0.0f, 1.0f, 1.0f);
        // The amount starts at 0 and ramps towards 100 over the ramp set in setUp.
        w.amount.setTargetValue (100.0f);

        // 64 extra frames past the target confirm the amount stays put once it is reached.
        const auto n = form.framesToTarget + 64;
        const auto in = stagetest::constant (n, 0.05f);
        // 333 does not divide the length, so the ramp crosses block boundaries at uneven offsets.
        const auto out = form.stereo ? stagetest::runStereo (w, in, in, 333).left : stagetest::runMono (w, in, 333);

        // Half-way the amount is 50, the gain 5.5.
        EXPECT_NEAR (out[(size_t) form.framesToTarget / 2 - 1], 0.275f, 5.0e-4f);
        // With a linear ramp, 20 stereo frames before the target are 40 draws short: the amount is
        // about 99.67, the gain 9.97 and the output 0.4985. In mono, 20 draws short gives about
        // 0.4993; both are under 0.4995.
        EXPECT_LT (out[(size_t) form.framesToTarget - 20], 0.4995f) << "still ramping";

        // From the target frame on, the amount is 100, so 0.05 × 10 gives 0.5; ASSERT stops at the
        // first frame that misses.
        for (auto i = form.framesToTarget; i < n; ++i)
            ASSERT_NEAR (out[(size_t) i], 0.5f, 2.0e-6f) << "frame " << i;
    }
}
