#include "unit/StageTestHelpers.h"

#include "engine/stages/StateVariableFilter.h"

#include <cstdint>
#include <numeric>
#include <string>

using stagetest::Signal;

namespace
{
    constexpr auto pi = juce::MathConstants<double>::pi;

    // A filter whose controls stand at the given values and whose
    // coefficients already follow them, from a cleared state. The ramps have
    // no length, so every target applies at once; one silent sample moves the
    // cutoff and resonance the coefficients are made of, as a processed block
    // would, and the integrators are cleared again afterwards.
    void setUp (StateVariableFilter& f, double rate, int type, float cutoff, float resonance,
                float mix = 1.0f, float level = 1.0f, int channels = 1, int factor = 1)
    {
        f.prepare (stagetest::processSpec (rate, 512, channels), factor);
        f.type = type;
        f.setResonance (resonance);
        f.setCutoff (cutoff);
        f.setMix (mix);
        f.level.setTargetValue (level);

        Signal silence (1, 0.0f);
        stagetest::runMono (f, silence, 1);
        f.updateCoefficients();
        f.reset();
    }

    // Gain in dB for a steady sine: one second to settle, then half a second measured.
    float responseDb (StateVariableFilter& f, double rate, double frequency)
    {
        const auto settle = (int) rate;
        const auto measure = (int) (rate / 2);
        const auto input = test::sine (frequency, rate, settle + measure);
        const auto out = stagetest::runMono (f, input, 512);
        return stagetest::rmsDb (stagetest::slice (out, settle, measure))
             - stagetest::rmsDb (stagetest::slice (input, settle, measure));
    }
}

