#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "engine/FiniteParameter.h"
#include "engine/LFO.h"
#include "engine/Parameters.h"
#include "engine/Spectra.h"
#include "engine/stages/ChainCompressor.h"
#include "engine/stages/Crusher.h"
#include "engine/stages/Distortion.h"
#include "engine/stages/OutputGain.h"
#include "engine/stages/StateVariableFilter.h"
#include "engine/stages/StereoWidth.h"
#include "engine/stages/WaveReflector.h"

#include <array>
#include <atomic>
#include <cstring>
#include <functional>

// The plug-in instance: parameters, the oversampled distortion chain, the
// LFOs, the display data and the saved state. Its operations are written by
// concern: PluginProcessor.cpp (construction, preparation, latency) and
// processor/ (Chain, Controls, Modulation, Metering, Bypass, State).
class BRNAudioPluginProcessor : public juce::AudioProcessor
{
public:
    static constexpr int numOversamplers = 5;
    static constexpr int numScopeRows = 8;
    static constexpr int scopePoints = 512;

    BRNAudioPluginProcessor();
    ~BRNAudioPluginProcessor() override;

    const juce::String getName() const override { return "Zorv"; }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    void reset() override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // The VST3 client lists the one program to the host; it is the built-in
    // preset a new instance starts with.
    const juce::String getProgramName (int index) override { return index == 0 ? "Default" : juce::String(); }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    static std::unique_ptr<FiniteParameter>
        makeParameter (const juce::String& id, const juce::String& name,
                       float minimum, float maximum, float step, float skew, float defaultValue);
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    float getOversamplerLatency() const;
    void processChain (const juce::dsp::ProcessContextReplacing<float>& context);
    void updateParameters();
    void controlTick();
    void resetLfo (int index);
    void applyPendingLfoResets();
    void updateMetering (const juce::dsp::AudioBlock<float>& block, bool stereoPath);

    // Host tempo and position, read once per block.
    juce::AudioPlayHead::CurrentPositionInfo positionInfo;
    std::function<float (float)> squareWaveform = [] (float x) { return x <= 0.5f ? 1.0f : -1.0f; };
    float bpm = 120.0f;
    int tickInBeat = 0;
    std::atomic<int> isMono { 0 };
    std::array<std::atomic<int>, ParameterIds::numLfos> lfoType {};
    std::atomic<int> latchOn { 0 };
    std::atomic<float> latchedDrive { 0.0f };
    std::atomic<float> latchedReflection { 0.0f };
    std::atomic<int> driveChanged { 0 };
    std::atomic<int> reflectionChanged { 0 };
    std::array<std::array<std::atomic<float>, scopePoints>, numScopeRows> scopeBuffer;
    float scopeTimeSpan = 0.1f;
    // Next scope column. Stored with release after the point it follows, so
    // a view that loads it with acquire finds every older point in place.
    std::atomic<int> scopeWriteIndex { 0 };
    int scopeDecimation = 0;
    int scopeSampleCounter = 0;
    juce::AudioProcessorValueTreeState valueTreeState;
    std::atomic<float> envelopeLevel { 0.0f };
    std::atomic<bool> envelopeFollowerOn { false };
    int oversamplingIndex = 0;
    std::array<juce::dsp::Oversampling<float>, numOversamplers> stereoOversamplers;
    std::array<juce::dsp::Oversampling<float>, numOversamplers> monoOversamplers;
    juce::dsp::DryWetMixer<float> dryWetMixer;
    float fxAmount = 0.0f;
    StateVariableFilter dcBlocker;
    StateVariableFilter highPass;
    Distortion distortion;
    WaveReflector waveReflector;
    Crusher crusher;
    StateVariableFilter lowPass;
    ChainCompressor compressor;
    StereoWidth stereoWidth;
    OutputGain outputGain;
    juce::dsp::BallisticsFilter<float> envelopeFollower;
    Spectra<float> spectra;
    std::array<LFO, ParameterIds::numLfos> lfos;
    std::array<float, ParameterIds::numLfos> lfoValue {};
    int currentPresetId = 1;
    // The name the preset box shows while currentPresetId is 0: a loaded or
    // saved file that no entry lists. Message thread only.
    juce::String currentPresetName;
    std::array<std::atomic<int>, ParameterIds::numLfos> lfoTick {};
    float controlInterval = 10.0f;
    juce::uint64 samplesUntilControlTick = 10;
    std::atomic<juce::uint32> pendingLfoResets { 0 };

private:
    // A parameter's plain value as the engine takes it. The parameters
    // themselves refuse a host's value that is not a number and clamp an
    // infinite one (FiniteParameter), so none arrives from a host; but the
    // tree hands its raw values out writable, and a non-finite value stored
    // there directly would stay in the chain's filter states and ramps for
    // good. For the price of a test of the bits per read it never gets past
    // here: the last valid value stands in for it, the default until there is one.
    class PlainValue
    {
    public:
        PlainValue() = default;
        explicit PlainValue (const std::atomic<float>* sourceIn)
            : source (sourceIn), lastValid (sourceIn->load (std::memory_order_relaxed)) {}

