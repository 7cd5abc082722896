// The control rate: the host's tempo and position, the LFOs synced to it or free,
// and the ticks every ten samples that move the stages' targets.

#include "engine/PluginProcessor.h"

#include <cmath>
#include <limits>

namespace
{
    // Cycles per beat of the note values 1/2, 1/4, 1/8, 1/16 and 1/32.
    constexpr float syncMultipliers[] = { 0.5f, 1.0f, 2.0f, 4.0f, 8.0f };
}

// Fills positionInfo from the play head, falling back to 120 bpm, then sets bpm and tickInBeat,
// the place within the beat in 960ths.
void BRNAudioPluginProcessor::readHostPosition()
{
    juce::Optional<juce::AudioPlayHead::PositionInfo> position;

    if (auto* head = getPlayHead())
        position = head->getPosition();

    positionInfo.resetToDefault();
    // Playing counts only when a song position in quarter notes comes with it, since the synced
    // LFOs are placed by that position.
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

    // Whole quarter notes per bar by integer division: 4/4 gives 4, and 6/8 and 7/8 both give 3.
    const auto barLength = (double) ((num * 4) / den);

    if (barLength == 0.0)
    {
        tickInBeat = std::numeric_limits<int>::min(); // a bar shorter than a quarter note has no beat grid
        return;
    }

    // In 4/4 at ppq 5.25 the bar holds 1.25 quarter notes, which is 1.25 beats, so tickInBeat is
    // 0.25 * 960 = 240.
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

    // Without a tick inside this block or a known rate there is nothing to place.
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

        // Only the fraction of the cycles counts: at ppq 3.25 and 1/4 it is 0.25, a phase of pi /
        // 2.
        const auto cycles = ppqAtFirstTick * (double) syncMultipliers[division];
        const auto phase = (float) ((cycles - std::floor (cycles)) * juce::MathConstants<double>::twoPi);
        // The clamp keeps a phase rounded up to 2 pi inside the cycle; 120 bpm at 1/16 gives 2 * 4
        // = 8 Hz.
        lfos[k].alignPhase (juce::jlimit (0.0f, std::nextafter (juce::MathConstants<float>::twoPi, 0.0f), phase),
                            (float) (positionInfo.bpm / 60.0) * syncMultipliers[division]);
    }
}

// Carries the count to the next tick across blocks: with 3 samples left and an interval of 10, a
// block of 25 ticks after 3, 13 and 23 samples and leaves 8.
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
void BRNAudioPluginProcessor::updateLfoWaveformsAndIndicators()
{
    for (size_t k = 0; k < lfos.size(); ++k)
    {
        const auto type = (int) read (parameters.lfo[k].type);
        lfoType[k].store (type, std::memory_order_relaxed);
        lfos[k].setWaveform (type);

        const auto value = lfoValue[k];

        // Sine and saw-like use hysteresis, on above 0.5 and off below -0.5, so the indicator
        // holds in between and cannot flicker around zero.
        if (type == LFO::sine || type == LFO::sawLike)
        {
            if (value > 0.5f)
                lfoTick[k].store (1, std::memory_order_relaxed);
            else if (value < -0.5f)
                lfoTick[k].store (0, std::memory_order_relaxed);
        }
        else if (type == LFO::square)
        {
            // A square lights only while it sits exactly at 1.
            lfoTick[k].store (value == 1.0f ? 1 : 0, std::memory_order_relaxed);
        }
    }
}

// Synced rates use bpm from readHostPosition: 90 bpm at 1/4 gives 1.5 Hz; a division outside 0 to
// 4 keeps the old frequency.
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

// Each LFO's knob, in the order of controlTick's switch; the cutoffs are scaled by cutoffScale().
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
        // The knob value is the top of the swing and the centre is half of it: at amount 1, values
        // 1, 0 and -1 give the full base, half and 0; at amount 0.5 the range is 0.25 to 0.75 of
        // it.
        modulated[k] = (a * lfoValue[k] + 1.0f) * lfoBaseValue ((int) k) * 0.5f;
    }

    for (size_t k = 0; k < lfos.size(); ++k)
    {
        const auto& p = parameters.lfo[k];

        // An LFO that is off or at zero amount is reset with its indicator cleared, and its target
        // is left as other code set it.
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

// Any thread may ask for a reset by setting the LFO's bit; an index out of range is ignored.
void BRNAudioPluginProcessor::resetLfo (int index)
{
    if (index >= 0 && index < ParameterIds::numLfos)
        pendingLfoResets.fetch_or (1u << index, std::memory_order_release);
}

void BRNAudioPluginProcessor::applyPendingLfoResets()
{
    if (pendingLfoResets.load (std::memory_order_relaxed) == 0)
        return;

    // One exchange takes and clears all bits, so a request arriving after it stays set for the
    // next call.
    const auto pending = pendingLfoResets.exchange (0, std::memory_order_acquire);

    for (size_t k = 0; k < lfos.size(); ++k)
        if ((pending & (1u << k)) != 0)
            lfos[k].reset();
}
