// The processor's life: construction, preparation for a rate, block size and
// oversampling factor (with the latency it reports), reset and the editor.

#include "engine/PluginProcessor.h"
#include "ui/BRNAudioPluginEditor.h"

namespace
{
    using Oversampler = juce::dsp::Oversampling<float>;

    Oversampler makeOversampler (size_t numChannels, size_t factorExponent)
    {
        return Oversampler (numChannels, factorExponent, Oversampler::filterHalfBandPolyphaseIIR, true, false);
    }

    // The dry path must be able to wait as long as the slowest oversampler.
    int largestLatency (const std::array<Oversampler, BRNAudioPluginProcessor::numOversamplers>& oversamplers)
    {
        int largest = 0;

        for (auto& os : oversamplers)
            largest = juce::jmax (largest, (int) os.getLatencyInSamples());

        return largest + 1;
    }

    // The stage controls glide over a quarter of a second (in host-rate steps).
    constexpr double stageRampSeconds = 0.25;
}

BRNAudioPluginProcessor::BRNAudioPluginProcessor()
    // The tree has its type from the start, so the framework's first flush
    // gives every parameter's entry its value: a flush into an entry without
    // one would read its own write back and could undo a host's change.
    : valueTreeState (*this, nullptr, "kalu", createParameterLayout()),
      stereoOversamplers { { makeOversampler (2, 0), makeOversampler (2, 1), makeOversampler (2, 2),
                             makeOversampler (2, 3), makeOversampler (2, 4) } },
      monoOversamplers { { makeOversampler (1, 0), makeOversampler (1, 1), makeOversampler (1, 2),
                           makeOversampler (1, 3), makeOversampler (1, 4) } },
      dryWetMixer (largestLatency (stereoOversamplers)),
      parameters (valueTreeState),
      bypassHistory (2, juce::nextPowerOfTwo (largestLatency (stereoOversamplers) + 1))
{
    bypassHistory.clear();

    positionInfo.resetToDefault();

    setLatencySamples ((int) getOversamplerLatency());
    scopeDecimation = (int) ((double) scopeTimeSpan * getSampleRate() / scopePoints);

    for (auto& row : scopeBuffer)
        for (auto& point : row)
            point.store (0.0f, std::memory_order_relaxed);
}

BRNAudioPluginProcessor::~BRNAudioPluginProcessor() = default;

//==============================================================================
juce::AudioProcessorEditor* BRNAudioPluginProcessor::createEditor()
{
    return new BRNAudioPluginEditor (*this, valueTreeState);
}

//==============================================================================
float BRNAudioPluginProcessor::getOversamplerLatency() const
{
    return stereoOversamplers[(size_t) oversamplingIndex].getLatencyInSamples();
}

void BRNAudioPluginProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto ins = getTotalNumInputChannels();

    if (ins == 1)
        isMono.store (1, std::memory_order_relaxed);
    else if (ins == 2)
        isMono.store (0, std::memory_order_relaxed);

    preparedSampleRate = sampleRate;
    preparedBlockSize = juce::jmax (1, maximumExpectedSamplesPerBlock);

    const juce::dsp::ProcessSpec processSpec { sampleRate, (juce::uint32) preparedBlockSize,
                                        (juce::uint32) juce::jmin (getMainBusNumInputChannels(),
                                                                   getMainBusNumOutputChannels()) };

    scopeDecimation = (int) ((double) scopeTimeSpan * sampleRate / scopePoints);

    for (auto& os : monoOversamplers)
        os.initProcessing ((size_t) preparedBlockSize);

    for (auto& os : stereoOversamplers)
        os.initProcessing ((size_t) preparedBlockSize);

    // Until audio has played, every preparation is part of the first one (a
    // restored project at x2 to x16 re-prepares for its factor in the first
    // block, a host may prepare twice): the chain and the output fade in
    // from silence, whichever preparation comes last.
    const auto fadeIn = ! audioHasPlayed;

    const auto prepareFilter = [&processSpec, fadeIn, factor = 1 << oversamplingIndex] (StateVariableFilter& filter, int type, float cutoff)
    {
        filter.prepare (processSpec, factor);

        if (fadeIn)
        {
            filter.mix.setCurrentAndTargetValue (0.0f);
            filter.level.setCurrentAndTargetValue (0.0f);
        }

        filter.type = type;
        filter.setResonance (0.707f);
        filter.setCutoff (cutoff);
        filter.setRampSeconds (stageRampSeconds);
        filter.setMix (1.0f);
        filter.updateCoefficients();
        filter.level.setTargetValue (1.0f);
    };

    // The blocker runs on the oversampled signal like the two resonant
    // filters, so its corner is handed over the same way to stay at 5 Hz.
    // Nothing refreshes its coefficients per block, so a new factor's corner
    // is put in place here at once.
    const auto blockerCutoff = 5.0f * cutoffScale();
    prepareFilter (dcBlocker, StateVariableFilter::highPass, blockerCutoff);
    dcBlocker.cutoffRamp.setCurrentAndTargetValue (blockerCutoff);
    dcBlocker.cutoff = blockerCutoff;
    dcBlocker.updateCoefficients();
    prepareFilter (highPass, StateVariableFilter::highPass, 5.0f);

    distortion.prepare (sampleRate);
    distortion.setRampSeconds (stageRampSeconds);
    distortion.mix.setTargetValue (1.0f);
    distortion.level.setTargetValue (1.0f);

    waveReflector.prepare (sampleRate);
    waveReflector.setRampSeconds (stageRampSeconds);
    waveReflector.mix.setTargetValue (1.0f);
    waveReflector.level.setTargetValue (1.0f);

    crusher.prepare (sampleRate);
    crusher.setRampSeconds (stageRampSeconds);
    crusher.mix.setTargetValue (1.0f);
    crusher.level.setTargetValue (1.0f);

    prepareFilter (lowPass, StateVariableFilter::lowPass, 19999.0f);

    compressor.prepare (processSpec, 1 << oversamplingIndex);
    compressor.setThreshold (-15.0f);
    compressor.setRatio (2.0f);
    compressor.setAttack (10.0f);
    compressor.setRelease (100.0f);
    compressor.mix.setTargetValue (1.0f);
    compressor.enable.setTargetValue (1.0f);
    compressor.setRampSeconds (stageRampSeconds);

    stereoWidth.prepare (sampleRate);
    stereoWidth.setRampSeconds (stageRampSeconds);

    const auto latency = (int) getOversamplerLatency();
    setLatencySamples (latency);

    dryWetMixer.prepare (processSpec);
    dryWetMixer.setWetLatency ((float) latency);
    dryWetMixer.setMixingRule (juce::dsp::DryWetMixingRule::squareRoot3dB);
    bypassDry.setSize (2, preparedBlockSize);
    bypassHistory.clear();

    outputGain.prepare (sampleRate);
    outputGain.setRampSeconds (stageRampSeconds);

    if (fadeIn)
        outputGain.gain.setCurrentAndTargetValue (0.0f);

    startControlsAtParameterValues (fadeIn);

    envelopeFollower.prepare (processSpec);
    envelopeFollower.setAttackTime (10.0f);
    envelopeFollower.setReleaseTime (100.0f);
    envelopeFollower.setLevelCalculationType (juce::dsp::BallisticsFilterLevelCalculationType::peak);
    envelopeFollower.reset();

    for (auto& lfo : lfos)
        lfo.prepare ((float) (sampleRate / controlInterval), preparedBlockSize, squareWaveform);
}

void BRNAudioPluginProcessor::reset()
{
    for (auto& lfo : lfos)
        lfo.reset();

    for (auto& os : stereoOversamplers)
        os.reset();

    for (auto& os : monoOversamplers)
        os.reset();

    dcBlocker.reset();
    highPass.reset();
    distortion.reset();
    waveReflector.reset();
    crusher.reset();
    lowPass.reset();
    compressor.reset();
    stereoWidth.reset();
    dryWetMixer.reset();
    bypassHistory.clear();
    outputGain.reset();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BRNAudioPluginProcessor();
}
