/*
 * Checks the drive stage against hand-worked numbers: its soft tanh curve and hard clamp with
 * crossfade, mix and level, in mono and stereo forms; the stereo form also uses a mirrored right
 * channel. Further checks cover a near-square output from full drive, exact agreement between the
 * mono and stereo forms deep in saturation, and how long drive and crossfade take to ramp while
 * mix and level switch at once. Each stage comes from setUp, so its controls start still and only
 * a later setTargetValue starts a ramp.
 */
#include "unit/StageTestHelpers.h"

#include "engine/stages/Distortion.h"

using stagetest::Signal;

namespace
{
    constexpr double rate = 48000.0;

    struct DriveSettings
    {
        float drive, crossfade, mix, level;
    };

    // A drive stage prepared as the engine prepares it, its controls standing
    // still at the given values.
    void setUp (Distortion& d, DriveSettings s)
    {
        d.prepare (rate);
        // The ramp test's 12000 draws come from this quarter second at 48 kHz.
        d.setRampSeconds (0.25);
        // Setting current and target together leaves nothing smoothing, so every sample of a run
        // sees the same settings.
        d.drive.setCurrentAndTargetValue (s.drive);
        d.crossfade.setCurrentAndTargetValue (s.crossfade);
        d.mix.setCurrentAndTargetValue (s.mix);
        d.level.setCurrentAndTargetValue (s.level);
    }
}

