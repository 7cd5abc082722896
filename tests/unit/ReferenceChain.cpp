/*
 * Runs the processor's oversampled effect chain as plain per-sample formulas, stage by stage over
 * a whole block. The constructor copies the processor's filter states, ramps, crusher memory and
 * compressor memory, and derives the compressor coefficients at the oversampled rate. takeTargets
 * passes over each block's new ramp targets and stage switches. process then upsamples, runs the
 * DC blocker, high-pass, drive, wave reflection, crush, low-pass, compressor and width in that
 * order, and downsamples in place. A ramp advances only when its stage processes a sample, so a
 * stage that is switched off keeps its ramps where they stand.
 */
#include "ReferenceChain.h"

#include <cmath>

namespace
{
    using Oversampler = juce::dsp::Oversampling<float>;
}

ReferenceChain::ReferenceChain (BRNAudioPluginProcessor& p)
    : oversampler ((size_t) (p.isMono.load() != 0 ? 1 : 2), (size_t) p.oversamplingIndex,
                   Oversampler::filterHalfBandPolyphaseIIR, true, false)
{
    numChannels = p.isMono.load() != 0 ? 1 : 2;
    factorIndex = p.oversamplingIndex;
    oversampler.initProcessing ((size_t) p.getBlockSize());
    oversampler.reset();

    // The copied ramps keep their current values, targets and remaining steps, so the first block
    // carries on from where the processor's stages are.
    blocker.copy (p.dcBlocker);
    highPass.copy (p.highPass);
    lowPass.copy (p.lowPass);
    drive = p.distortion.drive;
    crossfade = p.distortion.crossfade;
    driveMix = p.distortion.mix;
    zorv = p.waveReflector.amount;
    zorvMix = p.waveReflector.mix;
    crush = p.crusher.amount;
    crushMix = p.crusher.mix;
    crushAccumulator = p.crusher.accumulator;
    crushHeld = p.crusher.held;
    width = p.stereoWidth.width;
    lastWet = p.compressor.lastWet;
    detector = p.compressor.envelope.state;

    // The compressor's detector runs at the oversampled rate.
    const auto rate = p.compressor.sampleRate * (double) (1 << factorIndex);
    // Converts decibels to linear gain: -20 dB gives 10^-1 = 0.1.
    threshold = std::pow (10.0f, p.compressor.thresholdDb * 0.05f);
    ratio = p.compressor.ratio;
    // The one-pole coefficient depends on time and rate: at 48 kHz with no oversampling and 10 ms,
    // exp(-2π·1000/48000/10) ≈ 0.987. Shorter times give smaller coefficients and a faster
    // detector.
    attack = (float) std::exp (-2.0 * juce::MathConstants<double>::pi * 1000.0 / rate / p.compressor.attackMs);
    release = (float) std::exp (-2.0 * juce::MathConstants<double>::pi * 1000.0 / rate / p.compressor.releaseMs);
}

void ReferenceChain::Filter::copy (const StateVariableFilter& f)
{
    cutoffRamp = f.cutoffRamp;
    resonanceRamp = f.resonanceRamp;
    mix = f.mix;
    level = f.level;
    type = f.type;
    cutoff = f.cutoff;
    resonance = f.resonance;
    floorHz = f.cutoffFloor;
    sampleRate = f.sampleRate;
    // When the processor's state has only one channel, the second channel's memory starts at zero.
    s1 = { f.s1[0], f.s1.size() > 1 ? f.s1[1] : 0.0 };
    s2 = { f.s2[0], f.s2.size() > 1 ? f.s2[1] : 0.0 };
    coefficients();
}

void ReferenceChain::Filter::coefficients()
{
    // The corner stays between the floor and just below half the rate.
    const auto corner = std::max (std::min ((double) cutoff, 0.4999 * sampleRate), (double) floorHz);
    g = (float) std::tan (corner * juce::MathConstants<double>::pi / sampleRate);
    R2 = (float) (1.0 / (double) resonance);
    // h normalises the high-pass solve of the trapezoidal state variable filter as 1 / (1 + R2·g +
    // g²).
    h = (float) (1.0 / ((double) R2 * g + 1.0 + (double) g * g));

    // Both coefficient sets are always computed; the choice made here holds until the next call,
    // so step never switches form mid-block.
    precise = corner > StateVariableFilter::preciseAboveShareOfRate * sampleRate;
    gPrecise = std::tan (corner * juce::MathConstants<double>::pi / sampleRate);
    R2Precise = 1.0 / (double) resonance;
    hPrecise = 1.0 / (R2Precise * gPrecise + 1.0 + gPrecise * gPrecise);
}