TEST (FilterStage, ResponsesFarFromAndAtTheCutoff)
{
    struct Case
    {
        const char* what;
        double rate;
        int type;
        float cutoff, resonance;
        double frequency;
        float expectedDb, toleranceDb;
    };

    // Expected values from the bilinear transform of the analogue two-pole
    // responses (the corner is prewarped, so it lands on the cutoff exactly).
    const Case cases[] = {
        { "high-pass removes a sine far below",       48000.0, 0, 1000.0f, 0.707f, 50.0,    -52.07f, 0.3f },
        { "high-pass passes a sine far above",        48000.0, 0, 1000.0f, 0.707f, 10000.0,   0.0f,  0.1f },
        { "high-pass is 3 dB down at the cutoff",     48000.0, 0, 1000.0f, 0.707f, 1000.0,   -3.01f, 0.1f },
        { "low-pass passes a sine far below",         48000.0, 2, 1000.0f, 0.707f, 50.0,      0.0f,  0.1f },
        { "low-pass removes a sine far above",        48000.0, 2, 1000.0f, 0.707f, 10000.0, -42.74f, 0.3f },
        { "low-pass two octaves above",               48000.0, 2, 1000.0f, 0.707f, 4000.0,  -24.48f, 0.2f },
        { "low-pass is 3 dB down at the cutoff",      48000.0, 2, 1000.0f, 0.707f, 1000.0,   -3.01f, 0.1f },
        { "resonance 4 peaks 12 dB at the cutoff",    48000.0, 2, 1000.0f, 4.0f,   1000.0,   12.04f, 0.2f },
        { "resonance 4 high-pass peak",               44100.0, 0, 2500.0f, 4.0f,   2500.0,   12.04f, 0.2f },
        { "not-a-number resonance behaves as 0.1",    48000.0, 2, 1000.0f, std::numeric_limits<float>::quiet_NaN(), 1000.0, -20.0f, 0.2f },
        { "low-pass at 96 kHz",                       96000.0, 2, 5000.0f, 0.707f, 500.0,     0.0f,  0.1f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        StateVariableFilter f;
        setUp (f, c.rate, c.type, c.cutoff, c.resonance);
        EXPECT_NEAR (responseDb (f, c.rate, c.frequency), c.expectedDb, c.toleranceDb);
    }
}

TEST (FilterStage, ResonanceCoefficientIsTheInverseAndNotANumberCountsAsPointOne)
{
    struct Case
    {
        float resonance, r2;
    };

    for (const auto c : { Case { 4.0f, 0.25f }, Case { 0.5f, 2.0f }, Case { std::numeric_limits<float>::quiet_NaN(), 10.0f } })
    {
        SCOPED_TRACE (c.resonance);

        StateVariableFilter f;
        setUp (f, 48000.0, StateVariableFilter::lowPass, 1000.0f, c.resonance);
        EXPECT_FLOAT_EQ (f.R2, c.r2);
        EXPECT_TRUE (std::isfinite (f.h));
    }
}

TEST (FilterStage, MixZeroIsTheDryPathScaledByTheLevel)
{
    // From a cleared state the filter hears nothing at mix 0, so the output is
    // exactly level * x: the input itself at level 1, silence at level 0.
    Signal left = test::sine (3000.0, 48000.0, 1500, 0.9f);
    Signal right = test::sine (70.0, 48000.0, 1500, -0.6f);

    for (const auto type : { 0, 2 })
    {
        for (const auto level : { 1.0f, 0.0f })
        {
            SCOPED_TRACE (testing::Message() << "type " << type << " level " << level);

            StateVariableFilter f;
            setUp (f, 48000.0, type, 1000.0f, 4.0f, 0.0f, level, 2);
            const auto out = stagetest::runStereo (f, left, right, 333);

            for (size_t i = 0; i < left.size(); ++i)
            {
                ASSERT_EQ (out.left[i], level * left[i]) << "sample " << i;
                ASSERT_EQ (out.right[i], level * right[i]) << "sample " << i;
            }
        }
    }
}

TEST (FilterStage, HalfMixIsHalfTheInputPlusTheFilteredHalf)
{
    const auto input = test::sine (1500.0, 48000.0, 4000, 0.8f);
    Signal halfInput (input.size());

    for (size_t i = 0; i < input.size(); ++i)
        halfInput[i] = 0.5f * input[i];

    StateVariableFilter half, wet;
    setUp (half, 48000.0, StateVariableFilter::lowPass, 1000.0f, 2.0f, 0.5f, 1.0f);
    setUp (wet, 48000.0, StateVariableFilter::lowPass, 1000.0f, 2.0f, 1.0f, 1.0f);

    const auto out = stagetest::runMono (half, input, 512);
    const auto filteredHalf = stagetest::runMono (wet, halfInput, 512);

    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR (out[i], halfInput[i] + filteredHalf[i], 1.0e-6f) << "sample " << i;
}

TEST (FilterStage, NewCutoffSoundsFromTheBlockAfterTheChange)
{
    constexpr double rate = 48000.0;
    const auto input = test::sine (2000.0, rate, 1024, 0.5f);
    const auto first = stagetest::slice (input, 0, 512);
    const auto second = stagetest::slice (input, 512, 512);

    StateVariableFilter changed, unchanged;
    setUp (changed, rate, StateVariableFilter::lowPass, 1000.0f, 0.707f);
    setUp (unchanged, rate, StateVariableFilter::lowPass, 1000.0f, 0.707f);

    changed.setCutoff (100.0f);
    EXPECT_FLOAT_EQ (changed.g, (float) std::tan (pi * 1000.0 / rate)) << "the setter keeps the old corner";

    // The block right after the change still sounds at 1000 Hz...
    EXPECT_EQ (stagetest::runMono (changed, first, 512), stagetest::runMono (unchanged, first, 512));

    // ...and the once-per-block refresh moves the corner to 100 Hz for the next one.
    changed.updateCoefficients();
    unchanged.updateCoefficients();
    EXPECT_FLOAT_EQ (changed.g, (float) std::tan (pi * 100.0 / rate));

    const auto lower = stagetest::runMono (changed, second, 512);
    const auto higher = stagetest::runMono (unchanged, second, 512);
    // 2 kHz is one octave above 1 kHz (about -12 dB) but 4.3 octaves above 100 Hz.
    EXPECT_LT (stagetest::rmsDb (stagetest::slice (lower, 256, 256)),
               stagetest::rmsDb (stagetest::slice (higher, 256, 256)) - 20.0f);
}

TEST (FilterStage, ChannelsTakeRampValuesFrameByFrameWhateverTheBlockSize)
{
    // Level ramp from 0 to 1 over floor(0.25 * 48000) = 12000 draws, shared by
    // both channels and drawn per sample frame: with mix 0 the output is
    // level * x, channel 0 at sample i taking draw 2i + 1 and channel 1 draw
    // 2i + 2, whether the samples come in one block or in pieces.
    for (const auto blockSize : { 1, 7, 64 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
        StateVariableFilter f;
        f.prepare (stagetest::processSpec (48000.0, 64, 2));
        f.type = StateVariableFilter::lowPass;
        f.setResonance (0.707f);
        f.setCutoff (1000.0f);
        f.setRampSeconds (0.25);
        f.level.setCurrentAndTargetValue (0.0f);
        f.level.setTargetValue (1.0f);

        constexpr int n = 64;
        const auto out = stagetest::runStereo (f, stagetest::constant (n, 1.0f), stagetest::constant (n, 1.0f), blockSize);

        for (int i = 0; i < n; ++i)
        {
            EXPECT_NEAR (out.left[(size_t) i], (float) (2 * i + 1) / 12000.0f, 1.0e-6f) << "sample " << i;
            EXPECT_NEAR (out.right[(size_t) i], (float) (2 * i + 2) / 12000.0f, 1.0e-6f) << "sample " << i;
        }
    }
}

TEST (FilterStage, CutoffAboveHalfTheRateStaysStable)
{
    struct Case
    {
        double rate;
        float cutoff, resonance;
        double expectedG;
    };

    // At 32 kHz and below, a 20 kHz corner lies above half the rate; the
    // coefficient stops at 0.4999 of the rate. Below that nothing changes.
    const Case cases[] = {
        { 32000.0, 20000.0f, 0.707f, std::tan (pi * 0.4999) },
        { 22050.0, 20000.0f, 4.0f,   std::tan (pi * 0.4999) },
        { 22050.0, 11025.0f, 0.707f, std::tan (pi * 0.4999) },
        { 32000.0, 15000.0f, 4.0f,   std::tan (pi * 15000.0 / 32000.0) },
        { 44100.0, 20000.0f, 4.0f,   std::tan (pi * 20000.0 / 44100.0) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.cutoff << " Hz at " << c.rate << " Hz, resonance " << c.resonance);

        StateVariableFilter f;
        setUp (f, c.rate, StateVariableFilter::lowPass, c.cutoff, c.resonance);
        EXPECT_NEAR (f.g, (float) c.expectedG, 1.0e-4 * c.expectedG);

        const auto input = test::sine (1000.0, c.rate, (int) c.rate);
        const auto out = stagetest::runMono (f, input, 512);
        ASSERT_TRUE (stagetest::allFinite (out));
        EXPECT_NEAR (stagetest::rmsDb (stagetest::slice (out, (int) c.rate / 2, (int) c.rate / 2)),
                     stagetest::rmsDb (input), 0.1f) << "1 kHz passes a corner near half the rate";
    }
}

TEST (FilterStage, StereoChannelsAreFilteredIndependently)
{
    // A low tone on the left, a high one on the right, through a 1 kHz
    // low-pass: each channel sounds as it would through a filter of its own.
    constexpr double rate = 48000.0;
    const auto low = test::sine (50.0, rate, 72000);
    const auto high = test::sine (10000.0, rate, 72000);

    for (const auto resonance : { 0.707f, 4.0f })
    {
        SCOPED_TRACE (resonance);

        StateVariableFilter stereo, left, right;
        setUp (stereo, rate, StateVariableFilter::lowPass, 1000.0f, resonance, 1.0f, 1.0f, 2);
        setUp (left, rate, StateVariableFilter::lowPass, 1000.0f, resonance);
        setUp (right, rate, StateVariableFilter::lowPass, 1000.0f, resonance);

        const auto out = stagetest::runStereo (stereo, low, high, 333);
        EXPECT_EQ (out.left, stagetest::runMono (left, low, 333));
        EXPECT_EQ (out.right, stagetest::runMono (right, high, 333));

        EXPECT_NEAR (stagetest::rmsDb (stagetest::slice (out.left, 48000, 24000)), stagetest::rmsDb (low), 0.1f);
        EXPECT_LT (stagetest::rmsDb (stagetest::slice (out.right, 48000, 24000)), stagetest::rmsDb (high) - 25.0f);
    }
}

TEST (FilterStage, CutoffRampAdvancesOncePerChannelSample)
{
    // A cutoff ramp from 1000 Hz to 13000 Hz over 12000 draws moves 1 Hz per
    // draw; a block of 100 frames moves it 100 Hz per channel. The next
    // coefficients follow the value reached, whether or not the mix moves.
    constexpr double rate = 48000.0;

    struct Case
    {
        int channels;
        bool mixMoving;
        float reached;
    };

    for (const auto c : { Case { 1, false, 1100.0f }, Case { 2, false, 1200.0f }, Case { 1, true, 1100.0f }, Case { 2, true, 1200.0f } })
    {
        SCOPED_TRACE (testing::Message() << c.channels << " channels" << (c.mixMoving ? ", mix moving" : ""));

        StateVariableFilter f;
        setUp (f, rate, StateVariableFilter::lowPass, 1000.0f, 0.707f, 1.0f, 1.0f, c.channels);
        f.setRampSeconds (0.25);
        f.setCutoff (13000.0f);

        if (c.mixMoving)
            f.setMix (0.5f);

        const auto tone = test::sine (440.0, rate, 100, 0.5f);

        if (c.channels == 2)
            stagetest::runStereo (f, tone, tone, 100);
        else
            stagetest::runMono (f, tone, 100);

        EXPECT_NEAR (f.cutoff, c.reached, 0.01f);
        EXPECT_NEAR (f.nextCutoff(), c.reached + 1.0f, 0.01f) << "one more step, as the once-per-block check takes";
        EXPECT_FLOAT_EQ (f.g, (float) std::tan (pi * c.reached / rate));
    }
}

//==============================================================================
// The lowest corner

TEST (FilterStage, CornersBelowTheFloorUseTheFloorsCoefficient)
{
    // 0 Hz would give g = 0: the integrators would stand still for good.
    constexpr double rate = 48000.0;

    for (const auto factor : { 1, 16 })
        for (const auto cutoff : { 0.0f, 0.5f, 1.999f, 2.0f })
        {
            SCOPED_TRACE (testing::Message() << cutoff << " Hz at x" << factor);

            StateVariableFilter f;
            f.prepare (stagetest::processSpec (rate, 512, 1), factor);
            f.cutoff = cutoff / (float) factor;
            f.updateCoefficients();
            EXPECT_EQ (f.g, (float) std::tan ((double) (StateVariableFilter::lowestCutoffHz / (float) factor) * pi / rate));
            EXPECT_GT (f.g, 0.0f);
        }
}

namespace
{
    // Blocks of 512 samples, each after the once-per-block coefficient
    // update the engine's parameter update makes.
    Signal runUpdatingEveryBlock (StateVariableFilter& f, const Signal& input)
    {
        Signal out;

        for (size_t start = 0; start < input.size(); start += 512)
        {
            const auto end = std::min<size_t> (start + 512, input.size());
            f.nextCutoff();
            const auto block = stagetest::runMono (f, Signal (input.begin() + (long) start, input.begin() + (long) end), 512);
            out.insert (out.end(), block.begin(), block.end());
        }

        return out;
    }
}

TEST (FilterStage, CornersAboveTheFloorFilterExactlyAsWithoutIt)
{
    // Noise and a 20 Hz tone through filters held at a corner or ramping down
    // towards the floor, each against the same filter with no floor at all:
    // every sample is bit for bit the same.
    constexpr double rate = 48000.0;
    Signal input (48000);
    juce::Random random (17);

    for (size_t i = 0; i < input.size(); ++i)
        input[i] = 0.4f * (float) std::sin (2.0 * pi * 20.0 * (double) i / rate) + 0.3f * (random.nextFloat() - 0.5f);

    struct Case
    {
        int type;
        float from, to; // hertz of the signal the filter hears
    };

    const Case cases[] = {
        { StateVariableFilter::lowPass,  20.0f,    20.0f },
        { StateVariableFilter::lowPass,  1000.0f,  1000.0f },
        { StateVariableFilter::lowPass,  19999.0f, 19999.0f },
        { StateVariableFilter::lowPass,  2000.0f,  2.01f },
        { StateVariableFilter::highPass, 5.0f,     5.0f },
        { StateVariableFilter::highPass, 300.0f,   300.0f },
        { StateVariableFilter::highPass, 300.0f,   2.5f },
    };

    for (const auto factor : { 1, 16 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "type " << c.type << ", " << c.from << " Hz to " << c.to << " Hz at x" << factor);

            StateVariableFilter floored, unfloored;

            for (auto* f : { &floored, &unfloored })
            {
                setUp (*f, rate, c.type, c.from / (float) factor, 0.707f, 1.0f, 1.0f, 1, factor);
                f->setRampSeconds (0.25);
                f->setCutoff (c.to / (float) factor);
            }

            unfloored.cutoffFloor = 0.0f;
            EXPECT_EQ (runUpdatingEveryBlock (floored, input), runUpdatingEveryBlock (unfloored, input));
            EXPECT_NEAR (floored.cutoff, c.to / (float) factor, 1.0e-3f * c.to) << "the ramp has arrived";
        }
}

namespace
{
    namespace id = ParameterIds;

    enum class Reached { knobBeforePlaying, knobTurnedDown, automation, lfo };

    struct ZeroCutoffCase
    {
        const char* what;
        bool lowPass;
        Reached how;
    };

    struct ZeroCutoffResult
    {
        double mean;
        float rmsDb;
    };

    // A 100 Hz sine, quiet enough that the compressor stays out (its own gain
    // ripple would add a little DC to a louder one), fully wet through the
    // default chain. The filter's cutoff comes down to 0 Hz from 2000 Hz
    // (low-pass) or 300 Hz (high-pass); one second after it gets there the
    // output is measured over 0.2 s, twenty whole cycles.
    ZeroCutoffResult oneSecondAfterZero (const ZeroCutoffCase& c, int factor)
    {
        constexpr double rate = 48000.0;
        constexpr int blockSize = 480;
        constexpr int startBlock = 50; // half a second in

        auto p = test::makeProcessor (rate, blockSize);
        test::setParameter (*p, id::oversampling, (float) factor);
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        test::processBlock (*p, buffer);

        const auto* cutoffId = c.lowPass ? id::lpCutoff : id::hpCutoff;
        const auto from = c.lowPass ? 2000.0f : 300.0f;
        const auto lfo = c.lowPass ? 4 : 0;
        auto& filter = c.lowPass ? p->lowPass : p->highPass;

        test::setParameter (*p, id::fxAmount, 100.0f);
        test::setParameter (*p, cutoffId, c.how == Reached::knobBeforePlaying ? 0.0f : from);

        if (c.how == Reached::lfo)
        {
            // A slow square at full depth: the cutoff sits at 0 Hz for 2.1 s
            // of every 5 s cycle.
            test::setParameter (*p, id::lfoType (lfo), 1.0f);
            test::setParameter (*p, id::lfoAmount (lfo), 1.0f);
            test::setParameter (*p, id::lfoRate (lfo), 0.2f);
        }

        const auto input = test::sine (100.0, rate, 6 * (int) rate, 0.15f);
        Signal out;
        auto zeroAt = c.how == Reached::knobBeforePlaying ? 0 : -1;

        for (int b = 0; (b + 1) * blockSize <= (int) input.size(); ++b)
        {
            if (c.how == Reached::automation && b == startBlock)
                test::setParameter (*p, cutoffId, 0.0f);

            if (c.how == Reached::knobTurnedDown && b >= startBlock && b < startBlock + 30)
                test::setParameter (*p, cutoffId, from * (float) (startBlock + 29 - b) / 30.0f);

            if (c.how == Reached::lfo && b == startBlock)
                test::setParameter (*p, id::lfoSwitch (lfo), 1.0f);

            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, input.data() + b * blockSize, blockSize);

            test::processBlock (*p, buffer);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);

            if (zeroAt < 0 && filter.cutoffRamp.getTargetValue() == 0.0f)
                zeroAt = b * blockSize;

            if (zeroAt >= 0 && (int) out.size() >= zeroAt + (int) (1.2 * rate))
                break;
        }

        EXPECT_GE (zeroAt, 0) << "the cutoff reached 0 Hz";
        EXPECT_TRUE (stagetest::allFinite (out));

        const auto measured = stagetest::slice (out, zeroAt + (int) rate, (int) (0.2 * rate));
        const auto mean = std::accumulate (measured.begin(), measured.end(), 0.0) / (double) measured.size();
        return { mean, stagetest::rmsDb (measured) };
    }
}

