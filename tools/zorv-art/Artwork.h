#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The editor's artwork: each image with the file name and pixel size the
// plug-in embeds, and how it is drawn.
namespace zorvart
{
struct Artwork
{
    const char* fileName;
    int width, height;
    float screenScale; // image pixels per screen pixel at the size its edges are tuned for
    juce::Image (*draw)();
};

const std::vector<Artwork>& allArtwork();

// The image as written: drawn, then softened for the size it is shown at.
juce::Image render (const Artwork& art);

// Colours of the editor's palette that the artwork shares.
namespace palette
{
const juce::Colour gold { 0xffc8aa60 };
const juce::Colour lightGrey { 0xffd0d0d0 };
const juce::Colour iconGrey { 0xffc0c0c0 };
const juce::Colour waveGrey { 0xffa9a9a9 };
const juce::Colour latchGrey { 0xff505050 };
const juce::Colour unlitGrey { 0xff565656 };
const juce::Colour noteOff { 0xff2f4f4f }; // dark slate grey
const juce::Colour noteOn { 0xffc0c0c0 };
} // namespace palette
} // namespace zorvart
