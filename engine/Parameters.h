#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// The 65 host parameters: their string IDs (shared by the engine, the editor,
// the saved state and the presets) and the table they are made from.
namespace ParameterIds
{
    inline constexpr const char* hpCutoff           = "hp_parameter";
    inline constexpr const char* hpMix              = "local_mix0";
    inline constexpr const char* hpResonance        = "hp_resonance_parameter";
    inline constexpr const char* drive              = "drive_parameter";
    inline constexpr const char* driveOn            = "drive_on_parameter";
    inline constexpr const char* crossfade          = "crossfade_parameter";
    inline constexpr const char* driveMix           = "local_mix1";
    inline constexpr const char* latch              = "latch_parameter";
    inline constexpr const char* zorv               = "zorv_parameter";
    inline constexpr const char* zorvOn             = "zorv_on_parameter";
    inline constexpr const char* zorvMix            = "local_mix2";
    inline constexpr const char* crush              = "bit_depth_parameter";
    inline constexpr const char* crushOn            = "crush_on_parameter";
    inline constexpr const char* crushMix           = "local_mix3";
    inline constexpr const char* lpCutoff           = "filter_cutoff_parameter";
    inline constexpr const char* lpResonance        = "filter_resonance_parameter";
    inline constexpr const char* lpOn               = "low_pass_on_parameter";
    inline constexpr const char* lpMix              = "local_mix4";
    inline constexpr const char* envelopeFollower   = "envelope_follower_parameter";
    inline constexpr const char* fxAmount           = "mix_parameter";
    inline constexpr const char* outputVolume       = "output_volume_parameter";
    inline constexpr const char* stereoWidth        = "stereo_width_parameter";
    inline constexpr const char* oversampling       = "oversampling_parameter";

    inline constexpr int numLfos = 6;

    // The seven parameters of LFO k differ only in the digit k.
    juce::String lfoAmount (int k);
    juce::String lfoRate (int k);
    juce::String lfoSub (int k);
    juce::String lfoSwitch (int k);
    juce::String lfoSync (int k);
    juce::String lfoType (int k);
    juce::String lfoReset (int k);
}

// One row of the parameter table.
struct ParameterDefinition
{
    juce::String id;
    juce::String name;
    float minimum, maximum, step, skew, defaultValue;
};

inline constexpr int numParameters = 65;

// All 65 parameters in host order.
const std::array<ParameterDefinition, numParameters>& parameterTable();
