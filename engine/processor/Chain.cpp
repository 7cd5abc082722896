// One block's way through the processor: processBlock, the dry/wet mixer and the
// oversampled chain, in separate passes per stage or fused into one for a stereo block.

#include "engine/PluginProcessor.h"
#include "engine/processor/NonFiniteSamples.h"
#include "engine/stages/LevelRequest.h"

#include <cmath>
#include <optional>

namespace
{
    // A switched stage runs only while its switch is on. One switched on by its
    // parameter alone sounds in this very block, as one switched on from the
    // editor does, whatever the editor handed over before it went off.
    template <typename Stage>
    void runSwitched (Stage& stage, bool on, const juce::dsp::ProcessContextReplacing<float>& context)
    {
        if (on)
        {
            dropStaleSilenceRequest (stage.levelRequest);
            stage.level.setTargetValue (1.0f);
            stage.process (context);
            stage.level.setTargetValue (1.0f);
        }
        else
        {
            stage.level.setTargetValue (0.0f);
        }
    }
}

void BRNAudioPluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    applyPendingLfoResets();

    const auto ins = getTotalNumInputChannels();
    const auto outs = getTotalNumOutputChannels();
    const auto numSamples = buffer.getNumSamples();

    if (preparedBlockSize == 0)
        return; // never prepared: the host passes the input through untouched

    updateParameters();
    followEnvelopeFollowerParameter();
    readHostPosition();
    alignSyncedLfos (numSamples);

    if (ins == 1)
        isMono.store (1, std::memory_order_relaxed);
    else if (ins == 2)
        isMono.store (0, std::memory_order_relaxed);

    for (int ch = juce::jmin (ins, 2); ch < juce::jmin (outs, buffer.getNumChannels()); ++ch)
        buffer.clear (ch, 0, numSamples);

    runControlTicks (numSamples);

    const auto stereoPath = ins == 2;
    const auto mainChannels = juce::jmin (stereoPath ? 2 : 1, buffer.getNumChannels());

    if (mainChannels == 0)
        return;

    // One NaN or infinity would stay in every filter state and the follower for good.
    for (int ch = 0; ch < mainChannels; ++ch)
        processor::replaceNonFiniteByZero (buffer.getWritePointer (ch), numSamples);

    const auto wet = envelopeFollowerOn.load (std::memory_order_relaxed)
                         ? envelopeLevel.load (std::memory_order_relaxed)
                         : fxAmount / 100.0f;
    dryWetMixer.setWetMixProportion (std::isnan (wet) ? 0.0f : juce::jlimit (0.0f, 1.0f, wet));

    juce::dsp::AudioBlock<float> mainBlock (buffer.getArrayOfWritePointers(), (size_t) mainChannels, (size_t) numSamples);
    recordBypassHistory (mainBlock);

    // Hosts may send more than they announced: the oversamplers and the mixer
    // hold only the prepared block size, so longer blocks go through in pieces.
    // An empty block still runs once, so the stages take over level requests.
    int start = 0;

    do
    {
        const auto length = juce::jmin (preparedBlockSize, numSamples - start);
        processWet (mainBlock.getSubBlock ((size_t) start, (size_t) length), stereoPath);
        start += length;
    }
    while (start < numSamples);

    if (numSamples > 0)
        audioHasPlayed = true;

    // A mono track on a stereo output plays its effect on both speakers.
    if (ins == 1 && outs >= 2 && buffer.getNumChannels() >= 2)
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
}

void BRNAudioPluginProcessor::processWet (juce::dsp::AudioBlock<float> block, bool stereoPath)
{
    juce::dsp::ProcessContextReplacing<float> context (block);

    dryWetMixer.pushDrySamples (block);
    processChain (context);
    dryWetMixer.mixWetSamples (block);
    outputGain.process (context);
    spectra.process (context);
    updateMetering (block, stereoPath);
}

//==============================================================================
void BRNAudioPluginProcessor::processChain (const juce::dsp::ProcessContextReplacing<float>& context)
{
    juce::ScopedNoDenormals noDenormals;

    auto& oversampler = isMono.load (std::memory_order_relaxed) != 0 ? monoOversamplers[(size_t) oversamplingIndex]
                                                                      : stereoOversamplers[(size_t) oversamplingIndex];

    auto upsampled = oversampler.processSamplesUp (context.getInputBlock());
    juce::dsp::ProcessContextReplacing<float> chain (upsampled);

    if (canRunFused (upsampled))
    {
        runFused (upsampled);
    }
    else
    {
        StateVariableFilter::processInSeries (dcBlocker, highPass, chain);

        runSwitched (distortion, isOn (parameters.driveOn), chain);
        runSwitched (waveReflector, isOn (parameters.zorvOn), chain);
        runSwitched (crusher, isOn (parameters.crushOn), chain);
        runSwitched (lowPass, isOn (parameters.lpOn), chain);

        compressor.process (chain);
        stereoWidth.process (chain);
    }

    oversampler.processSamplesDown (context.getOutputBlock());
}

