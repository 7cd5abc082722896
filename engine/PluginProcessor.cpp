#include "engine/PluginProcessor.h"
#include "engine/LevelRequest.h"
#include "engine/PresetFile.h"
#include "ui/BRNAudioPluginEditor.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace
{
    using Oversampler = juce::dsp::Oversampling<float>;

    // Tested on the bits, so that no compiler setting can optimise the test away.
    void replaceNonFiniteByZero (float* samples, int numSamples)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            juce::uint32 bits;
            std::memcpy (&bits, samples + i, sizeof bits);

            if ((bits & 0x7f800000u) == 0x7f800000u)
                samples[i] = 0.0f;
        }
    }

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

    // Cycles per beat of the note values 1/2, 1/4, 1/8, 1/16 and 1/32.
    constexpr float syncMultipliers[] = { 0.5f, 1.0f, 2.0f, 4.0f, 8.0f };

    // The stage controls glide over a quarter of a second (in host-rate steps).
    constexpr double stageRampSeconds = 0.25;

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

//==============================================================================
float BRNAudioPluginProcessor::PlainValue::get() const
{
    const auto value = source->load (std::memory_order_relaxed);

    // Tested on the bits, so that no compiler setting can optimise the test away.
    juce::uint32 bits;
    std::memcpy (&bits, &value, sizeof bits);

    if ((bits & 0x7f800000u) != 0x7f800000u)
        lastValid = value;

    return lastValid;
}

float BRNAudioPluginProcessor::read (const PlainValue& value) { return value.get(); }
bool BRNAudioPluginProcessor::isOn (const PlainValue& value) { return read (value) == 1.0f; }

BRNAudioPluginProcessor::RawParameters::RawParameters (juce::AudioProcessorValueTreeState& tree)
{
    namespace id = ParameterIds;
    const auto get = [&tree] (const juce::String& paramId)
    {
        auto* value = tree.getRawParameterValue (paramId);
        jassert (value != nullptr);
        return PlainValue (value);
    };

    hpCutoff = get (id::hpCutoff);
    hpMix = get (id::hpMix);
    hpResonance = get (id::hpResonance);
    drive = get (id::drive);
    driveOn = get (id::driveOn);
    crossfade = get (id::crossfade);
    driveMix = get (id::driveMix);
    zorv = get (id::zorv);
    zorvOn = get (id::zorvOn);
    zorvMix = get (id::zorvMix);
    crush = get (id::crush);
    crushOn = get (id::crushOn);
    crushMix = get (id::crushMix);
    lpCutoff = get (id::lpCutoff);
    lpResonance = get (id::lpResonance);
    lpOn = get (id::lpOn);
    lpMix = get (id::lpMix);
    fxAmount = get (id::fxAmount);
    outputVolume = get (id::outputVolume);
    stereoWidth = get (id::stereoWidth);
    oversampling = get (id::oversampling);
    envelopeFollower = get (id::envelopeFollower);

    for (int k = 0; k < id::numLfos; ++k)
        lfo[(size_t) k] = { get (id::lfoAmount (k)), get (id::lfoRate (k)), get (id::lfoSub (k)),
                            get (id::lfoSwitch (k)), get (id::lfoSync (k)), get (id::lfoType (k)) };
}

//==============================================================================
BRNAudioPluginProcessor::BRNAudioPluginProcessor()
    : valueTreeState (*this, nullptr, "PARAMETERS", createParameterLayout()),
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

    valueTreeState.state = juce::ValueTree ("kalu");

    setLatencySamples ((int) getOversamplerLatency());
    scopeDecimation = (int) ((double) scopeTimeSpan * getSampleRate() / scopePoints);

    for (auto& row : scopeBuffer)
        for (auto& point : row)
            point.store (0.0f, std::memory_order_relaxed);
}

BRNAudioPluginProcessor::~BRNAudioPluginProcessor() = default;

//==============================================================================
std::unique_ptr<juce::AudioProcessorValueTreeState::Parameter>
    BRNAudioPluginProcessor::makeParameter (const juce::String& id, const juce::String& name,
                                            float minimum, float maximum, float step, float skew, float defaultValue)
{
    return std::make_unique<juce::AudioProcessorValueTreeState::Parameter> (
        juce::ParameterID { id },
        name,
        juce::NormalisableRange<float> (minimum, maximum, step, skew, false),
        defaultValue,
        juce::AudioProcessorValueTreeStateParameterAttributes()
            .withLabel ({})
            .withAutomatable (true)
            .withMeta (false)
            .withDiscrete (false)
            .withBoolean (false)
            .withCategory (juce::AudioProcessorParameter::genericParameter));
}

