/*
 * Geometry and pixel helpers for the artwork. placeInButton finds where a proportion-keeping image
 * button draws an image, and buttonToImage and buttonToImageScale map drawing in button pixels
 * into that image. The mask functions combine single-channel coverage images in place, colourise
 * turns a mask into an ARGB image of one colour, and soften blurs that ARGB image. addLetter
 * appends stroke centre lines for one capital to a pair of paths and returns where the next letter
 * starts.
 */
#include "Shapes.h"

#include <array>
#include <vector>

namespace zorvart
{
// Example: a 200x100 image in a 50x50 button has imRatio 0.5 and destRatio 1.0, so the height is
// cut to round (50 * 0.5) = 25. The result is { 0, 12, 50, 25 }.
juce::Rectangle<int> placeInButton (int imageWidth, int imageHeight, int buttonWidth, int buttonHeight)
{
    const auto imRatio = (float) imageHeight / (float) imageWidth;
    const auto destRatio = (float) buttonHeight / (float) buttonWidth;
    int w = buttonWidth, h = buttonHeight;

    // A relatively taller image is limited by the button's height, and a relatively wider one by
    // its width; equal ratios fill the button.
    if (imRatio > destRatio)
        w = juce::roundToInt ((float) buttonHeight / imRatio);
    else
        h = juce::roundToInt ((float) buttonWidth * imRatio);

    // Integer division centres the image, dropping the odd pixel: (50 - 25) / 2 = 12, not 12.5.
    return { (buttonWidth - w) / 2, (buttonHeight - h) / 2, w, h };
}

// The placement's corner is moved to the origin and then scaled up to image pixels. With placement
// { 0, 12, 50, 25 } and a 200x100 image, button point (25, 24.5) maps to ((25 - 0) * 4, (24.5 -
// 12) * 4) = (100, 50), the image's centre.
juce::AffineTransform buttonToImage (juce::Rectangle<int> placement, int imageWidth, int imageHeight)
{
    return juce::AffineTransform::translation ((float) -placement.getX(), (float) -placement.getY())
        .scaled ((float) imageWidth / (float) placement.getWidth(),
                 (float) imageHeight / (float) placement.getHeight());
}

// Only the x scale is computed; when placeInButton made the placement, the y scale differs from it
// only by rounding.
float buttonToImageScale (juce::Rectangle<int> placement, int imageWidth)
{
    return (float) imageWidth / (float) placement.getWidth();
}

// Round caps and curved joins.
juce::PathStrokeType roundStroke (float width)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

// Square caps reach half the width past each end of a line, and mitered joins keep corners sharp.
juce::PathStrokeType squareStroke (float width)
{
    return { width, juce::PathStrokeType::mitered, juce::PathStrokeType::square };
}

namespace
{
// Combines two single-channel images of equal bounds pixel by pixel, writing the result into dst.
// The format and size checks are jasserts only.
template <typename Combine>
void combineMasks (juce::Image& dst, const juce::Image& src, Combine combine)
{
    jassert (dst.getFormat() == juce::Image::SingleChannel && src.getFormat() == juce::Image::SingleChannel);
    jassert (dst.getBounds() == src.getBounds());

    juce::Image::BitmapData d (dst, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData s (src, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
        {
            auto* p = d.getPixelPointer (x, y);
            *p = combine (*p, *s.getPixelPointer (x, y));
        }
}
} // namespace

void subtractMask (juce::Image& dst, const juce::Image& hole)
{
    // The hole's coverage b scales a by (255 - b) / 255, and adding 127 rounds to the nearest
    // value: a = 200 and b = 128 give (200 * 127 + 127) / 255 = 100.
    combineMasks (dst, hole, [] (juce::uint8 a, juce::uint8 b)
                  { return (juce::uint8) ((a * (255 - b) + 127) / 255); });
}

void addMask (juce::Image& dst, const juce::Image& src)
{
    // The stronger coverage wins, so overlapping shapes do not add up past full.
    combineMasks (dst, src, [] (juce::uint8 a, juce::uint8 b) { return std::max (a, b); });
}

// Each output pixel is the colour with its alpha multiplied by the mask's coverage / 255. A
// coverage of 128 gives about half the colour's own alpha, and a coverage of 0 leaves the cleared
// pixel transparent.
juce::Image colourise (const juce::Image& mask, juce::Colour colour)
{
    juce::Image out (juce::Image::ARGB, mask.getWidth(), mask.getHeight(), true);
    const juce::Image::BitmapData m (mask, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            out.setPixelAt (x, y, colour.withMultipliedAlpha (*m.getPixelPointer (x, y) / 255.0f));

    return out;
}

void soften (juce::Image& image, float sigma)
{
    // A zero or negative sigma leaves the image as it is.
    if (sigma <= 0.0f)
        return;

    jassert (image.getFormat() == juce::Image::ARGB);
    // The kernel reaches three sigma on each side. For sigma 0.3, radius = ceil (0.9) = 1, giving
    // three taps of relative weight exp (-0.5 / 0.09) ≈ 0.004, 1 and 0.004.
    const auto radius = (int) std::ceil (3.0f * sigma);
    std::vector<float> kernel ((size_t) (2 * radius + 1));
    auto sum = 0.0f;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[(size_t) (i + radius)] = std::exp (-0.5f * (float) (i * i) / (sigma * sigma));
    // Dividing by the sum makes the weights total 1, so a flat area keeps its value except within
    // radius of the image edge.
    for (auto& k : kernel)
        k /= sum;

    // Premultiplied channels blur correctly as they are; one pass per axis.
    const auto w = image.getWidth(), h = image.getHeight();
    // Two float buffers for the two passes: the horizontal pass reads a and writes b, and the
    // vertical pass reads b back into a, so the final result is in a.
    std::vector<std::array<float, 4>> a ((size_t) (w * h)), b (a.size());
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // The pixel is read as PixelARGB, which relies on the ARGB format asserted above.
                const auto* p = (const juce::PixelARGB*) data.getPixelPointer (x, y);
                a[(size_t) (y * w + x)] = { (float) p->getAlpha(), (float) p->getRed(), (float) p->getGreen(), (float) p->getBlue() };
            }
    }

    auto pass = [&] (const std::vector<std::array<float, 4>>& src, std::vector<std::array<float, 4>>& dst, int dx, int dy)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                std::array<float, 4> acc {};
                for (int i = -radius; i <= radius; ++i)
                {
                    const auto sx = x + i * dx, sy = y + i * dy;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h)
                        continue; // transparent beyond the edge
                    const auto& p = src[(size_t) (sy * w + sx)];
                    const auto k = kernel[(size_t) (i + radius)];
                    for (size_t c = 0; c < 4; ++c)
                        acc[c] += k * p[c];
                }
                dst[(size_t) (y * w + x)] = acc;
            }
    };
    // A Gaussian is separable, so a row pass then a column pass costs 2 * (2 * radius + 1) taps
    // per pixel instead of (2 * radius + 1) squared.
    pass (a, b, 1, 0);
    pass (b, a, 0, 1);

    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    // Rounds to the nearest integer and clamps to 0..255.
    auto toByte = [] (float v) { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (v)); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto& p = a[(size_t) (y * w + x)];
            const auto alpha = toByte (p[0]);
            // Premultiplied: no channel may exceed alpha.
            auto channel = [&] (float v) { return std::min (alpha, toByte (v)); };
            ((juce::PixelARGB*) data.getPixelPointer (x, y))->setARGB (alpha, channel (p[1]), channel (p[2]), channel (p[3]));
        }
}

