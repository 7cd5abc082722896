#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

// The editor's on switches hand a stage a new output level from the message
// thread; the stage takes it over at the start of its next block. A negative
// value means that no request is waiting.
inline void takeLevelRequest (std::atomic<float>& request, juce::SmoothedValue<float>& level)
{
    if (request.load (std::memory_order_relaxed) < 0.0f)
        return;

    const auto requested = request.exchange (-1.0f, std::memory_order_acquire);

    if (requested >= 0.0f)
        level.setTargetValue (requested);
}
