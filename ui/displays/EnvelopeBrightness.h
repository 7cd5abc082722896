#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

// The displays glow with the output: silence draws at half brightness, and an
// envelope of 0.5 or more at full brightness (the colour limits it to 0..1).
// A NaN envelope, left behind by a NaN in the output, draws as silence.
inline juce::Colour withEnvelopeBrightness (juce::Colour base, float envelopeLevel)
{
    const auto level = std::isnan (envelopeLevel) ? 0.0f : envelopeLevel;
    const auto brightness = (float) ((double) level + 0.5);
    return base.withBrightness (brightness);
}
