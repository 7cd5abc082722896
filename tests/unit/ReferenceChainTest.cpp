#include "ReferenceChain.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// The engine's chain against the plain one: its fast forms (the tanh from
// one exponential, the square root law, the lanes, the fused passes) may
// differ from the formulas only by float rounding, kept below -110 dBFS at
// every sample.
namespace
{
    using test::Layout;
    using Caller = ReferenceChain::Caller;
    namespace id = ParameterIds;

    enum class Motion { heavy, ramping, lfo, lowPassAtDefault, lowPassAtTop, highPassAtTop };

    struct ChainRun
    {
        double rate = 48000.0;
        // Cycled block by block; the largest is the prepared maximum.
        std::vector<int> blockSizes { 100 };
        int factorIndex = 0;
        Layout layout = Layout::stereo;
        Motion motion = Motion::heavy;
        // Through processChain with the targets set on the stages, or
        // through processBlock with the targets coming from the parameters.
        Caller caller = Caller::chain;
        // The four switched stages go off and on again during the run.
        bool switching = false;
        // Noise beside the two sines, so that the top octave carries signal.
        bool noise = false;
        double seconds = 0.0;
    };

    struct Settings
    {
        float hp = 120.0f, hpResonance = 2.707f, lp = 7000.0f, lpResonance = 3.107f;
        float drive = 60.0f, crossfade = 0.4f, zorv = 35.0f, crush = 20.0f, mix = 1.0f, width = 1.5f;
    };

    // The settings for one block, as the parameter updates and LFO steps would set them.
    Settings settingsAt (Motion motion, int block)
    {
        Settings s;

        if (motion == Motion::ramping)
        {
            const auto a = (block & 1) != 0;
            s.hp = a ? 60.0f : 120.0f;
            s.lp = a ? 5000.0f : 8000.0f;
            s.drive = a ? 40.0f : 60.0f;
            s.zorv = a ? 30.0f : 50.0f;
            s.crush = a ? 30.0f : 50.0f;
            s.mix = a ? 0.7f : 0.8f;
            s.width = a ? 1.2f : 1.6f;
        }
        else if (motion == Motion::lfo)
        {
            const auto sweep = [block] (float rate) { return (float) std::sin (0.05 * rate * block); };
            s.hp = 120.0f + 60.0f * sweep (1.0f);
            s.lp = 6000.0f + 3000.0f * sweep (1.3f);
            s.drive = 50.0f + 40.0f * sweep (1.7f);
            s.zorv = 50.0f + 40.0f * sweep (2.1f);
            // The quantiser turns a difference in rounding into a whole
            // step wherever a sample sits on a step's edge, so the crush
            // moves only where its steps stay below a float's resolution
            // (22 bits and more).
            s.crush = 20.0f + 10.0f * sweep (2.3f);
        }
        else if (motion == Motion::lowPassAtDefault || motion == Motion::lowPassAtTop)
        {
            // The low-pass at its default cutoff, the top of its range,
            // which lies above half the rate where the host runs at 32 kHz
            // or less; with the default resonance or the top one.
            s.lp = 20000.0f;
            s.lpResonance = motion == Motion::lowPassAtTop ? 4.0f : 0.707f;
        }
        else if (motion == Motion::highPassAtTop)
        {
            s.hp = 20000.0f;
            s.hpResonance = 4.0f;
            s.lp = 20000.0f;
        }

        if (motion != Motion::heavy)
            s.crossfade = s.drive / 100.0f;

        return s;
    }

    void setOnStages (BRNAudioPluginProcessor& p, const Settings& s)
    {
        const auto factor = (float) (1 << p.oversamplingIndex);
        p.highPass.setCutoff (s.hp / factor);
        p.highPass.setResonance (s.hpResonance);
        p.highPass.setMix (s.mix);
        p.lowPass.setCutoff (s.lp / factor);
        p.lowPass.setResonance (s.lpResonance);
        p.lowPass.setMix (s.mix);
        p.distortion.drive.setTargetValue (s.drive);
        p.distortion.crossfade.setTargetValue (s.crossfade);
        p.distortion.mix.setTargetValue (s.mix);
        p.waveReflector.amount.setTargetValue (s.zorv);
        p.waveReflector.mix.setTargetValue (s.mix);
        p.crusher.amount.setTargetValue (s.crush);
        p.crusher.mix.setTargetValue (s.mix);
        p.stereoWidth.width.setTargetValue (s.width);

        for (auto* f : { &p.dcBlocker, &p.highPass, &p.lowPass })
            f->updateCoefficients();
    }

