#include "unit/StageTestHelpers.h"

#include "engine/stages/Crusher.h"

using stagetest::Signal;

namespace
{
    constexpr double rate = 48000.0;

    void setUp (Crusher& c, float amount, float mix = 1.0f, float level = 1.0f, int oversamplingIndex = 0)
    {
        c.prepare (rate);
        c.setRampSeconds (0.25);
        c.amount.setCurrentAndTargetValue (amount);
        c.mix.setCurrentAndTargetValue (mix);
        c.level.setCurrentAndTargetValue (level);
        c.oversamplingIndex = oversamplingIndex;
    }

    // An input that makes every capture visible: sample i sits in the middle
    // of quantiser step j(i % 11) at 4 bits (steps of 1/8), with j never 0, so
    // a capture of sample i holds exactly j / 8. No hold length in use is a
    // multiple of 11, so two consecutive captures never hold the same value.
    int stepIndex (int i)
    {
        const auto k = i % 11;
        return k < 5 ? k - 5 : k - 4; // -5..-1, 1..6
    }

    float stepInput (int i)
    {
        const auto j = (float) stepIndex (i);
        return (j + (j > 0.0f ? 0.5f : -0.5f)) / 8.0f;
    }

    Signal stepSignal (int numSamples)
    {
        Signal s ((size_t) numSamples);

        for (int i = 0; i < numSamples; ++i)
            s[(size_t) i] = stepInput (i);

        return s;
    }

    // Sample indices at which the held value changes (a capture).
    std::vector<int> changes (const Signal& out)
    {
        std::vector<int> result;
        float previous = 0.0f;

        for (size_t i = 0; i < out.size(); ++i)
        {
            if (out[i] != previous)
                result.push_back ((int) i);

            previous = out[i];
        }

        return result;
    }
}

TEST (CrushStage, FullAmountHoldsEighthStepsForAboutNinetySixSamples)
{
    Crusher c;
    setUp (c, 100.0f);

    const auto input = stepSignal (96 * 40);
    const auto out = stagetest::runStereo (c, input, input, 512);

    // Nothing is held before the first capture: 95 samples of silence.
    for (int i = 0; i < 95; ++i)
        ASSERT_EQ (out.left[(size_t) i], 0.0f) << "sample " << i;

    const auto captures = changes (out.left);
    ASSERT_GE (captures.size(), 39u);
    EXPECT_EQ (captures.front(), 95);

    for (size_t k = 0; k < captures.size(); ++k)
    {
        const auto p = captures[k];
        EXPECT_EQ (out.left[(size_t) p], (float) stepIndex (p) / 8.0f) << "capture at " << p;

        if (k > 0)
        {
            const auto hold = p - captures[k - 1];
            EXPECT_TRUE (hold == 95 || hold == 96) << "hold of " << hold << " samples before " << p;
        }
    }

    for (size_t i = 0; i < input.size(); ++i)
    {
        ASSERT_EQ (out.left[i], out.right[i]);
        ASSERT_EQ (out.left[i] * 8.0f, std::trunc (out.left[i] * 8.0f)) << "a multiple of 1/8 at " << i;
    }
}

TEST (CrushStage, OutputDoesNotDependOnTheHostBlockSize)
{
    struct Setting
    {
        float amount, mix;
    };

    const auto input = test::sine (211.0, rate, 6000, 0.9f);

    for (const auto s : { Setting { 100.0f, 1.0f }, Setting { 0.01f, 1.0f }, Setting { 37.0f, 0.7f } })
    {
        SCOPED_TRACE (testing::Message() << "amount " << s.amount << " mix " << s.mix);

        Crusher whole;
        setUp (whole, s.amount, s.mix);
        const auto reference = stagetest::runStereo (whole, input, input, (int) input.size());

        for (const auto blockSize : { 1, 64, 333, 512 })
        {
            SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);

            Crusher c;
            setUp (c, s.amount, s.mix);
            const auto out = stagetest::runStereo (c, input, input, blockSize);
            EXPECT_EQ (out.left, reference.left);
            EXPECT_EQ (out.right, reference.right);

            // A reset clears the hold: the same input gives the same output again.
            c.reset();
            EXPECT_EQ (stagetest::runStereo (c, input, input, blockSize).left, reference.left);
        }
    }
}

TEST (CrushStage, AmountZeroCapturesEverySampleAtFullResolution)
{
    const auto input = test::sine (1234.5, rate, 2000, 0.999f);

    Crusher c;
    setUp (c, 0.0f);
    const auto out = stagetest::runStereo (c, input, input, 333);

    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR (out.left[i], input[i], 1.0e-9f) << "sample " << i;

    // At 32 bits a full-scale sample saturates instead of wrapping round.
    Crusher loud;
    setUp (loud, 0.0f);
    const Signal extremes { 1.0f, -1.0f, 1.5f, -1.5f, 8.0f };
    const auto loudOut = stagetest::runStereo (loud, extremes, extremes, 5);

    for (size_t i = 0; i < extremes.size(); ++i)
    {
        SCOPED_TRACE (extremes[i]);
        EXPECT_NEAR (std::abs (loudOut.left[i]), 1.0f, 1.0e-6f);
        EXPECT_EQ (loudOut.left[i] > 0.0f, extremes[i] > 0.0f);
    }

    // -2^31 lies inside the 32-bit range: -1 (hard clipping's floor) stays -1
    // exactly, while +1 tops out one float step below 2^31.
    EXPECT_EQ (loudOut.left[1], -1.0f);
    EXPECT_EQ (loudOut.left[3], -1.0f);
    EXPECT_EQ (loudOut.left[0], 2147483520.0f / 2147483648.0f);
}

