#include "Shapes.h"

namespace zorvart
{
juce::Rectangle<int> placeInButton (int imageWidth, int imageHeight, int buttonWidth, int buttonHeight)
{
    const auto imRatio = (float) imageHeight / (float) imageWidth;
    const auto destRatio = (float) buttonHeight / (float) buttonWidth;
    int w = buttonWidth, h = buttonHeight;

    if (imRatio > destRatio)
        w = juce::roundToInt ((float) buttonHeight / imRatio);
    else
        h = juce::roundToInt ((float) buttonWidth * imRatio);

    return { (buttonWidth - w) / 2, (buttonHeight - h) / 2, w, h };
}

juce::AffineTransform buttonToImage (juce::Rectangle<int> placement, int imageWidth, int imageHeight)
{
    return juce::AffineTransform::translation ((float) -placement.getX(), (float) -placement.getY())
        .scaled ((float) imageWidth / (float) placement.getWidth(),
                 (float) imageHeight / (float) placement.getHeight());
}

float buttonToImageScale (juce::Rectangle<int> placement, int imageWidth)
{
    return (float) imageWidth / (float) placement.getWidth();
}

juce::PathStrokeType roundStroke (float width)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

juce::PathStrokeType squareStroke (float width)
{
    return { width, juce::PathStrokeType::mitered, juce::PathStrokeType::square };
}

namespace
{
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
    combineMasks (dst, hole, [] (juce::uint8 a, juce::uint8 b)
                  { return (juce::uint8) ((a * (255 - b) + 127) / 255); });
}

void addMask (juce::Image& dst, const juce::Image& src)
{
    combineMasks (dst, src, [] (juce::uint8 a, juce::uint8 b) { return std::max (a, b); });
}

juce::Image colourise (const juce::Image& mask, juce::Colour colour)
{
    juce::Image out (juce::Image::ARGB, mask.getWidth(), mask.getHeight(), true);
    const juce::Image::BitmapData m (mask, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            out.setPixelAt (x, y, colour.withMultipliedAlpha (*m.getPixelPointer (x, y) / 255.0f));

    return out;
}

float letterWidth (char letter, float capHeight)
{
    switch (letter)
    {
        case 'B': return 0.62f * capHeight;
        case 'R': return 0.64f * capHeight;
        case 'E': return 0.56f * capHeight;
        case 'N': return 0.72f * capHeight;
        case 'C': return 0.84f * capHeight;
        default:  return 0.0f;
    }
}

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
            const auto m = t + (b - t) * 0.46f;
            path.startNewSubPath (l, t);
            path.lineTo (l, b);
            addBowl (t, m, r - 0.06f * capHeight);
            addBowl (m, b, r);
            break;
        }
        case 'R':
        {
            const auto m = t + (b - t) * 0.54f;
            path.startNewSubPath (l, b);
            path.lineTo (l, t);
            addBowl (t, m, r);
            // Runs on below the baseline: the cap band cuts it flat.
            const juce::Line<float> leg ({ l + (r - l) * 0.42f, m }, { r, b });
            legs.startNewSubPath (leg.getStart());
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
            path.addCentredArc ((l + r) * 0.5f, (t + b) * 0.5f, (r - l) * 0.5f, (b - t) * 0.5f, 0.0f,
                                pi * 0.5f - opening, pi * 0.5f + opening - 2.0f * pi, true);
            break;
        }
        default:
            jassertfalse;
            break;
    }

    return x + w;
}
} // namespace zorvart