juce::AudioProcessorValueTreeState::ParameterLayout BRNAudioPluginProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& p : parameterTable())
        layout.add (makeParameter (p.id, p.name, p.minimum, p.maximum, p.step, p.skew, p.defaultValue));

    return layout;
}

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

void BRNAudioPluginProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto latency = (int) getOversamplerLatency();
    setLatencySamples (latency);

    const auto ins = getTotalNumInputChannels();
    const auto outs = getTotalNumOutputChannels();
    const auto numSamples = buffer.getNumSamples();
    const auto mainChannels = juce::jmin (ins == 2 ? 2 : 1, buffer.getNumChannels());

    if (preparedBlockSize == 0 || mainChannels == 0)
        return;

    for (int ch = 0; ch < mainChannels; ++ch)
        replaceNonFiniteByZero (buffer.getWritePointer (ch), numSamples);

    // The host keeps compensating the latency it was told, so bypassed audio
    // comes out just as late as processed audio, taken from the same history.
    const auto mask = bypassHistory.getNumSamples() - 1;

    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const auto length = juce::jmin (preparedBlockSize, numSamples - start);

        // The dry path keeps listening, so that nothing jumps when the bypass ends.
        for (int ch = 0; ch < mainChannels; ++ch)
            bypassDry.copyFrom (ch, 0, buffer, ch, start, length);

        juce::dsp::AudioBlock<float> dry (bypassDry.getArrayOfWritePointers(), (size_t) mainChannels, (size_t) length);
        dryWetMixer.pushDrySamples (dry);
        dryWetMixer.mixWetSamples (dry);

        for (int ch = 0; ch < mainChannels; ++ch)
        {
            auto* samples = buffer.getWritePointer (ch, start);
            auto* history = bypassHistory.getWritePointer (ch);

            for (int i = 0; i < length; ++i)
            {
                const auto write = (bypassWriteIndex + i) & mask;
                history[write] = samples[i];
                samples[i] = history[(write - latency) & mask];
            }
        }

        bypassWriteIndex = (bypassWriteIndex + length) & mask;
    }

    if (ins == 1 && outs >= 2 && buffer.getNumChannels() >= 2)
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
}

void BRNAudioPluginProcessor::recordBypassHistory (const juce::dsp::AudioBlock<float>& block)
{
    const auto mask = bypassHistory.getNumSamples() - 1;
    const auto numSamples = (int) block.getNumSamples();

    for (size_t ch = 0; ch < juce::jmin ((size_t) 2, block.getNumChannels()); ++ch)
    {
        const auto* samples = block.getChannelPointer (ch);
        auto* history = bypassHistory.getWritePointer ((int) ch);

        for (int i = 0; i < numSamples; ++i)
            history[(bypassWriteIndex + i) & mask] = samples[i];
    }

    bypassWriteIndex = (bypassWriteIndex + numSamples) & mask;
}

//==============================================================================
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
        replaceNonFiniteByZero (buffer.getWritePointer (ch), numSamples);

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

void BRNAudioPluginProcessor::followEnvelopeFollowerParameter()
{
    // Only a change counts, so the editor's own button keeps working between
    // changes; a restored project or a preset switches the follower by itself.
    const auto value = read (parameters.envelopeFollower);

    if (value != lastEnvelopeFollowerValue)
    {
        lastEnvelopeFollowerValue = value;
        envelopeFollowerOn.store ((int) value != 0, std::memory_order_relaxed);
    }
}

