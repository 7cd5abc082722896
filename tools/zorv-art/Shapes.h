#pragma once

#include <juce_graphics/juce_graphics.h>

// Drawing helpers shared by the artwork: where an image button puts its image,
// masks for knock-outs, and the letters of the maker's wordmark.
namespace zorvart
{
// The rectangle in which a juce::ImageButton that rescales its image and keeps
// its proportions draws an image of the given size (same integer rounding).
juce::Rectangle<int> placeInButton (int imageWidth, int imageHeight, int buttonWidth, int buttonHeight);

// Maps a drawing made in a button's pixel coordinates into an image that the
// button shows in `placement`, so two images of different sizes shown by one
// button line up on screen.
juce::AffineTransform buttonToImage (juce::Rectangle<int> placement, int imageWidth, int imageHeight);

// Scale of `buttonToImage` along x: a stroke of w button pixels is w * scale image pixels wide.
float buttonToImageScale (juce::Rectangle<int> placement, int imageWidth);

juce::PathStrokeType roundStroke (float width);
juce::PathStrokeType squareStroke (float width);

// dst = dst * (1 - hole), pixel by pixel: cuts `hole` out of `dst`.
void subtractMask (juce::Image& dst, const juce::Image& hole);

// dst = max (dst, src): the union of two coverages.
void addMask (juce::Image& dst, const juce::Image& src);

// Blurs an ARGB image with a Gaussian of the given standard deviation (pixels).
//
// The framework's image buttons shrink their images with bilinear sampling, one
// sample per screen pixel: a hard-edged image shown many times smaller comes out
// jagged. Blurred by about a third of a screen pixel first, its edges keep their
// antialiasing at the size the button shows it.
void soften (juce::Image& image, float sigma);

// The mask painted in one colour into a new ARGB image.
juce::Image colourise (const juce::Image& mask, juce::Colour colour);

// Centre lines of the monoline capitals of "BRENNIC", each letter in a box of
// `capHeight` with its left edge at x: `path` is stroked with square caps,
// `legs` (the leg of the R) with butt caps so it meets the bowl without a notch.
// Returns the x where the next letter begins.
float addLetter (juce::Path& path, juce::Path& legs, char letter, float x, float baseline, float capHeight, float stroke);
float letterWidth (char letter, float capHeight);
} // namespace zorvart
