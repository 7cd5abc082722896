#pragma once

#include "CommandLine.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace zorvhost
{
    // A transport that starts at a given position and, while playing, moves on
    // by exactly the samples that have been rendered, so a tempo-synced plug-in
    // sees the same positions it would see in a sequencer.
    class TransportPlayHead : public juce::AudioPlayHead
    {
    public:
        TransportPlayHead (const PlayHeadSettings&, double sampleRate);

        juce::Optional<PositionInfo> getPosition() const override;

        void advance (int numSamples);

    private:
        double quarterNotesPlayed() const;

        PlayHeadSettings settings;
        double sampleRate;
        juce::int64 samplesPlayed = 0;
    };
}
