/*
 * Builds the control row: six stage panels side by side, one per column, an LFO strip under each
 * column, a narrow mix strip on the right edge of some of the strips, and the latch button. Each
 * child is made from the processor and parameter tree; ControlPanel itself only keeps
 * processor.latchOn in step with the latch parameter, through the button attachment, its own
 * parameter listener and the button's clicks. paint strokes the chevron borders between the
 * columns, built once in the constructor, and fills a darker band below them.
 */
#include "ui/controlrow/ControlPanel.h"

#include "BinaryData.h"

namespace
{
    // Indexed by LFO number; the constructor reads one per LFO, so it needs at least numLfos
    // entries.
    const char* const lfoStripNames[] = { "hp_lfo", "distortion_lfo", "zorv_lfo", "crush_lfo", "filter_lfo", "fx_lfo" };
}

ControlPanel::ControlPanel (BRNAudioPluginProcessor& p, juce::AudioProcessorValueTreeState& s)
    : processor (p), valueTreeState (s)
{
    const auto addNamed = [this] (juce::Component& child, const juce::String& name)
    {
        addAndMakeVisible (child);
        child.setName (name);
    };

    fxPanel = std::make_unique<FXPanel> (processor, valueTreeState);
    addNamed (*fxPanel, "fx_panel");
    filterPanel = std::make_unique<FilterPanel> (processor, valueTreeState);
    addNamed (*filterPanel, "filter_panel");
    crushPanel = std::make_unique<CrushPanel> (processor, valueTreeState);
    addNamed (*crushPanel, "crush_panel");
    reflectionPanel = std::make_unique<ZorvPanel> (processor, valueTreeState);
    addNamed (*reflectionPanel, "zorv_panel");
    distortionPanel = std::make_unique<DistortionPanel> (processor, valueTreeState);
    addNamed (*distortionPanel, "distortion_panel");
    highPassPanel = std::make_unique<HighPassResPanel> (processor, valueTreeState);
    addNamed (*highPassPanel, "high_pass_panel");
    // The high-pass panel is placed only here, in the first column; resized does not move it.
    highPassPanel->setBounds (0, 0, columnWidth, stageHeight);

    // mixStrips can hold fewer entries than there are LFOs; only the first mixStrips.size()
    // columns get one.
    for (int k = 0; k < ParameterIds::numLfos; ++k)
    {
        lfoStrips[(size_t) k] = std::make_unique<LFOComponent> (k, processor, valueTreeState);
        addNamed (*lfoStrips[(size_t) k], lfoStripNames[k]);

        if (k < (int) mixStrips.size())
        {
            mixStrips[(size_t) k] = std::make_unique<LocalMixComponent> (k, valueTreeState);
            addNamed (*mixStrips[(size_t) k], "local_mix" + juce::String (k));
        }
    }

    latchButton = std::make_unique<juce::ImageButton> ("latch_mode");
    addAndMakeVisible (*latchButton);
    latchButton->setTooltip (juce::translate ("Drive/Zorv Latch"));
    latchButton->setButtonText ({});
    latchButton->addListener (this);
    const auto link = juce::ImageCache::getFromMemory (BinaryData::latch_png, BinaryData::latch_pngSize);
    latchButton->setImages (false, true, true,
                            link, 0.75f, juce::Colour (0x5f746666),
                            link, 0.85f, juce::Colour (0x73e2d0d0),
                            link, 1.0f, juce::Colour (0xffffffff),
                            0.0f);

    // One border at each of the five inner column edges, at x = columnWidth * (b + 1): two strokes
    // meeting at y 67 form a chevron from y 0 to 134, its tip 4 px right of the edge; closing a
    // two-point path only retraces it.
    for (int b = 0; b < 5; ++b)
    {
        const auto x = (float) (columnWidth * (b + 1));
        auto& upper = arrowPaths[(size_t) (2 * b)];
        upper.startNewSubPath (x - 6.0f, 0.0f);
        upper.lineTo (x + 4.0f, 67.0f);
        upper.closeSubPath();

        auto& lower = arrowPaths[(size_t) (2 * b + 1)];
        lower.startNewSubPath (x + 4.0f, 67.0f);
        lower.lineTo (x - 6.0f, 134.0f);
        lower.closeSubPath();
    }

    valueTreeState.addParameterListener (ParameterIds::latch, this);
    // Clicking must toggle the button so that getToggleState holds the latch state that the
    // attachment and buttonClicked read.
    latchButton->setClickingTogglesState (true);
    latchAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (valueTreeState, ParameterIds::latch, *latchButton);

    // setSize triggers resized, which dereferences every child, so all of them must exist first.
    setSize (870, 400);

    // The button shows the parameter, which the host may have changed while
    // no editor was open; the latch itself follows the button.
    processor.latchOn.store (latchButton->getToggleState() ? 1 : 0, std::memory_order_relaxed);
}

