#pragma once

#include "engine/stages/Simd.h"
#include "engine/stages/StageRamps.h"

#include <juce_dsp/juce_dsp.h>

// Mid/side spread at the end of the chain: 0 folds to mono, 1 leaves the
// image alone, 2 doubles the side signal.
class StereoWidth : public StageRamps<StereoWidth>
{
public:
    void reset() { resetRamps (width); }
    void process (const juce::dsp::ProcessContextReplacing<float>& context);

    // Steps one stereo sample frame at a time (the chain's fused pass uses it).
    struct Runner;

    juce::SmoothedValue<float> width { 0.0f };
};

// The spread for one stereo sample frame at a time, lanes 0 and 1, with the
// ramp in a local for the block and drawn once per frame as in process().
struct StereoWidth::Runner
{
    explicit Runner (StereoWidth& w) : stage (w), ramp (w.width) {}
    ~Runner() { stage.width = ramp; }

    Runner (const Runner&) = delete;
    Runner& operator= (const Runner&) = delete;

    simd::F4 step (simd::F4 x)
    {
        const auto w = ramp.getNextValue();
        const auto left = simd::lane0 (x), right = simd::lane1 (x);
        const auto mid = (left + right) * 0.5f;
        const auto side = (right - left) * (w * 0.5f);
        return simd::set (mid - side, mid + side);
    }

    StereoWidth& stage;
    juce::SmoothedValue<float> ramp;
};
