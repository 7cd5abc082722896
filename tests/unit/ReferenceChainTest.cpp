#include "ReferenceChain.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

// The engine's chain against the plain one: its fast forms (the rational
// tanh, the square root law, the lanes) may differ from the formulas only by
// float rounding, kept below -110 dBFS at every sample.
namespace
{
    using test::Layout;

    enum class Motion { heavy, ramping, lfo };

    struct AccuracyCase
    {
        const char* name;
        Motion motion;
    };

    // Targets for one block, set on the processor's stages as its parameter
    // updates and LFO steps would set them.
    void setTargets (BRNAudioPluginProcessor& p, Motion motion, int block)
    {
        const auto factor = (float) (1 << p.oversamplingIndex);
        auto hp = 120.0f, lp = 7000.0f, drive = 60.0f, zorv = 35.0f, crush = 20.0f, mix = 1.0f, width = 1.5f;

        if (motion == Motion::ramping)
        {
            const auto a = (block & 1) != 0;
            hp = a ? 60.0f : 120.0f;
            lp = a ? 5000.0f : 8000.0f;
            drive = a ? 40.0f : 60.0f;
            zorv = a ? 30.0f : 50.0f;
            crush = a ? 30.0f : 50.0f;
            mix = a ? 0.7f : 0.8f;
            width = a ? 1.2f : 1.6f;
        }
        else if (motion == Motion::lfo)
        {
            const auto s = [block] (float rate) { return (float) std::sin (0.05 * rate * block); };
            hp = 120.0f + 60.0f * s (1.0f);
            lp = 6000.0f + 3000.0f * s (1.3f);
            drive = 50.0f + 40.0f * s (1.7f);
            zorv = 50.0f + 40.0f * s (2.1f);
            // The quantiser turns a difference in rounding into a whole
            // step wherever a sample sits on a step's edge, so the crush
            // moves only where its steps stay below a float's resolution
            // (22 bits and more).
            crush = 20.0f + 10.0f * s (2.3f);
        }

        p.highPass.setCutoff (hp / factor);
        p.highPass.setResonance (2.707f);
        p.highPass.setMix (mix);
        p.lowPass.setCutoff (lp / factor);
        p.lowPass.setResonance (3.107f);
        p.lowPass.setMix (mix);
        p.distortion.drive.setTargetValue (drive);
        p.distortion.crossfade.setTargetValue (motion == Motion::heavy ? 0.4f : drive / 100.0f);
        p.distortion.mix.setTargetValue (mix);
        p.waveReflector.amount.setTargetValue (zorv);
        p.waveReflector.mix.setTargetValue (mix);
        p.crusher.amount.setTargetValue (crush);
        p.crusher.mix.setTargetValue (mix);
        p.stereoWidth.width.setTargetValue (width);

        for (auto* f : { &p.dcBlocker, &p.highPass, &p.lowPass })
            f->updateCoefficients();
    }

    float worstDifference (Motion motion, int factorIndex, Layout layout)
    {
        constexpr double rate = 48000.0;
        constexpr int blockSize = 100;
        auto processor = test::makeProcessor (rate, blockSize, layout);
        auto& p = *processor;
        namespace id = ParameterIds;

        for (const auto* on : { id::driveOn, id::zorvOn, id::crushOn, id::lpOn })
            test::setParameter (p, on, 1.0f);

        test::setParameter (p, id::oversampling, (float) factorIndex);
        const auto channels = layout == Layout::mono ? 1 : 2;
        juce::AudioBuffer<float> engine (channels, blockSize), reference (channels, blockSize);

        // A silent block takes the factor and the switches over.
        engine.clear();
        test::processBlock (p, engine);
        setTargets (p, motion, 0);

        ReferenceChain plain (p);
        float worst = 0.0f;
        int sampleIndex = 0;

        for (int block = 0; block < 60; ++block)
        {
            setTargets (p, motion, block);
            plain.takeTargets (p);

            for (int i = 0; i < blockSize; ++i, ++sampleIndex)
                for (int ch = 0; ch < channels; ++ch)
                {
                    const auto x = 0.7f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * (220.0 + 110.0 * ch) * sampleIndex / rate);
                    engine.setSample (ch, i, x);
                    reference.setSample (ch, i, x);
                }

            juce::dsp::AudioBlock<float> block2 (engine);
            p.processChain (juce::dsp::ProcessContextReplacing<float> (block2));
            plain.process (reference);

            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    worst = std::max (worst, std::abs (engine.getSample (ch, i) - reference.getSample (ch, i)));
        }

        return worst;
    }
}

TEST (ReferenceChain, EngineStaysWithinMinus110DbOfThePlainFormulas)
{
    const auto limit = juce::Decibels::decibelsToGain (-110.0f, -200.0f);

    for (const auto motion : { Motion::heavy, Motion::ramping, Motion::lfo })
        for (const auto layout : { Layout::stereo, Layout::mono })
            for (int factorIndex = 0; factorIndex <= 4; ++factorIndex)
            {
                const auto worst = worstDifference (motion, factorIndex, layout);
                SCOPED_TRACE ("motion " + std::to_string ((int) motion) + ", x" + std::to_string (1 << factorIndex)
                              + (layout == Layout::mono ? " mono" : " stereo"));
                EXPECT_LE (worst, limit) << "worst difference " << juce::Decibels::gainToDecibels (worst, -200.0f) << " dB";
            }
}
