#pragma once

#include "engine/PeakDetector.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

// Fixed feedback compressor after the low-pass: its detector listens to the
// positive half of its own previous output, which gives the chain its glue.
class ChainCompressor
{
public:
    ChainCompressor();

    // processSpec at the host rate; the compressor runs at oversamplingFactor times it.
    void prepare (const juce::dsp::ProcessSpec& processSpec, int oversamplingFactor = 1);
    void reset();
    void update();
    void setRampSeconds (double seconds);

    void setThreshold (float newThresholdDb);
    void setRatio (float newRatio);
    void setAttack (float newAttackMs);
    void setRelease (float newReleaseMs);

    void process (const juce::dsp::ProcessContextReplacing<float>& context);

    float threshold = 1.0f;
    float thresholdInverse = 1.0f;
    float ratioInverse = 1.0f;
    PeakDetector envelope;
    // Each channel's detector hears its own previous output, so the result
    // does not depend on where the host cuts the blocks.
    std::array<float, 2> lastWet {};
    double sampleRate = 0.0;
    double rampSeconds = 0.0;
    float thresholdDb = 0.0f;
    float ratio = 1.0f;
    float attackMs = 1.0f;
    float releaseMs = 100.0f;
    juce::SmoothedValue<float> mix { 0.0f };
    juce::SmoothedValue<float> enable { 0.0f };
};