TEST (DriveStage, HandWorkedTransferValuesInMonoAndStereo)
{
    struct Case
    {
        const char* what;
        DriveSettings settings;
        float x, expected;
    };

    // The expected values follow a gain of 1 + 0.49 * drive: drive 50 gives 25.5 * 0.02 = 0.51 and
    // tanh(0.51) = 0.4699; drive 100 gives 50 * 0.01 = 0.5. Crossfade 0.5 averages the curves:
    // (tanh(0.5) + 0.5) / 2 = 0.48106. Mix 0.5 gives 0.5 * 0.01 + 0.5 * 0.5 = 0.255.
    const Case cases[] = {
        { "drive 0 is tanh, not the input",       { 0.0f, 0.0f, 1.0f, 1.0f },    0.5f,  0.46211716f },
        { "drive 0 is tanh at full scale",        { 0.0f, 0.0f, 1.0f, 1.0f },    1.0f,  0.76159416f },
        { "drive 0 is tanh, odd symmetric",       { 0.0f, 0.0f, 1.0f, 1.0f },   -2.0f, -0.96402758f },
        { "drive 50 is gain 25.5 into tanh",      { 50.0f, 0.0f, 1.0f, 1.0f },   0.02f, 0.46994520f },
        { "drive 100 hard: gain 50 into clamp",   { 100.0f, 1.0f, 1.0f, 1.0f },  0.01f, 0.5f },
        { "drive 100 hard, negative",             { 100.0f, 1.0f, 1.0f, 1.0f }, -0.01f, -0.5f },
        { "drive 100 hard clamps at 1",           { 100.0f, 1.0f, 1.0f, 1.0f },  0.1f,  1.0f },
        { "drive 100 hard clamps at -1",          { 100.0f, 1.0f, 1.0f, 1.0f }, -0.5f, -1.0f },
        { "crossfade 0.5 blends tanh and clamp",  { 0.0f, 0.5f, 1.0f, 1.0f },    0.5f,  0.48105858f },
        { "crossfade 0.5 above the clamp",        { 0.0f, 0.5f, 1.0f, 1.0f },    2.0f,  0.98201379f },
        { "mix 0 is the dry input",               { 100.0f, 1.0f, 0.0f, 1.0f },  0.3f,  0.3f },
        { "mix 0.5 is half dry, half driven",     { 100.0f, 1.0f, 0.5f, 1.0f },  0.01f, 0.255f },
        { "level 0 silences the stage",           { 100.0f, 1.0f, 1.0f, 0.0f },  0.3f,  0.0f },
        { "level 0 silences the dry part too",    { 100.0f, 1.0f, 0.0f, 0.0f },  0.3f,  0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        Distortion mono;
        setUp (mono, c.settings);
        // With no ramp running, all 8 samples must come out the same.
        const auto monoOut = stagetest::runMono (mono, stagetest::constant (8, c.x), 8);

        Distortion stereo;
        setUp (stereo, c.settings);
        // The right channel carries the mirrored input: the channels must not leak.
        const auto stereoOut = stagetest::runStereo (stereo, stagetest::constant (8, c.x), stagetest::constant (8, -c.x), 8);

        for (int i = 0; i < 8; ++i)
        {
            EXPECT_NEAR (monoOut[(size_t) i], c.expected, 1.0e-6f);
            EXPECT_NEAR (stereoOut.left[(size_t) i], c.expected, 1.0e-6f);
            // The mirrored input must give the mirrored value, since both curves are odd.
            EXPECT_NEAR (stereoOut.right[(size_t) i], -c.expected, 1.0e-6f);
        }
    }
}

TEST (DriveStage, FullDriveHardClipTurnsAFullScaleSineIntoANearSquare)
{
    const auto input = test::sine (441.0, rate, 4800);

    Distortion d;
    setUp (d, { 100.0f, 1.0f, 1.0f, 1.0f });
    const auto out = stagetest::runStereo (d, input, input, 512);

    int atFullScale = 0;

    for (size_t i = 0; i < input.size(); ++i)
    {
        ASSERT_LE (std::abs (out.left[i]), 1.0f);
        EXPECT_EQ (out.left[i], out.right[i]);

        // The output's sign is checked only where the input has one.
        if (input[i] != 0.0f)
        {
            EXPECT_EQ (out.left[i] > 0.0f, input[i] > 0.0f) << "sample " << i;
        }

        // Only a sample the clamp reached can be exactly 1.
        if (std::abs (out.left[i]) == 1.0f)
            ++atFullScale;
    }

    EXPECT_EQ (stagetest::peakOf (out.left), 1.0f);
    // Only |sin| < 1/50 escapes the clamp: about 1.3 % of the samples.
    EXPECT_GT ((double) atFullScale / (double) input.size(), 0.97);
}

TEST (DriveStage, MonoFormMatchesEitherChannelOfTheStereoForm)
{
    // Loud enough that the drive reaches far into saturation, where any
    // shortcut for the soft curve would show.
    const DriveSettings settings[] = {
        { 0.0f, 0.0f, 1.0f, 1.0f },
        { 37.0f, 0.3f, 0.8f, 1.0f },
        { 100.0f, 0.0f, 1.0f, 1.0f },
        { 100.0f, 1.0f, 0.6f, 1.0f },
    };

    // Amplitude 1.5 lies past the clamp at any drive, and 333-sample blocks leave a short last
    // block of 3000 samples.
    const auto input = test::sine (97.0, rate, 3000, 1.5f);

    for (const auto& s : settings)
    {
        SCOPED_TRACE (testing::Message() << "drive " << s.drive << " crossfade " << s.crossfade << " mix " << s.mix);

        Distortion mono, stereo;
        setUp (mono, s);
        setUp (stereo, s);

        const auto monoOut = stagetest::runMono (mono, input, 333);
        const auto stereoOut = stagetest::runStereo (stereo, input, input, 333);

        for (size_t i = 0; i < input.size(); ++i)
        {
            // Exact equality: any rounding difference between the forms fails here.
            ASSERT_EQ (monoOut[i], stereoOut.left[i]) << "sample " << i;
            ASSERT_EQ (monoOut[i], stereoOut.right[i]) << "sample " << i;
        }
    }
}

TEST (DriveStage, DriveAndCrossfadeRampOverAQuarterSecondOfDrawsWhileMixAndLevelSwitchAtOnce)
{
    // floor(0.25 * 48000) = 12000 draws of each ramp; the stereo form draws
    // 4 per sample frame (2 per channel), the mono form 2 per sample.
    struct Ramp
    {
        const char* what;
        DriveSettings start;
        bool rampDrive;
        float x, atStart, halfWay, atEnd;
    };

    // Half-way values worked by hand: drive 50 gives 25.5 * 0.001 = 0.0255 and drive 100 gives
    // 0.05; crossfade 0.5 gives (0.905148 + 1) / 2 = 0.952574.
    const Ramp ramps[] = {
        // Crossfade 1 sounds the clamp alone; 0.001 keeps it linear:
        // out = (1 + 0.49 * drive) * x.
        { "drive 0 to 100", { 0.0f, 1.0f, 1.0f, 1.0f }, true, 0.001f, 0.001f, 0.0255f, 0.05f },
        // Drive 0 at 1.5: tanh(1.5) = 0.905148 blends into the clamp's 1.
        { "crossfade 0 to 1", { 0.0f, 0.0f, 1.0f, 1.0f }, false, 1.5f, 0.905148f, 0.952574f, 1.0f },
    };

    struct Form
    {
        const char* name;
        bool stereo;
        int framesToTarget;
    };

    for (const auto& r : ramps)
    {
        // 12000 draws at 4 per frame end after 3000 stereo frames; at 2 per sample, after 6000
        // mono samples.
        for (const auto form : { Form { "stereo", true, 3000 }, Form { "mono", false, 6000 } })
        {
            SCOPED_TRACE (testing::Message() << r.what << ", " << form.name);

            Distortion d;
            setUp (d, r.start);

            if (r.rampDrive)
                d.drive.setTargetValue (100.0f);
            else
                d.crossfade.setTargetValue (1.0f);

            // The 100 frames past the target show that the value stays at its end.
            const auto n = form.framesToTarget + 100;
            const auto in = stagetest::constant (n, r.x);
            // The lambda holds the stage by reference, so its second call continues from the
            // finished ramp.
            const auto process = [&] (const Signal& input)
            {
                return form.stereo ? stagetest::runStereo (d, input, input, 333).left : stagetest::runMono (d, input, 333);
            };
            const auto out = process (in);

            EXPECT_NEAR (out[0], r.atStart, 2.0e-4f * r.atEnd) << "the ramp starts at the old value";
            EXPECT_NEAR (out[(size_t) form.framesToTarget / 2 - 1], r.halfWay, 5.0e-4f * r.atEnd);
            // Two frames before the target the value must still be short of it, so the ramp does
            // not end early.
            EXPECT_GT (std::abs (out[(size_t) form.framesToTarget - 2] - r.atEnd), 5.0e-6f * r.atEnd) << "still ramping";

            for (auto i = form.framesToTarget; i < n; ++i)
                ASSERT_NEAR (out[(size_t) i], r.atEnd, 1.0e-6f) << "frame " << i;

            // Mix and level have no ramp: the next sample already follows them.
            d.mix.setTargetValue (0.0f);
            d.level.setTargetValue (0.5f);
            // Mix 0 passes only the dry input and level 0.5 halves it, already at the first
            // sample: 0.5 * x.
            EXPECT_FLOAT_EQ (process (in)[0], 0.5f * r.x);
        }
    }
}