ControlPanel::~ControlPanel()
{
    // The listener is removed first so that no parameter change reaches a panel being torn down,
    // and the attachment goes before the button it is attached to.
    valueTreeState.removeParameterListener (ParameterIds::latch, this);
    latchAttachment.reset();

    fxPanel.reset();
    filterPanel.reset();
    crushPanel.reset();
    reflectionPanel.reset();
    distortionPanel.reset();
    highPassPanel.reset();

    for (size_t k = 0; k < lfoStrips.size(); ++k)
    {
        lfoStrips[k].reset();

        if (k < mixStrips.size())
            mixStrips[k].reset();
    }

    latchButton.reset();
}

// border picks the pair at 2 * border and 2 * border + 1: the upper stroke with butt caps, the
// lower with rounded ones.
void ControlPanel::strokeBorder (juce::Graphics& g, int border) const
{
    const auto i = (size_t) (2 * border);
    g.strokePath (arrowPaths[i], juce::PathStrokeType (3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.strokePath (arrowPaths[i + 1], juce::PathStrokeType (3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

void ControlPanel::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff000000));
    strokeBorder (g, 0);

    g.setColour (juce::Colour (0xf1292929));
    g.fillRect (0, 135, getWidth(), getHeight() - 135);

    g.setColour (juce::Colour (0xff000000));

    // Borders 1 to 4 are stroked after the band; all five span y 0 to 134, just above the band's
    // top at 135.
    for (int border = 1; border < 5; ++border)
        strokeBorder (g, border);
}

void ControlPanel::resized()
{
    // Columns count from the left: fx is in column 5 and distortion in column 1, while column 0
    // holds the high-pass panel placed in the constructor.
    fxPanel->setBounds (5 * columnWidth, 0, columnWidth, stageHeight);
    filterPanel->setBounds (4 * columnWidth, 0, columnWidth, stageHeight);
    crushPanel->setBounds (3 * columnWidth, 0, columnWidth, stageHeight);
    reflectionPanel->setBounds (2 * columnWidth, 0, columnWidth, stageHeight);
    distortionPanel->setBounds (columnWidth, 0, columnWidth, stageHeight);

    for (int k = 0; k < (int) lfoStrips.size(); ++k)
    {
        // LFO strip k sits under column k; its mix strip is a 12 px slice over the strip's right
        // edge, added after it and so drawn on top.
        lfoStrips[(size_t) k]->setBounds (k * columnWidth, stageHeight, columnWidth, stripHeight);

        if (k < (int) mixStrips.size())
            mixStrips[(size_t) k]->setBounds (k * columnWidth + columnWidth - 12, stageHeight, 12, stripHeight);
    }

    latchButton->setBounds (279, 55, 31, 24);
}

void ControlPanel::parameterChanged (const juce::String& parameterID, float newValue)
{
    // The same threshold as the button's attachment, so that whichever of the
    // two reaches latchOn last, it agrees with what the button shows.
    if (parameterID == ParameterIds::latch)
        processor.latchOn.store (newValue >= 0.5f ? 1 : 0, std::memory_order_relaxed);
}

// The click arrives after the toggle has flipped, so the stored value is the new state.
void ControlPanel::buttonClicked (juce::Button* button)
{
    if (button == latchButton.get())
        processor.latchOn.store (latchButton->getToggleState() ? 1 : 0, std::memory_order_relaxed);
}