TEST (CrushStage, HoldLengthFollowsTheAmountAndTheOversamplingIndex)
{
    // Hold lengths in stage (oversampled) samples, worked out from the step
    // 2^(t - amount * k / 100) - 1 of each oversampling index.
    struct Case
    {
        int index;
        float amount;
        int firstCapture;
        double meanHold;
    };

    const Case cases[] = {
        { 0, 100.0f, 95, 95.68 },  { 0, 0.01f, 13, 13.934 },
        { 1, 100.0f, 95, 95.68 },  { 1, 0.01f, 28, 28.359 },
        { 2, 100.0f, 95, 95.68 },  { 2, 0.01f, 57, 57.212 },
        { 3, 100.0f, 261, 261.81 }, { 3, 0.01f, 95, 95.687 },
        { 4, 100.0f, 411, 411.70 }, { 4, 0.01f, 95, 95.688 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "index " << c.index << " amount " << c.amount);

        Crusher crusher;
        setUp (crusher, c.amount, 1.0f, 1.0f, c.index);

        const auto n = (int) (c.meanHold * 120.0);
        const auto input = stepSignal (n);
        const auto out = stagetest::runStereo (crusher, input, input, 512);
        const auto captures = changes (out.left);

        ASSERT_GE (captures.size(), 100u);
        EXPECT_EQ (captures.front(), c.firstCapture);

        const auto mean = (double) (captures.back() - captures.front()) / (double) (captures.size() - 1);
        EXPECT_NEAR (mean, c.meanHold, 0.05);

        for (size_t k = 1; k < captures.size(); ++k)
            EXPECT_LE (std::abs ((double) (captures[k] - captures[k - 1]) - c.meanHold), 1.0) << "at " << captures[k];
    }
}

TEST (CrushStage, BitDepthFollowsTheAmount)
{
    // bits = 4 + (100 - amount) * 0.28, quantiser scale S = 2^trunc(bits - 1);
    // samples are truncated toward zero to multiples of 1/S.
    struct Case
    {
        float amount;
        double scale;
    };

    const Case cases[] = {
        { 100.0f, 8.0 }, { 75.0f, 1024.0 }, { 50.0f, 131072.0 }, { 0.01f, 1073741824.0 }, { 0.0f, 2147483648.0 },
    };

    for (const auto& c : cases)
    {
        const auto step = (float) (1.0 / c.scale);

        struct Level
        {
            float x, expected;
        };

        for (const auto level : { Level { 1.5f * step, step }, Level { -1.5f * step, -step }, Level { 0.9f * step, 0.0f },
                                  Level { 2.99f * step, 2.0f * step } })
        {
            SCOPED_TRACE (testing::Message() << "amount " << c.amount << " input " << level.x / step << " steps");

            Crusher crusher;
            setUp (crusher, c.amount);
            const auto in = stagetest::constant (500, level.x);
            const auto out = stagetest::runStereo (crusher, in, in, 500);
            EXPECT_EQ (out.left.back(), level.expected);
            EXPECT_EQ (out.right.back(), level.expected);
        }
    }
}

TEST (CrushStage, MixBlendsTheHeldValueWithTheInput)
{
    struct Case
    {
        const char* what;
        float mix, level, beforeCapture, afterCapture;
    };

    // Constant input 0.3 at amount 100: the held value is trunc(2.4) / 8 = 0.25.
    const Case cases[] = {
        { "wet", 1.0f, 1.0f, 0.0f, 0.25f },
        { "half mix", 0.5f, 1.0f, 0.15f, 0.275f },
        { "dry", 0.0f, 1.0f, 0.3f, 0.3f },
        { "half level", 1.0f, 0.5f, 0.0f, 0.125f },
        { "level 0", 0.5f, 0.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        Crusher crusher;
        setUp (crusher, 100.0f, c.mix, c.level);
        const auto in = stagetest::constant (200, 0.3f);
        const auto out = stagetest::runStereo (crusher, in, in, 200);
        EXPECT_FLOAT_EQ (out.left[0], c.beforeCapture);
        EXPECT_FLOAT_EQ (out.left[94], c.beforeCapture);
        EXPECT_FLOAT_EQ (out.left[95], c.afterCapture);
        EXPECT_FLOAT_EQ (out.left[199], c.afterCapture);
    }
}

TEST (CrushStage, MonoFormMatchesTheStereoFormEvenWhileTheAmountRamps)
{
    // The crush amount runs from 100 down to 0 over the ramp, drawn once per
    // block and once per sample frame in both forms.
    const auto input = test::sine (330.0, rate, 14000, 0.8f);

    for (const auto blockSize : { 1, 333, 512 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);

        Crusher mono, stereo;
        setUp (mono, 100.0f);
        setUp (stereo, 100.0f);
        mono.amount.setTargetValue (0.0f);
        stereo.amount.setTargetValue (0.0f);

        const auto monoOut = stagetest::runMono (mono, input, blockSize);
        const auto stereoOut = stagetest::runStereo (stereo, input, input, blockSize);

        EXPECT_EQ (monoOut, stereoOut.left);
        // At amount 100 a mono track is crushed to 4 bits, not silenced.
        const auto start = stagetest::slice (monoOut, 0, 300); // amount still above 97: 4 bits
        EXPECT_GT (stagetest::peakOf (start), 0.5f);

        for (const auto x : start)
            ASSERT_EQ (x * 8.0f, std::trunc (x * 8.0f));
    }
}