bool BRNAudioPluginProcessor::canRunFused (const juce::dsp::AudioBlock<float>& upsampled) const
{
    const auto stereoFilter = [] (const StateVariableFilter& f) { return f.s1.size() >= 2 && f.s2.size() >= 2; };
    return upsampled.getNumChannels() == 2 && stereoFilter (dcBlocker) && stereoFilter (highPass)
           && stereoFilter (lowPass) && compressor.ratioInverse - 1.0f == -0.5f;
}

// The stages of a stereo block in the order of the separate passes and with
// the same draws from their ramps, so the output is the same; but where a
// recurrence alone would keep the processor waiting, the stages go through
// the block together, one sample frame at a time, and their dependency
// chains run alongside each other:
// - the crusher while its amount stands still, the low-pass, the compressor
//   (whose fed-back gain is the longest chain) and the width, always;
// - the blocker, the high-pass, the drive and the reflection while the drive
//   moves (its ramps are drawn one by one anyway). With the drive standing
//   still, the two curves run four samples at a time in passes of their own,
//   which costs less than taking them frame by frame.
// A moving crusher runs alone between the two: it calls into the library
// per sample, and any call in a fused loop makes the compiler keep the other
// stages' states in memory instead of registers.
void BRNAudioPluginProcessor::runFused (juce::dsp::AudioBlock<float>& upsampled)
{
    juce::dsp::ProcessContextReplacing<float> context (upsampled);
    auto* left = upsampled.getChannelPointer (0);
    auto* right = upsampled.getChannelPointer (1);
    const auto numSamples = upsampled.getNumSamples();

    // A stage switched on takes over a waiting level request, as its own
    // process() does at the start.
    const auto switchOn = [] (auto& stage, const PlainValue& onSwitch)
    {
        const auto on = isOn (onSwitch);
        stage.level.setTargetValue (on ? 1.0f : 0.0f);

        if (on)
        {
            dropStaleSilenceRequest (stage.levelRequest);
            takeLevelRequest (stage.levelRequest, stage.level);
        }

        return on;
    };

    const auto driveMoves = isOn (parameters.driveOn)
                            && (distortion.drive.isSmoothing() || distortion.crossfade.isSmoothing());

    if (driveMoves)
    {
        takeLevelRequest (dcBlocker.levelRequest, dcBlocker.level);
        takeLevelRequest (highPass.levelRequest, highPass.level);
        switchOn (distortion, parameters.driveOn);
        const auto reflectOn = switchOn (waveReflector, parameters.zorvOn);

        {
            StateVariableFilter::Runner<2> blocker (dcBlocker), high (highPass);
            Distortion::Runner drive (distortion);
            std::optional<WaveReflector::Runner> reflect;

            if (reflectOn)
                reflect.emplace (waveReflector);

            for (size_t i = 0; i < numSamples; ++i)
            {
                auto x = drive.step (high.step (blocker.step (simd::set (left[i], right[i]))));

                if (reflect)
                    x = reflect->step (x);

                left[i] = simd::lane0 (x);
                right[i] = simd::lane1 (x);
            }
        }

        distortion.level.setTargetValue (1.0f);

        if (reflectOn)
            waveReflector.level.setTargetValue (1.0f);
    }
    else
    {
        StateVariableFilter::processInSeries (dcBlocker, highPass, context);
        runSwitched (distortion, isOn (parameters.driveOn), context);
        runSwitched (waveReflector, isOn (parameters.zorvOn), context);
    }

    const auto crushSteady = ! crusher.amount.isSmoothing();
    auto crushOn = false;

    if (crushSteady)
        crushOn = switchOn (crusher, parameters.crushOn);
    else
        runSwitched (crusher, isOn (parameters.crushOn), context);

    const auto lowPassOn = switchOn (lowPass, parameters.lpOn);
    const auto compressOn = compressor.enable.getTargetValue() != 0.0f;

    {
        std::optional<Crusher::SteadyRunner> crush;
        std::optional<StateVariableFilter::Runner<2>> low;
        std::optional<ChainCompressor::Runner> compress;
        StereoWidth::Runner width (stereoWidth);

        if (crushOn)
            crush.emplace (crusher);

        if (lowPassOn)
            low.emplace (lowPass);

        if (compressOn)
            compress.emplace (compressor);

        for (size_t i = 0; i < numSamples; ++i)
        {
            auto x = simd::set (left[i], right[i]);

            if (crush)
                x = crush->step (x);

            if (low)
                x = low->step (x);

            if (compress)
                x = compress->stepAtRatioTwo (x);

            x = width.step (x);
            left[i] = simd::lane0 (x);
            right[i] = simd::lane1 (x);
        }
    }

    if (crushOn)
        crusher.level.setTargetValue (1.0f);

    if (lowPassOn)
        lowPass.level.setTargetValue (1.0f);
}