float ReferenceChain::Filter::step (int c, float x)
{
    // The ramps only refresh the stored cutoff and resonance. g and h change at the next
    // coefficients() call, which takeTargets makes once per block.
    cutoff = cutoffRamp.getNextValue();
    resonance = resonanceRamp.getNextValue();
    // The mix ramp advances twice per call: the first value scales the dry path and the second
    // scales the filter's input.
    const auto m1 = mix.getNextValue();
    const auto dry = (1.0f - m1) * x;
    const auto m2 = mix.getNextValue();
    const auto u = x * m2;
    auto& z1 = s1[(size_t) c];
    auto& z2 = s2[(size_t) c];
    float y;

    if (precise)
    {
        const auto hp = ((double) u - (gPrecise + R2Precise) * z1 - z2) * hPrecise;
        const auto bp = gPrecise * hp + z1;
        z1 = gPrecise * hp + bp;
        const auto lp = gPrecise * bp + z2;
        z2 = gPrecise * bp + lp;
        // Type 0 selects high-pass, 1 band-pass, and anything else low-pass.
        y = (float) (type == 0 ? hp : (type == 1 ? bp : lp));
    }
    else
    {
        const auto hp = (u - (g + R2) * (float) z1 - (float) z2) * h;
        const auto bp = g * hp + (float) z1;
        z1 = g * hp + bp;
        const auto lp = g * bp + (float) z2;
        z2 = g * bp + lp;
        y = type == 0 ? hp : (type == 1 ? bp : lp);
    }

    // Level scales only the dry share; the filtered part is always added at full gain.
    return level.getNextValue() * dry + y;
}

void ReferenceChain::takeTargets (BRNAudioPluginProcessor& p, Caller caller)
{
    // A switch counts as on only when its raw value is exactly 1.
    const auto on = [&p] (const char* id) { return p.valueTreeState.getRawParameterValue (id)->load() == 1.0f; };
    driveOn = on (ParameterIds::driveOn);
    zorvOn = on (ParameterIds::zorvOn);
    crushOn = on (ParameterIds::crushOn);
    lowPassOn = on (ParameterIds::lpOn);

    const auto take = [] (juce::SmoothedValue<float>& mine, const juce::SmoothedValue<float>& theirs)
    {
        // Only the target changes, so each ramp glides from its current value toward the
        // processor's target.
        mine.setTargetValue (theirs.getTargetValue());
    };

    for (auto [mine, theirs] : { std::pair<Filter*, StateVariableFilter*> { &blocker, &p.dcBlocker },
                                 { &highPass, &p.highPass }, { &lowPass, &p.lowPass } })
    {
        // The parameter update steps the cutoff ramp once before it hands
        // over the new target.
        if (caller == Caller::processBlock && mine != &blocker)
            mine->cutoffRamp.getNextValue();

        take (mine->cutoffRamp, theirs->cutoffRamp);
        take (mine->resonanceRamp, theirs->resonanceRamp);
        take (mine->mix, theirs->mix);
        // The low-pass dry level heads to 0 while its switch is off; the other two filters always
        // head to 1.
        mine->level.setTargetValue (mine != &lowPass || lowPassOn ? 1.0f : 0.0f);
        // The coefficients are recomputed from the cutoff left by the previous block's steps, so
        // they trail the ramp by one block.
        mine->coefficients();
    }

    take (drive, p.distortion.drive);
    take (crossfade, p.distortion.crossfade);
    take (driveMix, p.distortion.mix);
    take (zorv, p.waveReflector.amount);
    take (zorvMix, p.waveReflector.mix);
    take (crush, p.crusher.amount);
    take (crushMix, p.crusher.mix);
    take (width, p.stereoWidth.width);
}

void ReferenceChain::filterBlock (Filter& f, float* const* channels, int n, int numSamples)
{
    // Samples are the outer loop and channels the inner. Each step call advances the ramps, so in
    // stereo the right channel sees them one step past the left.
    for (int i = 0; i < numSamples; ++i)
        for (int c = 0; c < n; ++c)
            channels[c][i] = f.step (c, channels[c][i]);
}

