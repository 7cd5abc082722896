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

// The editor's switch hands over 0 as it turns a stage off, and while the
// stage is off nothing takes the request. Found still waiting once the
// switch is on again (by automation, a preset, the host), it is older than
// that change and must not silence the stage. A request of 1 arriving at
// the same moment is left for the stage to take.
inline void dropStaleSilenceRequest (std::atomic<float>& request)
{
    if (request.load (std::memory_order_relaxed) != 0.0f)
        return;

    auto expected = 0.0f;
    request.compare_exchange_strong (expected, -1.0f, std::memory_order_acq_rel, std::memory_order_relaxed);
}

// The output level of a stage with an on switch, and the request through
// which the editor's switch hands it a new one.
struct SwitchedLevel
{
    // Message thread.
    void requestLevel (float newLevel) { levelRequest.store (newLevel, std::memory_order_release); }

    // Audio thread, at the start of the stage's block.
    void takeRequestedLevel() { takeLevelRequest (levelRequest, level); }

    juce::SmoothedValue<float> level { 0.0f };
    std::atomic<float> levelRequest { -1.0f };
};