        // Inline: the control ticks read a dozen values every ten samples.
        float get() const
        {
            const auto value = source->load (std::memory_order_relaxed);

            // Tested on the bits, so that no compiler setting can optimise the test away.
            juce::uint32 bits;
            std::memcpy (&bits, &value, sizeof bits);

            if ((bits & 0x7f800000u) != 0x7f800000u)
                lastValid = value;

            return lastValid;
        }

    private:
        const std::atomic<float>* source = nullptr;
        mutable float lastValid = 0.0f; // audio thread only, like every read
    };

    // The plain values the engine reads, looked up once by ID.
    struct RawParameters
    {
        explicit RawParameters (juce::AudioProcessorValueTreeState&);

        struct Lfo
        {
            PlainValue amount;
            PlainValue rate;
            PlainValue sub;
            PlainValue on;
            PlainValue sync;
            PlainValue type;
        };

        PlainValue hpCutoff;
        PlainValue hpMix;
        PlainValue hpResonance;
        PlainValue drive;
        PlainValue driveOn;
        PlainValue crossfade;
        PlainValue driveMix;
        PlainValue zorv;
        PlainValue zorvOn;
        PlainValue zorvMix;
        PlainValue crush;
        PlainValue crushOn;
        PlainValue crushMix;
        PlainValue lpCutoff;
        PlainValue lpResonance;
        PlainValue lpOn;
        PlainValue lpMix;
        PlainValue fxAmount;
        PlainValue outputVolume;
        PlainValue stereoWidth;
        PlainValue oversampling;
        PlainValue envelopeFollower;
        std::array<Lfo, ParameterIds::numLfos> lfo;
    };

    static float read (const PlainValue& value) { return value.get(); }
    static bool isOn (const PlainValue& value) { return read (value) == 1.0f; }

    void followEnvelopeFollowerParameter();
    void recordBypassHistory (const juce::dsp::AudioBlock<float>& block);
    void readHostPosition();
    void alignSyncedLfos (int numSamples);
    void runControlTicks (int numSamples);
    void processWet (juce::dsp::AudioBlock<float> block, bool stereoPath);
    bool canRunFused (const juce::dsp::AudioBlock<float>& upsampled) const;
    void runFused (juce::dsp::AudioBlock<float>& upsampled);
    void startControlsAtParameterValues (bool firstPreparation);
    void updateFilter (StateVariableFilter& filter, float resonance, float cutoffHz, float mix);
    void updateLfoWaveformsAndIndicators();
    void updateLfoRates();
    float lfoBaseValue (int k) const;
    float cutoffScale() const { return (float) (1.0 / (double) (1 << oversamplingIndex)); }

    RawParameters parameters;
    double preparedSampleRate = 0.0;
    int preparedBlockSize = 0;
    float lastEnvelopeFollowerValue = 0.0f; // the parameter's default
    bool audioHasPlayed = false;
    bool hostIsPlaying = false;

    // The last input samples, for bypassed blocks, which must be delayed like
    // the dry path; sized once for the slowest oversampler.
    juce::AudioBuffer<float> bypassHistory;
    int bypassWriteIndex = 0;
    juce::AudioBuffer<float> bypassDry;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BRNAudioPluginProcessor)
};
