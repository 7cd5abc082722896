#pragma once

// Shared by the processed and the bypassed path: input samples that are not
// numbers or infinite are silenced before anything keeps them in a state.

#include <juce_core/juce_core.h>

#include <cstring>

namespace processor
{
    // Tested on the bits, so that no compiler setting can optimise the test away.
    inline void replaceNonFiniteByZero (float* samples, int numSamples)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            juce::uint32 bits;
            std::memcpy (&bits, samples + i, sizeof bits);

            if ((bits & 0x7f800000u) == 0x7f800000u)
                samples[i] = 0.0f;
        }
    }
}
