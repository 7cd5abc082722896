#include "TransportPlayHead.h"

#include <cmath>

namespace zorvhost
{
    TransportPlayHead::TransportPlayHead (const PlayHeadSettings& settingsIn, double sampleRateIn)
        : settings (settingsIn), sampleRate (sampleRateIn)
    {
    }

    double TransportPlayHead::quarterNotesPlayed() const
    {
        return (double) samplesPlayed / sampleRate * settings.bpm / 60.0;
    }

    juce::Optional<juce::AudioPlayHead::PositionInfo> TransportPlayHead::getPosition() const
    {
        const auto ppq = settings.startPpq + quarterNotesPlayed();

        PositionInfo info;
        info.setBpm (settings.bpm);
        info.setTimeSignature (TimeSignature { settings.numerator, settings.denominator });
        info.setPpqPosition (ppq);
        info.setTimeInSamples (samplesPlayed);
        info.setTimeInSeconds ((double) samplesPlayed / sampleRate);
        info.setIsPlaying (settings.playing);

        // A bar of a degenerate signature (0 beats, or no denominator) has no
        // start; leave that field out rather than divide by zero.
        if (settings.numerator > 0 && settings.denominator > 0)
        {
            const auto barLength = 4.0 * settings.numerator / settings.denominator;
            const auto bars = std::floor (ppq / barLength);
            info.setBarCount ((juce::int64) bars);
            info.setPpqPositionOfLastBarStart (bars * barLength);
        }

        return info;
    }

    void TransportPlayHead::advance (int numSamples)
    {
        // A stopped transport stays where it is, as in any sequencer.
        if (settings.playing)
            samplesPlayed += numSamples;
    }
}