void BRNAudioPluginProcessor::readHostPosition()
{
    juce::Optional<juce::AudioPlayHead::PositionInfo> position;

    if (auto* head = getPlayHead())
        position = head->getPosition();

    positionInfo.resetToDefault();
    hostIsPlaying = position.hasValue() && position->getIsPlaying() && position->getPpqPosition().hasValue();

    if (position.hasValue())
    {
        // The same record, with the same fallbacks, as the framework's older
        // position call filled in.
        const auto signature = position->getTimeSignature().orFallback (juce::AudioPlayHead::TimeSignature {});
        positionInfo.bpm = position->getBpm().orFallback (120.0);
        positionInfo.timeSigNumerator = signature.numerator;
        positionInfo.timeSigDenominator = signature.denominator;
        positionInfo.timeInSamples = position->getTimeInSamples().orFallback (0);
        positionInfo.timeInSeconds = position->getTimeInSeconds().orFallback (0.0);
        positionInfo.editOriginTime = position->getEditOriginTime().orFallback (0.0);
        positionInfo.ppqPosition = position->getPpqPosition().orFallback (0.0);
        positionInfo.ppqPositionOfLastBarStart = position->getPpqPositionOfLastBarStart().orFallback (0.0);
        positionInfo.frameRate = position->getFrameRate().orFallback (juce::AudioPlayHead::FrameRate {});
        positionInfo.isPlaying = position->getIsPlaying();
        positionInfo.isRecording = position->getIsRecording();
        positionInfo.isLooping = position->getIsLooping();

        if (const auto loop = position->getLoopPoints())
        {
            positionInfo.ppqLoopStart = loop->ppqStart;
            positionInfo.ppqLoopEnd = loop->ppqEnd;
        }
    }

    bpm = (float) positionInfo.bpm;

    const auto num = positionInfo.timeSigNumerator;
    const auto den = positionInfo.timeSigDenominator;

    if (num == 0 || den == 0)
    {
        tickInBeat = 0;
        return;
    }

    const auto barLength = (double) ((num * 4) / den);

    if (barLength == 0.0)
    {
        tickInBeat = std::numeric_limits<int>::min(); // a bar shorter than a quarter note has no beat grid
        return;
    }

    const auto beats = std::fmod (positionInfo.ppqPosition, barLength) / barLength * num;
    tickInBeat = (int) (std::fmod (beats, 1.0) * 960.0);
}

void BRNAudioPluginProcessor::alignSyncedLfos (int numSamples)
{
    // While the host plays, a synced LFO sits where the song position puts it
    // in its own cycle, whatever the block size or the start position. The
    // first tick of the block falls samplesUntilControlTick samples in; every
    // later tick steps on by exactly ten samples' worth of cycle.
    const auto firstTick = (double) samplesUntilControlTick;

    if (! hostIsPlaying || firstTick > (double) numSamples || getSampleRate() <= 0.0)
        return;

    const auto quarterNotesPerSample = positionInfo.bpm / 60.0 / getSampleRate();
    const auto ppqAtFirstTick = positionInfo.ppqPosition + firstTick * quarterNotesPerSample;

    for (size_t k = 0; k < lfos.size(); ++k)
    {
        const auto& p = parameters.lfo[k];
        const auto division = (int) read (p.sub);

        if (! isOn (p.sync) || division < 0 || division > 4)
            continue;

        const auto cycles = ppqAtFirstTick * (double) syncMultipliers[division];
        const auto phase = (float) ((cycles - std::floor (cycles)) * juce::MathConstants<double>::twoPi);
        lfos[k].alignPhase (juce::jlimit (0.0f, std::nextafter (juce::MathConstants<float>::twoPi, 0.0f), phase),
                            (float) (positionInfo.bpm / 60.0) * syncMultipliers[division]);
    }
}

