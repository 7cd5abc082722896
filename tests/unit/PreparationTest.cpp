/*
 * Checks what preparing the processor does to latency, ramps and channel state, by setting
 * parameters and then processing a silent block, or by calling prepare and reset directly. A
 * silent block is the step that applies a parameter change, so a new oversampling factor only
 * takes hold after one. The cases cover several things: the reported latency follows the
 * oversampler at each factor index, and the dry path is delayed by exactly that amount. The first
 * preparation fades the filters in, while later preparations and reset leave the ramps where they
 * are. The cases also check corner frequencies at x16, scope decimation per sample rate, and a
 * mono-input, stereo-output layout.
 */
#include "StageTestHelpers.h"

using stagetest::Signal;

namespace
{
    namespace id = ParameterIds;

    // Sets the four stage switches to 0 so that only the stages that cannot be switched off stay
    // in the chain.
    void switchOffTheSwitchableStages (BRNAudioPluginProcessor& p)
    {
        for (const auto* s : { id::driveOn, id::zorvOn, id::crushOn, id::lpOn })
            test::setParameter (p, s, 0.0f);
    }

    // Processes one block of silence so that the parameter update runs
    // (a change of the oversampling factor re-prepares inside it).
    void processSilentBlock (BRNAudioPluginProcessor& p, int numSamples)
    {
        // Sizes the buffer from the processor's output channel count, so it fits the stereo and
        // the mono-to-stereo layouts alike.
        juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), numSamples);
        buffer.clear();
        test::processBlock (p, buffer);
    }

    // Pairs a control's name with its ramp target, so that a failed comparison names the control.
    struct Target
    {
        const char* name;
        float value;
    };

    // Every ramp target of the chain, by name.
    std::vector<Target> targets (const BRNAudioPluginProcessor& p)
    {
        // Collects the targets in a fixed order, so two snapshots taken from the same processor
        // can be compared index by index.
        std::vector<Target> t;
        // Each filter adds four entries in the same order: cutoff, resonance, mix, level.
        const auto addFilter = [&t] (const StateVariableFilter& f, const char* cutoff, const char* resonance,
                                     const char* mix, const char* level)
        {
            t.push_back ({ cutoff, f.cutoffRamp.getTargetValue() });
            t.push_back ({ resonance, f.resonanceRamp.getTargetValue() });
            t.push_back ({ mix, f.mix.getTargetValue() });
            t.push_back ({ level, f.level.getTargetValue() });
        };

        addFilter (p.dcBlocker, "blocker cutoff", "blocker resonance", "blocker mix", "blocker level");
        addFilter (p.highPass, "high-pass cutoff", "high-pass resonance", "high-pass mix", "high-pass level");
        addFilter (p.lowPass, "low-pass cutoff", "low-pass resonance", "low-pass mix", "low-pass level");
        t.push_back ({ "drive", p.distortion.drive.getTargetValue() });
        t.push_back ({ "crossfade", p.distortion.crossfade.getTargetValue() });
        t.push_back ({ "drive mix", p.distortion.mix.getTargetValue() });
        t.push_back ({ "drive level", p.distortion.level.getTargetValue() });
        t.push_back ({ "reflection", p.waveReflector.amount.getTargetValue() });
        t.push_back ({ "reflection mix", p.waveReflector.mix.getTargetValue() });
        t.push_back ({ "reflection level", p.waveReflector.level.getTargetValue() });
        t.push_back ({ "crush", p.crusher.amount.getTargetValue() });
        t.push_back ({ "crush mix", p.crusher.mix.getTargetValue() });
        t.push_back ({ "crush level", p.crusher.level.getTargetValue() });
        t.push_back ({ "compressor mix", p.compressor.mix.getTargetValue() });
        t.push_back ({ "compressor enable", p.compressor.enable.getTargetValue() });
        t.push_back ({ "width", p.stereoWidth.width.getTargetValue() });
        t.push_back ({ "output gain", p.outputGain.gain.getTargetValue() });
        return t;
    }

    // Counts only the change notifications that flag a latency change; parameter changes are
    // ignored.
    struct LatencyChangeCounter : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        // A prepare that leaves the latency as it was should send no notification with
        // latencyChanged set, which keeps this count at 0.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.latencyChanged)
                ++count;
        }

        int count = 0;
    };
}

