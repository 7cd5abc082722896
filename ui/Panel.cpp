/*
 * Fills a default 188 by 400 area with one flat colour.
 */
#include "ui/Panel.h"

Panel::Panel()
{
    setSize (188, 400);
}

void Panel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff303030));
}

void Panel::resized()
{
}