void ReferenceChain::process (juce::AudioBuffer<float>& buffer)
{
    juce::ScopedNoDenormals noDenormals;
    juce::dsp::AudioBlock<float> hostBlock (buffer.getArrayOfWritePointers(), (size_t) numChannels,
                                            (size_t) buffer.getNumSamples());
    auto block = oversampler.processSamplesUp (hostBlock);
    const auto numSamples = (int) block.getNumSamples();
    // The second pointer is null in mono; every stage loops only over the n channels.
    float* ch[2] = { block.getChannelPointer (0), numChannels > 1 ? block.getChannelPointer (1) : nullptr };
    const auto n = numChannels;

    filterBlock (blocker, ch, n, numSamples);
    filterBlock (highPass, ch, n, numSamples);

    // Drive: a blend of tanh and hard clipping. A stage switched off is
    // passed by; one switched on plays at level 1 from its first block.
    for (int i = 0; driveOn && i < numSamples; ++i)
        for (int c = 0; c < n; ++c)
        {
            const auto x = ch[c][i];
            // Drive and crossfade each advance twice per channel sample. Drive 60 gives a gain of
            // 1 + 29.4 = 30.4. The hard-clip path is weighted by the first crossfade value, and
            // the tanh path by one minus the second.
            const auto hard = juce::jlimit (-1.0f, 1.0f, (1.0f + drive.getNextValue() * 49.0f / 100.0f) * x);
            const auto c1 = crossfade.getNextValue();
            const auto soft = std::tanh ((double) ((1.0f + drive.getNextValue() * 49.0f / 100.0f) * x));
            const auto c2 = crossfade.getNextValue();
            const auto y = (float) ((1.0 - (double) c2) * soft + (double) c1 * (double) hard);
            const auto m = driveMix.getNextValue();
            ch[c][i] = m * y + (1.0f - m) * x;
        }

    // Wave reflection: a triangle wave of the scaled input.
    for (int i = 0; zorvOn && i < numSamples; ++i)
        for (int c = 0; c < n; ++c)
        {
            const auto x = ch[c][i];
            const auto v = (1.0f + zorv.getNextValue() * 9.0f / 100.0f) * x * 0.25f + 0.25f;
            // |v - nearbyint(v)| stays in [0, 0.5], so y stays in [-1, 1]. With zorv 0, inputs 0,
            // 1 and -1 give v of 0.25, 0.5 and 0, and outputs of 0, 1 and -1.
            const auto y = (std::abs (v - std::nearbyint (v)) - 0.25f) * 4.0f;
            const auto m = zorvMix.getNextValue();
            ch[c][i] = m * y + (1.0f - m) * x;
        }

    // Crush: sample and hold, clocked by an accumulator, then quantised.
    static constexpr float t[] = { 0.1f, 0.05f, 0.025f, 0.015f, 0.015f };
    static constexpr float k[] = { 0.085f, 0.035f, 0.0100000007f, 0.0095f, 0.011499999f };

    for (int i = 0; crushOn && i < numSamples; ++i)
    {
        const auto a = crush.getNextValue();
        const auto m = crushMix.getNextValue();
        // The accumulator carries across blocks, and a crush of 0 adds 1 so that every sample is
        // taken. The tables are indexed by factor index, which must therefore be 0 to 4. At index
        // 0 and crush 20, the step is 2^0.083 - 1 ≈ 0.059, about one new hold every 17 samples.
        crushAccumulator += a == 0.0f ? 1.0f : (float) (std::pow (2.0, (double) (t[factorIndex] - a * k[factorIndex] / 100.0f)) - 1.0);

        if (crushAccumulator >= 1.0f)
        {
            crushAccumulator -= 1.0f;
            // Crush 100 gives 4 bits and 0 gives 32. At crush 20, 26.4 bits truncate to a scale of
            // 2^25.
            const auto bits = 4.0f - (a - 100.0f) * 28.0f / 100.0f;
            const auto scale = std::pow (2.0f, (float) (int) (bits - 1.0f));

            for (int c = 0; c < n; ++c)
            {
                // The scaled value is clamped to the 32-bit integer range, then truncated toward
                // zero.
                const auto scaled = std::max (-2147483648.0f, std::min (2147483520.0f, ch[c][i] * scale));
                // The held value already includes the wet mix, so the output step below adds only
                // the dry share.
                crushHeld[(size_t) c] = std::trunc (scaled) / scale * m;
            }
        }

        for (int c = 0; c < n; ++c)
            ch[c][i] = crushHeld[(size_t) c] + (1.0f - m) * ch[c][i];
    }

    if (lowPassOn)
        filterBlock (lowPass, ch, n, numSamples);

    // Compressor: the detector hears the positive half of its own previous output.
    for (int c = 0; c < n; ++c)
        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = ch[c][i];
            // Negative outputs from the previous sample feed the detector as 0.
            const auto d = lastWet[(size_t) c] > 0.0f ? lastWet[(size_t) c] : 0.0f;
            auto& env = detector[(size_t) c];
            // The attack coefficient applies while the detector is rising and the release
            // coefficient while it is falling.
            env = d + (d > env ? attack : release) * (env - d);
            // Below the threshold the gain is 1. With ratio 4 and the envelope at twice the
            // threshold, the gain is 2^-0.75 ≈ 0.59.
            const auto gain = env < threshold ? 1.0 : std::pow ((double) env / (double) threshold, 1.0 / (double) ratio - 1.0);
            const auto wet = (float) (gain * (double) x);
            lastWet[(size_t) c] = wet;
            ch[c][i] = wet;
        }

    // In mono the width ramp does not advance.
    if (n == 2)
        for (int i = 0; i < numSamples; ++i)
        {
            const auto w = width.getNextValue();
            const auto mid = (ch[0][i] + ch[1][i]) * 0.5f;
            // Width 1 returns the left and right channels unchanged, while width 0 gives both
            // channels the mid.
            const auto side = (ch[1][i] - ch[0][i]) * (w * 0.5f);
            ch[0][i] = mid - side;
            ch[1][i] = mid + side;
        }

    // Downsampling writes the result back into the buffer's channels.
    oversampler.processSamplesDown (hostBlock);
}