TEST (EnginePreparation, ReportedLatencyIsTheOversamplerLatencyTruncated)
{
    auto p = test::makeProcessor (48000.0, 512);
    // A freshly made processor, before any parameter is set, reports no latency.
    EXPECT_EQ (p->getLatencySamples(), 0);

    // The sequence goes up, drops to 0 and climbs back, so both a growing and a shrinking latency
    // are checked.
    for (const auto factor : { 1, 2, 3, 4, 0, 3, 1 })
    {
        SCOPED_TRACE (testing::Message() << "factor index " << factor);

        test::setParameter (*p, id::oversampling, (float) factor);
        processSilentBlock (*p, 512);

        ASSERT_EQ (p->oversamplingIndex, factor);
        // The oversampler reports a fractional latency; the processor must report it truncated to
        // an int, and the mono oversampler at the same index must agree exactly.
        const auto exact = p->stereoOversamplers[(size_t) factor].getLatencyInSamples();
        EXPECT_EQ (p->getLatencySamples(), (int) exact);
        EXPECT_FLOAT_EQ (p->getOversamplerLatency(), exact);
        EXPECT_FLOAT_EQ (p->monoOversamplers[(size_t) factor].getLatencyInSamples(), exact);

        // Only the indices above 0 are required to add latency.
        if (factor > 0)
        {
            EXPECT_GT (p->getLatencySamples(), 0);
        }
    }
}

TEST (EnginePreparation, DrySignalIsDelayedByExactlyTheReportedLatency)
{
    // FX Amount 0: the output is the dry signal alone, which the mixer holds
    // back by the latency the host compensates.
    for (int factor = 0; factor < BRNAudioPluginProcessor::numOversamplers; ++factor)
    {
        SCOPED_TRACE (testing::Message() << "factor index " << factor);

        // A fresh processor for each factor, so no ramp or delay state carries over from the
        // previous factor.
        auto p = test::makeProcessor (48000.0, 512);
        test::setParameter (*p, id::oversampling, (float) factor);
        test::setParameter (*p, id::fxAmount, 0.0f);
        processSilentBlock (*p, 512);

        const auto latency = p->getLatencySamples();
        // At 48 kHz, 36000 samples are 0.75 s. The check below starts at sample 24000 (0.5 s),
        // well past the 0.25 s settling time.
        const auto input = test::sine (1234.0, 48000.0, 36000, 0.7f);
        const auto out = stagetest::runProcessor (*p, input, 512);

        // The output volume and the mixer's gains have settled after 0.25 s.
        for (size_t i = 24000; i < input.size(); ++i)
        {
            // A tolerance of 1e-6 allows no interpolation: output sample i must be input sample i
            // minus the latency, so the delay is a whole number of samples. This needs the latency
            // to stay below 24000 for the index to be valid.
            ASSERT_NEAR (out[0][i], input[i - (size_t) latency], 1.0e-6f) << "sample " << i << ", latency " << latency;
            ASSERT_NEAR (out[1][i], input[i - (size_t) latency], 1.0e-6f) << "sample " << i;
        }
    }
}

