#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// What the ramped stages share: the rate and the glide time their ramps run
// at, and the preparation and the ramp-time change that both start the
// ramps over. A stage says in its own reset() which ramps it has (and what
// else it clears); nothing here is virtual, so the calls inline away.
template <typename Stage>
class StageRamps
{
public:
    void prepare (double newSampleRate)
    {
        sampleRate = newSampleRate;
        stage().reset();
    }

    void setRampSeconds (double seconds)
    {
        if (seconds == rampSeconds)
            return;

        rampSeconds = seconds;
        stage().reset();
    }

    double sampleRate = 0.0;
    double rampSeconds = 0.0;

protected:
    explicit StageRamps (double initialRampSeconds = 0.0) : rampSeconds (initialRampSeconds) {}

    // Before the first preparation there is no rate to ramp at: the ramps
    // keep their construction until then.
    template <typename... Ramps>
    void resetRamps (Ramps&... ramps)
    {
        if (sampleRate > 0.0)
            (ramps.reset (sampleRate, rampSeconds), ...);
    }

private:
    Stage& stage() { return static_cast<Stage&> (*this); }
};
