#pragma once

#include "CommandLine.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace zorvhost
{
    struct Audio
    {
        juce::AudioBuffer<float> samples;
        double sampleRate = 0.0;
    };

    // The same signal on every channel.
    Audio generateSignal (const GeneratedSignal&, double sampleRate, int numChannels);

    // A WAV file with numChannels channels: a mono file feeds every channel,
    // a wider file gives its first channels.
    Audio readWav (const juce::File&, int numChannels);

    // 32-bit float, so that what the plug-in produced is kept bit for bit.
    void writeWav (const juce::File&, const Audio&);
}