    void setAsParameters (BRNAudioPluginProcessor& p, const Settings& s)
    {
        test::setParameter (p, id::hpCutoff, s.hp);
        test::setParameter (p, id::hpResonance, s.hpResonance);
        test::setParameter (p, id::hpMix, s.mix);
        test::setParameter (p, id::lpCutoff, s.lp);
        test::setParameter (p, id::lpResonance, s.lpResonance);
        test::setParameter (p, id::lpMix, s.mix);
        test::setParameter (p, id::drive, s.drive);
        test::setParameter (p, id::crossfade, s.crossfade);
        test::setParameter (p, id::driveMix, s.mix);
        test::setParameter (p, id::zorv, s.zorv);
        test::setParameter (p, id::zorvMix, s.mix);
        test::setParameter (p, id::crush, s.crush);
        test::setParameter (p, id::crushMix, s.mix);
        test::setParameter (p, id::stereoWidth, s.width);
    }

    // Each switched stage is off for a stretch of the run, the stretches
    // overlapping, so that stages go off and come back on beside each other.
    void setSwitches (BRNAudioPluginProcessor& p, double position)
    {
        const auto offBetween = [position] (double from, double to) { return position >= from && position < to; };
        test::setParameter (p, id::driveOn, offBetween (0.2, 0.35) ? 0.0f : 1.0f);
        test::setParameter (p, id::zorvOn, offBetween (0.3, 0.5) ? 0.0f : 1.0f);
        test::setParameter (p, id::crushOn, offBetween (0.45, 0.6) ? 0.0f : 1.0f);
        test::setParameter (p, id::lpOn, offBetween (0.55, 0.75) ? 0.0f : 1.0f);
    }

    float worstDifference (const ChainRun& run)
    {
        const auto largest = *std::max_element (run.blockSizes.begin(), run.blockSizes.end());
        auto processor = test::makeProcessor (run.rate, largest, run.layout);
        auto& p = *processor;

        for (const auto* on : { id::driveOn, id::zorvOn, id::crushOn, id::lpOn })
            test::setParameter (p, on, 1.0f);

        test::setParameter (p, id::oversampling, (float) run.factorIndex);
        const auto inputs = run.layout == Layout::stereo ? 2 : 1;
        const auto outputs = run.layout == Layout::mono ? 1 : 2;
        juce::AudioBuffer<float> engine (outputs, largest), reference (inputs, largest);

        if (run.caller == Caller::chain)
        {
            // A silent block takes the factor and the switches over.
            engine.clear();
            test::processBlock (p, engine);
            setOnStages (p, settingsAt (run.motion, 0));
        }
        else
        {
            // All wet, and a third of a second of silence for the mixer and
            // the first preparation's fade-in to settle.
            test::setParameter (p, id::fxAmount, 100.0f);
            setAsParameters (p, settingsAt (run.motion, 0));

            for (int done = 0; done < (int) (run.rate / 3); done += largest)
            {
                engine.clear();
                test::processBlock (p, engine);
            }
        }

        ReferenceChain plain (p);
        std::uint32_t noise = 12345u;
        const auto length = (int) (run.seconds * run.rate);
        float worst = 0.0f;

        for (int block = 0, start = 0; start < length; ++block)
        {
            const auto n = std::min (run.blockSizes[(size_t) block % run.blockSizes.size()], length - start);
            engine.setSize (outputs, n, false, false, true);
            reference.setSize (inputs, n, false, false, true);

            if (run.switching)
                setSwitches (p, (double) start / length);

            if (run.caller == Caller::chain)
                setOnStages (p, settingsAt (run.motion, block));
            else
                setAsParameters (p, settingsAt (run.motion, block));

            for (int i = 0; i < n; ++i)
                for (int ch = 0; ch < inputs; ++ch)
                {
                    auto x = 0.7f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * (220.0 + 110.0 * ch) * (start + i) / run.rate);

                    if (run.noise)
                    {
                        noise = noise * 1664525u + 1013904223u;
                        x = 0.6f * x + 0.3f * ((float) (noise >> 8) / 8388608.0f - 1.0f);
                    }

                    engine.setSample (ch, i, x);
                    reference.setSample (ch, i, x);
                }

            if (run.caller == Caller::chain)
            {
                plain.takeTargets (p, Caller::chain);
                juce::dsp::AudioBlock<float> wet (engine);
                p.processChain (juce::dsp::ProcessContextReplacing<float> (wet));
            }
            else
            {
                // The parameter update runs inside processBlock; the targets
                // it set are still on the stages afterwards.
                test::processBlock (p, engine);
                plain.takeTargets (p, Caller::processBlock);
            }

            plain.process (reference);

            for (int ch = 0; ch < outputs; ++ch)
                for (int i = 0; i < n; ++i)
                    worst = std::max (worst, std::abs (engine.getSample (ch, i) - reference.getSample (std::min (ch, inputs - 1), i)));

            start += n;
        }

