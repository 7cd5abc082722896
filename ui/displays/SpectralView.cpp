#include "ui/displays/SpectralView.h"

#include "engine/PluginProcessor.h"
#include "ui/displays/EnvelopeBrightness.h"

SpectralView::SpectralView (BRNAudioPluginProcessor& p, juce::AudioProcessorValueTreeState&)
    : juce::Slider (juce::Slider::LinearBar, juce::Slider::NoTextBox),
      processor (p)
{
    // A line segment is a closed quad: a sub-path start, three lines and a close.
    segment.preallocateSpace (16);
    addListener (this);
    startTimer (33);
}

SpectralView::~SpectralView()
{
    removeListener (this);
}

juce::Colour SpectralView::segmentColour (int i)
{
    // Red falls and blue rises by one every two segments; at i = 1 both wrap,
    // leaving a one-segment blue tick at the very start.
    const auto half = i / 2;
    const auto red = (juce::uint8) ((0 - half) & 0xff);
    const auto blue = (juce::uint8) ((half - 1) & 0xff);
    return juce::Colour (red, (juce::uint8) 128, blue, (juce::uint8) 255);
}

void SpectralView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));

    const auto& curve = processor.spectra.scopeData;
    const auto points = (int) curve.size();
    const auto w = getWidth();
    const auto h = (float) getHeight();

    for (int i = 1; i < points; ++i)
    {
        // Integer division: narrow views put several segments on one x, and the last ends at the right edge.
        const auto x1 = (float) ((w * (i - 1)) / (points - 1));
        const auto x2 = (float) ((w * i) / (points - 1));
        // Unlimited: values above 1 leave the view at the top.
        const auto y1 = h - curve[(size_t) (i - 1)] * h;
        const auto y2 = h - curve[(size_t) i] * h;

        g.setColour (withEnvelopeBrightness (segmentColour (i),
                                             processor.envelopeLevel.load (std::memory_order_relaxed)));
        segment.clear();
        segment.addLineSegment ({ x1, y1, x2, y2 }, 1.0f);
        g.fillPath (segment);
    }
}

void SpectralView::timerCallback()
{
    repaint();
}