// Box widths as fractions of the cap height. 'I' and every other letter give 0 here; addLetter
// gives 'I' the stroke width instead.
float letterWidth (char letter, float capHeight)
{
    switch (letter)
    {
        case 'B': return 0.6f * capHeight;
        case 'R': return 0.7f * capHeight;
        case 'E': return 0.6f * capHeight;
        case 'N': return 0.7f * capHeight;
        case 'C': return 0.8f * capHeight;
        default:  return 0.0f;
    }
}

// Example: 'E' with x = 0, capHeight 10 and stroke 2 gives i = 1 and w = 6, so the centre lines
// run from l = 1 to r = 5 and from baseline - 9 to baseline - 1. The function returns 6.
float addLetter (juce::Path& path, juce::Path& legs, char letter, float x, float baseline, float capHeight, float stroke)
{
    // Centre lines sit half a stroke inside the letter's box, so the drawn
    // strokes (square caps) reach its edges exactly.
    const auto i = stroke * 0.5f;
    const auto w = letter == 'I' ? stroke : letterWidth (letter, capHeight);
    const auto l = x + i, r = x + w - i;
    const auto t = baseline - capHeight + i, b = baseline - i;
    constexpr auto pi = juce::MathConstants<float>::pi;

    // A bowl: a straight run from the stem, a half circle, and back to the stem.
    auto addBowl = [&path, l] (float top, float bottom, float right)
    {
        // The radius is half the bowl's height, so the arc, which runs through 3 o'clock in the
        // framework's angles (0 at 12 o'clock, π at 6), meets both the top and bottom runs.
        // Because it does not start a new subpath, it joins the straight runs.
        const auto radius = (bottom - top) * 0.5f;
        path.startNewSubPath (l, top);
        path.lineTo (right - radius, top);
        path.addCentredArc (right - radius, top + radius, radius, radius, 0.0f, 0.0f, pi, false);
        path.lineTo (l, bottom);
    };

    switch (letter)
    {
        case 'B':
        {
            // The B splits at 46% of the centre-line height, so its upper bowl is the smaller one
            // and also 0.06 cap heights narrower.
            const auto m = t + (b - t) * 0.46f;
            path.startNewSubPath (l, t);
            path.lineTo (l, b);
            addBowl (t, m, r - 0.06f * capHeight);
            addBowl (m, b, r);
            break;
        }
        case 'R':
        {
            // The R's bowl takes 54% of the height, and its leg starts 42% of the way across under
            // it.
            const auto m = t + (b - t) * 0.54f;
            path.startNewSubPath (l, b);
            path.lineTo (l, t);
            addBowl (t, m, r);
            // Runs on below the baseline: the cap band cuts it flat.
            const juce::Line<float> leg ({ l + (r - l) * 0.42f, m }, { r, b });
            legs.startNewSubPath (leg.getStart());
            // The leg is lengthened past (r, b) by one stroke length along its own direction.
            legs.lineTo (leg.getPointAlongLineProportionally (1.0f + stroke / leg.getLength()));
            break;
        }
        case 'E':
        {
            const auto m = (t + b) * 0.5f;
            path.startNewSubPath (r, t);
            path.lineTo (l, t);
            path.lineTo (l, b);
            path.lineTo (r, b);
            path.startNewSubPath (l, m);
            path.lineTo (r - 0.08f * capHeight, m);
            break;
        }
        case 'N':
            // The outer stem ends start half a stroke outside the centre-line box (at b + i and t
            // - i), so with square caps they reach a full stroke beyond it.
            path.startNewSubPath (l, b + i);
            path.lineTo (l, t);
            path.lineTo (r, b);
            path.lineTo (r, t - i);
            break;
        case 'I':
            path.startNewSubPath (l, t);
            path.lineTo (l, b);
            break;
        case 'C':
        {
            // An ellipse open to the right, its ends cut square to the stroke.
            const auto opening = 0.27f * pi;
            // The arc runs anticlockwise from 0.23π to 0.77π - 2π, that is around the top, the
            // left and the bottom. This leaves 0.54π open about 3 o'clock.
            path.addCentredArc ((l + r) * 0.5f, (t + b) * 0.5f, (r - l) * 0.5f, (b - t) * 0.5f, 0.0f,
                                pi * 0.5f - opening, pi * 0.5f + opening - 2.0f * pi, true);
            break;
        }
        default:
            jassertfalse;
            break;
    }

    // The next letter begins right after this box, with no spacing added here.
    return x + w;
}
} // namespace zorvart
