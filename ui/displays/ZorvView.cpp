/*
 * Places the scope and spectrum panes side by side over a dark grey fill.
 */
#include "ui/displays/ZorvView.h"

#include "engine/PluginProcessor.h"

ZorvView::ZorvView (BRNAudioPluginProcessor& p, juce::AudioProcessorValueTreeState& state)
    : processor (p),
      valueTreeState (state)
{
    timeView = std::make_unique<TimeView> (processor, valueTreeState);
    addAndMakeVisible (*timeView);
    timeView->setName ("time_view");

    spectralView = std::make_unique<SpectralView> (processor, valueTreeState);
    addAndMakeVisible (*spectralView);
    spectralView->setName ("spectral_view");

    // setSize calls resized, which uses both panes, so they have to exist first.
    setSize (600, 400);
}

ZorvView::~ZorvView()
{
    timeView.reset();
    spectralView.reset();
}

void ZorvView::paint (juce::Graphics& g)
{
    // Only the three strips around the panes show it.
    g.fillAll (juce::Colour (0xff383838));
}

void ZorvView::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // At w = 1000, b = 490: the scope spans x 6 to 496 and the spectrum 504 to 994, leaving an
    // 8-pixel strip between them.
    const auto b = juce::roundToInt ((float) w * 0.49f);

    timeView->setBounds (6, 0, b, h);
    spectralView->setBounds (w - b - 6, 0, b, h);
}