void BRNAudioPluginProcessor::runControlTicks (int numSamples)
{
    juce::uint64 done = 0;
    const auto n = (juce::uint64) juce::jmax (0, numSamples);

    while (done < n)
    {
        const auto take = juce::jmin (samplesUntilControlTick, n - done);
        done += take;
        samplesUntilControlTick -= take;

        if (samplesUntilControlTick == 0)
        {
            samplesUntilControlTick = (juce::uint64) controlInterval;
            controlTick();
        }
    }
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

//==============================================================================
void BRNAudioPluginProcessor::startControlsAtParameterValues (bool firstPreparation)
{
    // A preparation (the host's, or ours on a new factor) must not glide from
    // some fixed value to where the knobs stand: a crush amount starting at
    // 100 would crush the first quarter second. Only a preparation before any
    // audio has played fades the chain and the output in from silence.
    const auto now = [] (juce::SmoothedValue<float>& control, float value) { control.setCurrentAndTargetValue (value); };

    const auto startFilter = [this, firstPreparation, &now] (StateVariableFilter& filter, float resonance,
                                                             float cutoffHz, float mix)
    {
        now (filter.resonanceRamp, resonance);
        now (filter.cutoffRamp, (float) ((double) cutoffHz * (1.0 / (double) (1 << oversamplingIndex))));
        filter.resonance = filter.resonanceRamp.getTargetValue();
        filter.cutoff = filter.cutoffRamp.getTargetValue();

        if (firstPreparation)
            filter.mix.setTargetValue (mix);
        else
            now (filter.mix, mix);

        filter.updateCoefficients();
    };

    // The blocker's fixed corner counts from the start too, not the constructed one.
    dcBlocker.resonance = dcBlocker.resonanceRamp.getTargetValue();
    dcBlocker.cutoff = dcBlocker.cutoffRamp.getTargetValue();
    dcBlocker.updateCoefficients();

    startFilter (highPass, read (parameters.hpResonance), read (parameters.hpCutoff), read (parameters.hpMix));
    startFilter (lowPass, read (parameters.lpResonance), read (parameters.lpCutoff), read (parameters.lpMix));

    now (distortion.drive, read (parameters.drive));
    now (distortion.crossfade, read (parameters.crossfade));
    now (distortion.mix, read (parameters.driveMix));
    now (waveReflector.amount, read (parameters.zorv));
    now (waveReflector.mix, read (parameters.zorvMix));
    now (crusher.amount, read (parameters.crush));
    now (crusher.mix, read (parameters.crushMix));
    crusher.oversamplingIndex = oversamplingIndex;
    now (stereoWidth.width, read (parameters.stereoWidth));

    if (! firstPreparation)
        now (outputGain.gain, read (parameters.outputVolume));
}

void BRNAudioPluginProcessor::updateFilter (StateVariableFilter& filter, float resonance, float cutoffHz, float mix)
{
    if (filter.resonanceRamp.getTargetValue() != resonance)
        filter.setResonance (resonance);

    const auto cutoff = (double) cutoffHz * (1.0 / (double) (1 << oversamplingIndex));

    if ((double) filter.nextCutoff() != cutoff)
        filter.setCutoff ((float) cutoff);

    if (filter.mix.getTargetValue() != mix)
        filter.setMix (mix);
}

void BRNAudioPluginProcessor::updateParameters()
{
    const auto factor = juce::jlimit (0, numOversamplers - 1, (int) read (parameters.oversampling));

    if (factor != oversamplingIndex)
    {
        // A new factor re-prepares everything, with the controls where the
        // parameters stand; the rest of the update finds nothing to change.
        // The compressor's detector holds a level, not a rate: started again
        // from nothing, it would let the next milliseconds through
        // uncompressed, a jump in level.
        const auto detected = compressor.envelope.state;
        oversamplingIndex = factor;
        prepareToPlay (preparedSampleRate, preparedBlockSize);
        compressor.envelope.state = detected;
    }

    updateFilter (highPass, read (parameters.hpResonance), read (parameters.hpCutoff), read (parameters.hpMix));

    distortion.drive.setTargetValue (read (parameters.drive));
    distortion.crossfade.setTargetValue (read (parameters.crossfade));
    distortion.mix.setTargetValue (read (parameters.driveMix));

    waveReflector.amount.setTargetValue (read (parameters.zorv));
    waveReflector.mix.setTargetValue (read (parameters.zorvMix));

    crusher.amount.setTargetValue (read (parameters.crush));
    crusher.mix.setTargetValue (read (parameters.crushMix));
    crusher.oversamplingIndex = oversamplingIndex;

    updateFilter (lowPass, read (parameters.lpResonance), read (parameters.lpCutoff), read (parameters.lpMix));

    stereoWidth.width.setTargetValue (read (parameters.stereoWidth));
    outputGain.gain.setTargetValue (read (parameters.outputVolume));

    // The analyser is fed after the output volume already, so its display
    // level stays at 0 dB instead of following the volume a second time.

    const auto amount = read (parameters.fxAmount);

    if (fxAmount != amount)
        fxAmount = amount;

    updateLfoWaveformsAndIndicators();
    updateLfoRates();
}

//==============================================================================
void BRNAudioPluginProcessor::updateLfoWaveformsAndIndicators()
{
    for (size_t k = 0; k < lfos.size(); ++k)
    {
        const auto type = (int) read (parameters.lfo[k].type);
        lfoType[k].store (type, std::memory_order_relaxed);
        lfos[k].setWaveform (type);

        const auto value = lfoValue[k];

        if (type == LFO::sine || type == LFO::sawLike)
        {
            if (value > 0.5f)
                lfoTick[k].store (1, std::memory_order_relaxed);
            else if (value < -0.5f)
                lfoTick[k].store (0, std::memory_order_relaxed);
        }
        else if (type == LFO::square)
        {
            lfoTick[k].store (value == 1.0f ? 1 : 0, std::memory_order_relaxed);
        }
    }
}

void BRNAudioPluginProcessor::updateLfoRates()
{
    for (size_t k = 0; k < lfos.size(); ++k)
    {
        const auto& p = parameters.lfo[k];

        if (isOn (p.sync))
        {
            const auto division = (int) read (p.sub);

            if (division < 0 || division > 4)
                continue;

            lfos[k].setFrequency (bpm / 60.0f * syncMultipliers[division]);
        }
        else
        {
            lfos[k].setFrequency (read (p.rate));
        }
    }
}

float BRNAudioPluginProcessor::lfoBaseValue (int k) const
{
    switch (k)
    {
        case 0:  return read (parameters.hpCutoff) * cutoffScale();
        case 1:  return read (parameters.drive);
        case 2:  return read (parameters.zorv);
        case 3:  return read (parameters.crush);
        case 4:  return read (parameters.lpCutoff) * cutoffScale();
        default: return read (parameters.fxAmount);
    }
}

void BRNAudioPluginProcessor::controlTick()
{
    std::array<float, ParameterIds::numLfos> modulated {};

    for (size_t k = 0; k < lfos.size(); ++k)
        lfoValue[k] = lfos[k].step();

    for (size_t k = 0; k < lfos.size(); ++k)
    {
        const auto a = read (parameters.lfo[k].amount);
        modulated[k] = (a * lfoValue[k] + 1.0f) * lfoBaseValue ((int) k) * 0.5f;
    }

    for (size_t k = 0; k < lfos.size(); ++k)
    {
        const auto& p = parameters.lfo[k];

        if (! isOn (p.on) || read (p.amount) == 0.0f)
        {
            lfoTick[k].store (0, std::memory_order_relaxed);
            lfos[k].reset();
            continue;
        }

        const auto m = modulated[k];

        switch (k)
        {
            case 0:  highPass.setCutoff (m); break;
            case 1:  distortion.drive.setTargetValue (m); break;
            case 2:  waveReflector.amount.setTargetValue (m); break;
            case 3:  crusher.amount.setTargetValue (m); break;
            case 4:  lowPass.setCutoff (m); break;
            default: fxAmount = m; break;
        }
    }
}

void BRNAudioPluginProcessor::resetLfo (int index)
{
    if (index >= 0 && index < ParameterIds::numLfos)
        pendingLfoResets.fetch_or (1u << index, std::memory_order_release);
}

void BRNAudioPluginProcessor::applyPendingLfoResets()
{
    if (pendingLfoResets.load (std::memory_order_relaxed) == 0)
        return;

    const auto pending = pendingLfoResets.exchange (0, std::memory_order_acquire);

    for (size_t k = 0; k < lfos.size(); ++k)
        if ((pending & (1u << k)) != 0)
            lfos[k].reset();
}

//==============================================================================
void BRNAudioPluginProcessor::updateMetering (const juce::dsp::AudioBlock<float>& block, bool stereoPath)
{
    if (block.getNumChannels() == 0)
        return;

    const auto* x0 = block.getChannelPointer (0);
    const auto numOutputs = getTotalNumOutputChannels();
    // Below 5120 Hz the decimation rounds to 0: every sample is then a scope point.
    const auto decimation = juce::jmax (1, scopeDecimation);
    // Only this thread writes the position; the atomic is its hand-over.
    auto column = scopeWriteIndex.load (std::memory_order_relaxed);

    for (size_t s = 0; s < block.getNumSamples(); ++s)
    {
        if (scopeSampleCounter % decimation == 0)
        {
            const auto x = x0[s];

            for (int c = 0; c < numOutputs; ++c)
            {
                envelopeLevel.store (envelopeFollower.processSample (0, x), std::memory_order_relaxed);

                if (stereoPath && c < numScopeRows)
                    scopeBuffer[(size_t) c][(size_t) column].store (x, std::memory_order_relaxed);
            }

            if (! stereoPath)
            {
                scopeBuffer[0][(size_t) column].store (x, std::memory_order_relaxed);
                scopeBuffer[1][(size_t) column].store (x, std::memory_order_relaxed);
            }

            column = (column + 1) % scopePoints;
            scopeWriteIndex.store (column, std::memory_order_release);
            scopeSampleCounter = 0;
        }

        ++scopeSampleCounter;
    }
}

//==============================================================================
void BRNAudioPluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = valueTreeState.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void BRNAudioPluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr)
        return;

    // The framework's own reading of a state block, with the text checked
    // before its recursive parser sees it.
    if (sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != 0x21324356)
        return;

    const auto count = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (count <= 0)
        return;

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (data) + 8, juce::jmin (sizeInBytes - 8, count));

    if (! PresetFile::isSafeToParse (text))
        return;

    const auto xml = juce::parseXML (text);

    if (xml == nullptr || ! xml->hasTagName (valueTreeState.state.getType()))
        return;

    // The root may differ in letter case only; the tree keeps its own type so
    // that presets saved afterwards still carry the right root.
    juce::ValueTree restored (valueTreeState.state.getType());
    restored.copyPropertiesAndChildrenFrom (juce::ValueTree::fromXml (*xml), nullptr);

    PresetFile::removeValuesThatAreNotNumbers (restored);
    valueTreeState.replaceState (restored);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BRNAudioPluginProcessor();
}
