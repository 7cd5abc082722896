/*
 * Paints the divider as one solid grey fill over its whole bounds.
 */
#include "ui/toolbar/StereoWidthDivider.h"

void StereoWidthDivider::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff555555));
}