TEST (EnginePreparation, FirstPreparationStartsTheChainFromSilence)
{
    // makeProcessor has already run the first preparation, so the ramps are inspected before any
    // block is processed.
    auto p = test::makeProcessor (48000.0, 512);

    // The three filters' mix and level rise from 0 over the quarter-second ramp...
    for (const auto* f : { &p->dcBlocker, &p->highPass, &p->lowPass })
    {
        EXPECT_EQ (f->mix.getCurrentValue(), 0.0f);
        EXPECT_EQ (f->mix.getTargetValue(), 1.0f);
        EXPECT_EQ (f->level.getCurrentValue(), 0.0f);
        EXPECT_TRUE (f->mix.isSmoothing());
    }

    // ...while the stage amounts stand at their parameters' values at once.
    EXPECT_EQ (p->crusher.amount.getCurrentValue(), 0.0f);
    EXPECT_FALSE (p->crusher.amount.isSmoothing());
    EXPECT_EQ (p->distortion.drive.getCurrentValue(), 0.0f);
    EXPECT_FALSE (p->distortion.drive.isSmoothing());
    EXPECT_EQ (p->waveReflector.amount.getCurrentValue(), 0.0f);
    EXPECT_FALSE (p->waveReflector.amount.isSmoothing());

    // The chain output therefore fades in from silence. With the switchable
    // stages off the chain is blocker, high-pass, compressor and width, all
    // transparent to a quiet 1 kHz tone once faded in.
    switchOffTheSwitchableStages (*p);

    constexpr int block = 512;
    const auto input = test::sine (1000.0, 48000.0, block * 16, 0.1f);
    std::vector<float> blockRms;
    Signal out (input.size());

    for (int start = 0; start < (int) input.size(); start += block)
    {
        juce::AudioBuffer<float> buffer (2, block);
        buffer.copyFrom (0, 0, input.data() + start, block);
        buffer.copyFrom (1, 0, input.data() + start, block);
        juce::dsp::AudioBlock<float> audio (buffer);
        // Drives processChain directly with the same tone on both channels, keeping channel 0 and
        // each block's RMS.
        p->processChain (juce::dsp::ProcessContextReplacing<float> (audio));
        std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + block, out.begin() + start);
        blockRms.push_back (test::rms (buffer.getReadPointer (0), block));
    }

    // The input peak is 0.1, so a bound of 0.1 * 0.01 = 0.001 over the first 64 samples is 40 dB
    // below the input.
    EXPECT_LT (stagetest::peakOf (stagetest::slice (out, 0, 64)), 0.1f * 0.01f) << "starts 40 dB down or more";

    // Blocks 1 to 5 must each be louder than the one before: the fade is still under way through
    // the first six blocks.
    for (size_t b = 1; b < 6; ++b)
        EXPECT_GT (blockRms[b], blockRms[b - 1]) << "still rising in block " << b;

    // Blocks 12 to 15 (samples 6144 to 8191) must match the input level within 0.05 dB.
    const auto tail = stagetest::slice (out, block * 12, block * 4);
    EXPECT_NEAR (stagetest::rmsDb (tail), stagetest::rmsDb (stagetest::slice (input, block * 12, block * 4)), 0.05f);
}

TEST (EnginePreparation, LaterPreparationBetweenBlocksDoesNotFadeInAgain)
{
    // Only the first preparation starts the filters' mix and level from 0. A
    // host that prepares again while the effect runs (a new block size, say)
    // must not bring back the fade-in or a block at the prepared stage
    // amounts: the next block's parameter update comes before any sound.
    for (const auto factor : { 0, 2 })
    {
        SCOPED_TRACE (testing::Message() << "factor index " << factor);

        auto p = test::makeProcessor (48000.0, 512);
        test::setParameter (*p, id::oversampling, (float) factor);
        processSilentBlock (*p, 512);
        test::setParameter (*p, id::fxAmount, 100.0f);

        // 48000 samples (1 s) run before the new prepare; the last 1024 samples, two blocks, run
        // after it.
        const auto tone = test::sine (1000.0, 48000.0, 48000 + 1024, 0.1f);
        const auto before = stagetest::runProcessor (*p, stagetest::slice (tone, 0, 48000), 512)[0];

        // Same rate and block size as before, so only the effect of preparing again is measured.
        test::prepare (*p, 48000.0, 512);
        const auto after = stagetest::runProcessor (*p, stagetest::slice (tone, 48000, 1024), 512)[0];

        // Past the oversampler's restart, the first block after the new
        // preparation sounds as loud as the blocks before it.
        const auto steadyDb = stagetest::rmsDb (stagetest::slice (before, 48000 - 2048, 2048));
        // The first 64 samples after the prepare are skipped. The other 448 samples of that block,
        // and the whole next block, must be within 0.5 dB of the last 2048 samples before it.
        EXPECT_NEAR (stagetest::rmsDb (stagetest::slice (after, 64, 448)), steadyDb, 0.5f);
        EXPECT_NEAR (stagetest::rmsDb (stagetest::slice (after, 512, 512)), steadyDb, 0.5f);
    }
}