TEST (FilterAtZeroHertz, LeavesNoOffsetWhicheverWayTheCutoffGetsThere)
{
    const ZeroCutoffCase cases[] = {
        { "low-pass set to 0 before playing",     true,  Reached::knobBeforePlaying },
        { "low-pass knob turned down",            true,  Reached::knobTurnedDown },
        { "low-pass automated to 0",              true,  Reached::automation },
        { "low-pass swept by its LFO",            true,  Reached::lfo },
        { "high-pass set to 0 before playing",    false, Reached::knobBeforePlaying },
        { "high-pass knob turned down",           false, Reached::knobTurnedDown },
        { "high-pass automated to 0",             false, Reached::automation },
        { "high-pass swept by its LFO",           false, Reached::lfo },
    };

    const auto sineDb = test::toDb (0.15f / std::sqrt (2.0f));

    for (const auto factor : { 0, 4 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.what << " at x" << (1 << factor));
            const auto r = oneSecondAfterZero (c, factor);

            EXPECT_LT (std::abs (r.mean), 1.0e-3);

            if (c.lowPass)
                EXPECT_LT (r.rmsDb, -60.0f) << "a low-pass at 0 Hz is quiet";
            else
                EXPECT_NEAR (r.rmsDb, sineDb, 0.5f) << "a high-pass at 0 Hz passes the signal";
        }
}

