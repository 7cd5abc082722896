// The parameters on the engine's side: the layout the host sees, the plain values
// the audio thread reads, and how they reach the stages at a preparation and every block.

#include "engine/PluginProcessor.h"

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
std::unique_ptr<FiniteParameter>
    BRNAudioPluginProcessor::makeParameter (const juce::String& id, const juce::String& name,
                                            float minimum, float maximum, float step, float skew, float defaultValue)
{
    return std::make_unique<FiniteParameter> (
        juce::ParameterID { id },
        name,
        juce::NormalisableRange<float> (minimum, maximum, step, skew, false),
        defaultValue,
        juce::AudioProcessorParameterWithIDAttributes()
            .withLabel ({})
            .withAutomatable (true)
            .withMeta (false)
            .withCategory (juce::AudioProcessorParameter::genericParameter));
}

juce::AudioProcessorValueTreeState::ParameterLayout BRNAudioPluginProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& p : parameterTable())
        layout.add (makeParameter (p.id, p.name, p.minimum, p.maximum, p.step, p.skew, p.defaultValue));

    return layout;
}

//==============================================================================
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