TEST (EnginePreparation, ResetCompletesEveryRampAtItsTarget)
{
    for (const auto factor : { 0, 2 })
    {
        SCOPED_TRACE (testing::Message() << "factor index " << factor);

        auto p = test::makeProcessor (48000.0, 512);
        test::setParameter (*p, id::oversampling, (float) factor);
        processSilentBlock (*p, 512);

        test::setParameter (*p, id::drive, 50.0f);
        test::setParameter (*p, id::zorv, 40.0f);
        test::setParameter (*p, id::crush, 30.0f);
        test::setParameter (*p, id::stereoWidth, 1.5f);
        test::setParameter (*p, id::outputVolume, 0.5f);
        test::setParameter (*p, id::hpCutoff, 1000.0f);
        test::setParameter (*p, id::lpCutoff, 2000.0f);
        test::setParameter (*p, id::hpMix, 0.5f);
        // A 64-sample block applies the new values and starts their ramps, but is far too short to
        // finish them.
        processSilentBlock (*p, 64);

        ASSERT_TRUE (p->distortion.drive.isSmoothing()) << "the block started the ramps";
        // reset must move every ramp to its target at once, which the loop below checks.
        p->reset();

        // Cutoff targets are stored divided by the oversampling ratio 2^factor. At factor index 2
        // the scale is 1/4, so a high-pass cutoff of 1000 Hz is held as 250.
        const auto scale = 1.0f / (float) (1 << factor);
        // lowPass.mix at 1 and dcBlocker.level at 1 check that reset also finishes the fade-in
        // left by the first preparation.
        const std::pair<const juce::SmoothedValue<float>*, float> expected[] = {
            { &p->distortion.drive, 50.0f },
            { &p->waveReflector.amount, 40.0f },
            { &p->crusher.amount, 30.0f },
            { &p->stereoWidth.width, 1.5f },
            { &p->outputGain.gain, 0.5f },
            { &p->highPass.cutoffRamp, 1000.0f * scale },
            { &p->lowPass.cutoffRamp, 2000.0f * scale },
            { &p->highPass.mix, 0.5f },
            { &p->lowPass.mix, 1.0f },
            { &p->dcBlocker.level, 1.0f },
        };

        for (size_t k = 0; k < std::size (expected); ++k)
        {
            SCOPED_TRACE (testing::Message() << "control " << k);
            EXPECT_FLOAT_EQ (expected[k].first->getTargetValue(), expected[k].second);
            EXPECT_FLOAT_EQ (expected[k].first->getCurrentValue(), expected[k].second);
            EXPECT_FALSE (expected[k].first->isSmoothing());
        }

        // The next block finds nothing changed and starts no ramp again.
        processSilentBlock (*p, 64);
        // Exact equality: had the block started a new ramp, the value would have moved off 50.
        EXPECT_EQ (p->distortion.drive.getCurrentValue(), 50.0f);
        EXPECT_FALSE (p->distortion.drive.isSmoothing());
        EXPECT_EQ (p->crusher.amount.getCurrentValue(), 30.0f);
    }
}

TEST (EnginePreparation, SecondPrepareLeavesEveryTargetAndReportsNoLatencyChange)
{
    for (const auto factor : { 0, 3 })
    {
        SCOPED_TRACE (testing::Message() << "factor index " << factor);

        // A different rate and block size from the other cases, with factor indices 0 and 3.
        auto p = test::makeProcessor (44100.0, 256);
        test::setParameter (*p, id::oversampling, (float) factor);
        processSilentBlock (*p, 256);
        test::setParameter (*p, id::drive, 70.0f);
        test::setParameter (*p, id::crossfade, 0.4f);
        test::setParameter (*p, id::hpCutoff, 300.0f);
        test::setParameter (*p, id::lpResonance, 3.0f);
        test::setParameter (*p, id::stereoWidth, 2.0f);
        processSilentBlock (*p, 256);

        // The listener is attached only after the settings are applied, so it counts notifications
        // from the two prepares alone.
        LatencyChangeCounter counter;
        p->addListener (&counter);

        // Both prepares use the same rate and block size as makeProcessor, so neither one may move
        // a target or change the latency.
        test::prepare (*p, 44100.0, 256);
        const auto first = targets (*p);
        const auto latency = p->getLatencySamples();
        test::prepare (*p, 44100.0, 256);
        const auto second = targets (*p);

        ASSERT_EQ (first.size(), second.size());

        // Exact equality: a prepare that recomputed a target, for example by rescaling a cutoff,
        // would show up here by name.
        for (size_t k = 0; k < first.size(); ++k)
            EXPECT_EQ (second[k].value, first[k].value) << first[k].name;

        EXPECT_EQ (p->getLatencySamples(), latency);
        EXPECT_EQ (counter.count, 0) << "the host hears of no latency change";
        p->removeListener (&counter);
    }
}