        return worst;
    }

    void expectWithinMinus110Db (const ChainRun& run, const std::string& name)
    {
        const auto limit = juce::Decibels::decibelsToGain (-110.0f, -200.0f);
        const auto worst = worstDifference (run);
        SCOPED_TRACE (name);

        if (std::getenv ("ZORV_PRINT_ACCURACY") != nullptr)
            std::printf ("%s: %.1f dB\n", name.c_str(), juce::Decibels::gainToDecibels (worst, -200.0f));

        EXPECT_LE (worst, limit) << "worst difference " << juce::Decibels::gainToDecibels (worst, -200.0f) << " dB";
    }
}

TEST (ReferenceChain, EngineStaysWithinMinus110DbOfThePlainFormulas)
{
    for (const auto motion : { Motion::heavy, Motion::ramping, Motion::lfo })
        for (const auto layout : { Layout::stereo, Layout::mono })
            for (int factorIndex = 0; factorIndex <= 4; ++factorIndex)
            {
                ChainRun run;
                run.motion = motion;
                run.layout = layout;
                run.factorIndex = factorIndex;
                run.seconds = 0.125;
                expectWithinMinus110Db (run, "motion " + std::to_string ((int) motion) + ", x" + std::to_string (1 << factorIndex)
                                                 + (layout == Layout::mono ? " mono" : " stereo"));
            }
}

// What the engine runs beyond that: other host rates, blocks that are not a
// multiple of the lanes (and the prepared maximum), cutoffs at the top of
// their ranges, stages switched during the run, and processBlock, which takes
// the stereo blocks through the fused passes with their own switch logic.
TEST (ReferenceChain, EveryRateBlockSizeSwitchAndEntryStaysWithinMinus110Db)
{
    struct Case
    {
        const char* name;
        double rate;
        std::vector<int> blockSizes;
        Motion motion;
        Caller caller;
        bool switching;
    };

    const Case cases[] = {
        { "48 kHz, blocks of 64",                       48000.0, { 64 },              Motion::heavy,            Caller::chain,        false },
        { "96 kHz, blocks of 64",                       96000.0, { 64 },              Motion::heavy,            Caller::chain,        false },
        { "44.1 kHz, blocks of 333",                    44100.0, { 333 },             Motion::heavy,            Caller::chain,        false },
        { "44.1 kHz, 333, 1, 7 and 512, lfo",           44100.0, { 333, 1, 7, 512 },  Motion::lfo,              Caller::processBlock, true },
        { "48 kHz, 7 and 512, ramping",                 48000.0, { 7, 512 },          Motion::ramping,          Caller::processBlock, true },
        { "96 kHz, 333 and 1024, low-pass at the top",  96000.0, { 333, 1024 },       Motion::lowPassAtTop,     Caller::processBlock, true },
        { "44.1 kHz, 333, low-pass at the top",         44100.0, { 333 },             Motion::lowPassAtTop,     Caller::chain,        true },
        { "48 kHz, 333, high-pass at the top",          48000.0, { 333 },             Motion::highPassAtTop,    Caller::processBlock, false },
        { "32 kHz, 333, low-pass at its default",       32000.0, { 333 },             Motion::lowPassAtDefault, Caller::chain,        false },
        { "22.05 kHz, 7 and 333, low-pass at its default", 22050.0, { 7, 333 },       Motion::lowPassAtDefault, Caller::processBlock, true },
        { "22.05 kHz, 333, low-pass at the top",        22050.0, { 333 },             Motion::lowPassAtTop,     Caller::chain,        false },
        { "22.05 kHz, 512, high-pass at the top",       22050.0, { 512 },             Motion::highPassAtTop,    Caller::chain,        false },
        { "22.05 kHz, 1 and 64, heavy",                 22050.0, { 1, 64 },           Motion::heavy,            Caller::processBlock, true },
    };

    for (const auto& c : cases)
        for (const auto layout : { Layout::stereo, Layout::mono })
            for (const auto factorIndex : { 0, 1, 4 })
            {
                ChainRun run;
                run.rate = c.rate;
                run.blockSizes = c.blockSizes;
                run.factorIndex = factorIndex;
                run.layout = layout;
                run.motion = c.motion;
                run.caller = c.caller;
                run.switching = c.switching;
                run.noise = true;
                run.seconds = 0.1;
                expectWithinMinus110Db (run, std::string (c.name) + ", x" + std::to_string (1 << factorIndex)
                                                 + (layout == Layout::mono ? " mono" : " stereo"));
            }
}
