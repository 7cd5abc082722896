#include "ui/displays/TimeView.h"

#include "engine/PluginProcessor.h"
#include "ui/displays/EnvelopeBrightness.h"

#include <cmath>

TimeView::TimeView (BRNAudioPluginProcessor& p, juce::AudioProcessorValueTreeState&)
    : juce::Slider (juce::Slider::LinearBar, juce::Slider::NoTextBox),
      processor (p)
{
    // A sub-path start and 511 line points, three floats each.
    waveform.preallocateSpace (3 * BRNAudioPluginProcessor::scopePoints + 8);
    addListener (this);
    startTimer (33);
}

TimeView::~TimeView()
{
    removeListener (this);
}

void TimeView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
    drawWaveforms (g, processor, (float) getWidth(), (float) getHeight());
}

void TimeView::timerCallback()
{
    repaint();
}

void TimeView::drawWaveforms (juce::Graphics& g, BRNAudioPluginProcessor& source, float w, float h)
{
    constexpr auto points = BRNAudioPluginProcessor::scopePoints;
    constexpr auto firstSampleLimit = 1000.0f;
    const auto xStep = w * 0.001953125f;
    const auto centre = h * 0.5f;

    // s = 1 at the top edge, -1 at the bottom, 0 in the middle.
    const auto yFor = [h, centre] (float s) { return (float) ((1.0 - (s * 0.5 + 1.0)) * h + centre); };
    const auto sampleAt = [] (const std::atomic<float>& value)
    {
        const auto s = value.load (std::memory_order_relaxed);
        return std::isnan (s) ? 0.0f : s;
    };

    // Time runs from left to right: the trace starts at the oldest point, the
    // one the engine overwrites next, and ends at the newest, so the seam
    // between two passes of the engine never shows inside the trace.
    const auto oldest = ((source.scopeWriteIndex.load (std::memory_order_acquire) % points) + points) % points;
    const auto at = [oldest] (int i) { return (size_t) ((oldest + i) % points); };

    for (size_t row = 0; row < 2; ++row)
    {
        const auto& samples = source.scopeBuffer[row];

        // Only the first point may lie outside the view: its segment then runs
        // in from the edge. Held within +-1000 (far beyond any view) so that an
        // infinite or huge sample never hands the rasteriser coordinates it
        // cannot convert to pixels.
        waveform.clear();
        waveform.startNewSubPath (0.0f, yFor (juce::jlimit (-firstSampleLimit, firstSampleLimit,
                                                            sampleAt (samples[at (0)]))));

        for (int i = 1; i < points; ++i)
        {
            const auto s = juce::jlimit (-1.0f, 1.0f, sampleAt (samples[at (i)]));
            waveform.lineTo ((float) i * xStep, yFor (s));
        }

        g.setColour (withEnvelopeBrightness (juce::Colours::royalblue,
                                             source.envelopeLevel.load (std::memory_order_relaxed)));
        g.strokePath (waveform, juce::PathStrokeType (1.0f));
    }
}