TEST (EnginePreparation, SixteenTimesOversamplingKeepsTheBlockerAndTheLowPassCorner)
{
    // Measured through the whole processor, fully wet, quietly enough that the
    // compressor stays out. The blocker and the low-pass run at 16 times the
    // host rate and are handed their corners divided by 16, so both sound
    // where they are set: 20 Hz and 80 Hz pass the 5 Hz blocker at x16.
    struct Case
    {
        const char* what;
        int factor;
        float lowPassCutoff;
        double frequency;
        float expectedDb, toleranceDb;
    };

    // Factor index 4 is the x16 case. Each row gives the low-pass setting, the test frequency and
    // the expected gain with its tolerance in dB.
    const Case cases[] = {
        { "blocker at 5 Hz: 80 Hz passes at x1",   0, 20000.0f, 80.0,   0.0f,   0.2f },
        { "blocker at 5 Hz: 80 Hz passes at x16",  4, 20000.0f, 80.0,   0.0f,   0.2f },
        { "blocker at 5 Hz: 20 Hz passes at x16",  4, 20000.0f, 20.0,   0.0f,   0.2f },
        { "low-pass corner at x1",                 0, 1000.0f,  1000.0, -3.01f, 0.3f },
        { "low-pass corner at x16",                4, 1000.0f,  1000.0, -3.01f, 0.3f },
        { "low-pass two octaves above at x16",     4, 1000.0f,  4000.0, -24.5f, 1.0f },
    };

    constexpr double rate = 48000.0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // A fresh processor for each case, so no ramp or filter state carries over.
        auto p = test::makeProcessor (rate, 512);
        test::setParameter (*p, id::oversampling, (float) c.factor);
        processSilentBlock (*p, 512);

        test::setParameter (*p, id::fxAmount, 100.0f);
        // The drive, zorv and crush stages are switched off, but the low-pass stays on, so its
        // corner can be measured.
        test::setParameter (*p, id::driveOn, 0.0f);
        test::setParameter (*p, id::zorvOn, 0.0f);
        test::setParameter (*p, id::crushOn, 0.0f);
        test::setParameter (*p, id::lpCutoff, c.lowPassCutoff);

        // At 48 kHz: 1 s of settling, then 0.5 s of measurement at amplitude 0.05.
        const auto settle = (int) rate;
        const auto measure = (int) rate / 2;
        const auto input = test::sine (c.frequency, rate, settle + measure, 0.05f);
        const auto out = stagetest::runProcessor (*p, input, 512);

        // The gain is output RMS in dB minus input RMS in dB over the same window. For example, a
        // corner that is right gives about -3.01.
        const auto gainDb = stagetest::rmsDb (stagetest::slice (out[0], settle, measure))
                          - stagetest::rmsDb (stagetest::slice (input, settle, measure));
        EXPECT_NEAR (gainDb, c.expectedDb, c.toleranceDb);
        EXPECT_EQ (out[0], out[1]) << "width 0 leaves the wet signal in mono";
    }
}

TEST (EnginePreparation, ScopeDecimationFollowsTheSampleRate)
{
    struct Case
    {
        double rate;
        int decimation;
    };

    // The table fits the rate divided by 5120, truncated. For example, 48000 / 5120 = 9.375 gives
    // 9, 96000 gives 18, and any rate below 5120 Hz gives 0.
    for (const auto c : { Case { 44100.0, 8 }, Case { 48000.0, 9 }, Case { 96000.0, 18 }, Case { 5120.0, 1 },
                          Case { 5119.0, 0 }, Case { 4000.0, 0 } })
    {
        SCOPED_TRACE (c.rate);
        auto p = test::makeProcessor (c.rate, 256);
        EXPECT_EQ (p->scopeDecimation, c.decimation);
    }
}

TEST (EnginePreparation, OneInputTwoOutputsPreparesAndRunsOneChannel)
{
    // One input channel and two output channels; isMono must be set during preparation.
    auto p = test::makeProcessor (48000.0, 512, test::Layout::monoToStereo);
    EXPECT_EQ (p->isMono.load(), 1);

    // The stages are prepared for one channel.
    EXPECT_EQ (p->dcBlocker.s1.size(), 1u);
    EXPECT_EQ (p->lowPass.s2.size(), 1u);

    const auto input = test::sine (440.0, 48000.0, 24000, 0.1f);
    const auto out = stagetest::runProcessor (*p, input, 512);
    // Both outputs must carry the same single processed channel.
    EXPECT_EQ (out[1], out[0]) << "the second output carries the same mono signal";
    // The peak over the last 12000 samples must exceed 0.05, half the input peak, so the tone gets
    // through the one-channel chain.
    EXPECT_GT (stagetest::peakOf (stagetest::slice (out[0], 12000, 12000)), 0.05f);
    EXPECT_TRUE (stagetest::allFinite (out[0]));
}