// The filter's own rounding noise: the float filter against the same filter
// (the same corner, held just below half the rate) worked out in double, at
// the low-pass's default cutoff, which is the top of its range, as the chain
// hands it over at every factor. Close to half the rate the float recurrence
// is ill-conditioned; nowhere may its noise reach -110 dBFS.
TEST (FilterStage, OwnNoiseAtTheTopCutoffStaysBelowMinus110DbAtEveryRate)
{
    struct Exact
    {
        double g, h, gR2, s1 = 0.0, s2 = 0.0;

        double step (double u)
        {
            const auto hp = (u - gR2 * s1 - s2) * h;
            const auto bp = g * hp + s1;
            s1 = g * hp + bp;
            const auto lp = g * bp + s2;
            s2 = g * bp + lp;
            return lp;
        }
    };

    const auto limit = juce::Decibels::decibelsToGain (-110.0, -300.0);
    constexpr float topCutoff = 20000.0f, defaultResonance = 0.707f;

    for (const auto rate : { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
        for (const auto factor : { 1, 2, 4, 8, 16 })
            for (const auto* signal : { "square", "noise" })
            {
                const auto length = (int) (rate / 4);
                Signal input ((size_t) length);
                std::uint32_t noise = 777u;

                for (int i = 0; i < length; ++i)
                {
                    noise = noise * 1664525u + 1013904223u;
                    input[(size_t) i] = std::string (signal) == "square" ? (std::fmod (441.0 * i / rate, 1.0) < 0.5 ? 0.5f : -0.5f)
                                                                         : (float) (noise >> 8) / 8388608.0f - 1.0f;
                }

                StateVariableFilter f;
                setUp (f, rate, StateVariableFilter::lowPass, topCutoff / (float) factor, defaultResonance, 1.0f, 1.0f, 1, factor);
                const auto out = stagetest::runMono (f, input, 512);

                const auto corner = std::min ((double) (topCutoff / (float) factor), 0.4999 * rate);
                const auto g = std::tan (corner * pi / rate);
                const auto R2 = 1.0 / (double) defaultResonance;
                Exact exact { g, 1.0 / (R2 * g + 1.0 + g * g), g + R2 };
                auto worst = 0.0;

                for (int i = 0; i < length; ++i)
                    worst = std::max (worst, std::abs ((double) out[(size_t) i] - exact.step ((double) input[(size_t) i])));

                SCOPED_TRACE (std::string (signal) + " at " + std::to_string (rate) + " Hz, x" + std::to_string (factor));
                EXPECT_LE (worst, limit) << "noise at " << juce::Decibels::gainToDecibels (worst, -300.0) << " dB";
            }
}
