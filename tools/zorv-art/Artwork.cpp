#include "Artwork.h"

#include "Shapes.h"

namespace zorvart
{
namespace
{
constexpr auto pi = juce::MathConstants<float>::pi;

juce::Image newImage (int w, int h)
{
    return { juce::Image::ARGB, w, h, true };
}

//==============================================================================
// The maker's logo: a gold ring crossed by one period of a sine, over the
// monoline wordmark.
juce::Image drawLogo()
{
    constexpr int w = 1200, h = 737;
    auto image = newImage (w, h);
    juce::Graphics g (image);

    const juce::Point<float> centre (592.5f, 236.0f); // over the middle of the wordmark
    const auto ringRadius = 178.0f;
    const auto markStroke = 30.0f;

    juce::Path mark;
    mark.addEllipse (juce::Rectangle<float> (ringRadius * 2.0f, ringRadius * 2.0f).withCentre (centre));

    // The sine runs from the ring's left edge to its right edge.
    const auto swing = 0.46f * ringRadius;
    for (int i = 0; i <= 400; ++i)
    {
        const auto t = (float) i / 400.0f;
        const juce::Point<float> p (centre.x - ringRadius + 2.0f * ringRadius * t,
                                    centre.y - swing * std::sin (2.0f * pi * t));
        if (i == 0)
            mark.startNewSubPath (p);
        else
            mark.lineTo (p);
    }
    g.setColour (palette::gold);
    g.strokePath (mark, roundStroke (markStroke));

    // The wordmark, letter-spaced wide, clipped to its cap band so the points
    // of the N sit flat on the lines. Sizes are whole pixels of the 80 x 49
    // logo (15 image pixels each), so the stems fall on the screen's pixels there.
    const juce::String name ("BRENNIC");
    const auto capHeight = 150.0f, stroke = 30.0f, tracking = 45.0f;
    const auto baseline = 662.0f;
    juce::Path letters, legs;
    auto x = 135.0f;
    for (auto c : name)
        x = addLetter (letters, legs, (char) c, x, baseline, capHeight, stroke) + tracking;

    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (juce::Rectangle<float> (0.0f, baseline - capHeight, (float) w, capHeight).toNearestInt());
    g.setColour (palette::lightGrey);
    g.strokePath (letters, squareStroke (stroke));
    g.strokePath (legs, juce::PathStrokeType (stroke, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    return image;
}

//==============================================================================
// Tool-bar icons, laid out on the 24 x 24 pixel grid of their buttons with
// strokes of two pixels on whole pixels, then scaled up to the image.
constexpr float iconGrid = 24.0f;

void strokeIcon (juce::Graphics& g, const juce::Path& path, float corner, juce::Colour colour)
{
    g.setColour (colour);
    // The stroke's width is not transformed with the path.
    const auto scale = 100.0f / iconGrid;
    g.strokePath (path.createPathWithRoundedCorners (corner), roundStroke (2.0f * scale),
                  juce::AffineTransform::scale (scale));
}

juce::Image drawLoad()
{
    auto image = newImage (100, 100);
    juce::Graphics g (image);

    // An open folder: the back with its tab, and the front flap tipped forward.
    juce::Path back;
    back.startNewSubPath (3.0f, 20.0f);
    back.lineTo (3.0f, 5.0f);
    back.lineTo (9.0f, 5.0f);
    back.lineTo (11.0f, 7.0f);
    back.lineTo (19.0f, 7.0f);
    back.lineTo (19.0f, 10.0f);
    strokeIcon (g, back, 1.0f, palette::iconGrey);

    juce::Path flap;
    flap.startNewSubPath (3.0f, 20.0f);
    flap.lineTo (6.5f, 11.0f);
    flap.lineTo (22.0f, 11.0f);
    flap.lineTo (18.5f, 20.0f);
    flap.closeSubPath();
    strokeIcon (g, flap, 1.0f, palette::gold);
    return image;
}

juce::Image drawSave()
{
    auto image = newImage (100, 100);
    juce::Graphics g (image);

    // A floppy disk: the case with its cut corner, the shutter, the label.
    juce::Path body;
    body.startNewSubPath (3.0f, 3.0f);
    body.lineTo (17.0f, 3.0f);
    body.lineTo (21.0f, 7.0f);
    body.lineTo (21.0f, 21.0f);
    body.lineTo (3.0f, 21.0f);
    body.closeSubPath();
    strokeIcon (g, body, 1.5f, palette::iconGrey);

    juce::Path shutter;
    shutter.startNewSubPath (7.0f, 3.0f);
    shutter.lineTo (7.0f, 9.0f);
    shutter.lineTo (15.0f, 9.0f);
    shutter.lineTo (15.0f, 3.0f);
    strokeIcon (g, shutter, 0.75f, palette::iconGrey);

    juce::Path label;
    label.startNewSubPath (7.0f, 21.0f);
    label.lineTo (7.0f, 14.0f);
    label.lineTo (17.0f, 14.0f);
    label.lineTo (17.0f, 21.0f);
    strokeIcon (g, label, 0.75f, palette::gold);
    return image;
}

//==============================================================================
// The drive/Zorv latch: two chain links at 45 degrees, each passing over the
// other at one crossing. The button shows it at 24 x 24 pixels.
juce::Image drawLatch()
{
    constexpr int size = 512;
    const auto stroke = 50.0f, gap = 18.0f;
    const auto length = 262.0f, width = 136.0f, offset = 80.0f;

    const auto toImage = juce::AffineTransform::rotation (-pi * 0.25f).translated (size * 0.5f, size * 0.5f);

    auto link = [&] (float centreX)
    {
        juce::Path p;
        p.addRoundedRectangle (juce::Rectangle<float> (length, width).withCentre ({ centreX, 0.0f }), width * 0.5f);
        return p;
    };

    // Coverage of a link's stroke, optionally kept to one side of the chain's axis.
    auto strokeMask = [&] (const juce::Path& centreLine, float strokeWidth, const juce::Rectangle<float>* side)
    {
        juce::Path outline;
        roundStroke (strokeWidth).createStrokedPath (outline, centreLine);

        juce::Image mask (juce::Image::SingleChannel, size, size, true);
        juce::Graphics g (mask);
        if (side != nullptr)
        {
            juce::Path keep;
            keep.addRectangle (*side);
            g.reduceClipRegion (keep, toImage);
        }
        g.setColour (juce::Colours::white);
        g.fillPath (outline, toImage);
        return mask;
    };

    const auto a = link (-offset), b = link (offset);
    const juce::Rectangle<float> upper (-size * 1.0f, -size * 1.0f, size * 2.0f, size * 1.0f);
    const juce::Rectangle<float> lower (-size * 1.0f, 0.0f, size * 2.0f, size * 1.0f);

    auto maskA = strokeMask (a, stroke, nullptr);
    auto maskB = strokeMask (b, stroke, nullptr);
    subtractMask (maskB, strokeMask (a, stroke + 2.0f * gap, &upper)); // A over B above the axis
    subtractMask (maskA, strokeMask (b, stroke + 2.0f * gap, &lower)); // B over A below it
    addMask (maskA, maskB);
    return colourise (maskA, palette::latchGrey);
}

//==============================================================================
// The envelope follower: attack, decay to a plateau, long release. The button
// shows it at about 41 x 21 pixels.
juce::Path envelopeOutline()
{
    juce::Path p;
    // Heights on whole screen pixels (22.4 image pixels each).
    p.startNewSubPath (40.0f, 425.0f);
    p.lineTo (196.0f, 45.0f);
    p.quadraticTo (262.0f, 224.0f, 380.0f, 224.0f);
    p.lineTo (610.0f, 224.0f);
    p.quadraticTo (700.0f, 425.0f, 886.0f, 425.0f);
    return p;
}

juce::Image drawEnvelope (juce::Colour colour)
{
    auto image = newImage (926, 470);
    juce::Graphics g (image);
    g.setColour (colour);
    g.strokePath (envelopeOutline(), roundStroke (48.0f));
    return image;
}

juce::Image drawEnvelopeLit() { return drawEnvelope (juce::Colours::white); }
juce::Image drawEnvelopeUnlit() { return drawEnvelope (palette::unlitGrey); }

//==============================================================================
// LFO waveform buttons. Each symbol is laid out in its button's pixels and
// mapped into each image through the button's placement, so the grey and the
// white image of one button cover each other exactly on screen although their
// sizes differ. Strokes are two screen pixels.
constexpr float waveStroke = 2.0f;

juce::Image drawInButton (int w, int h, int buttonW, int buttonH, const juce::Path& symbol, juce::Colour colour)
{
    const auto placement = placeInButton (w, h, buttonW, buttonH);
    auto image = newImage (w, h);
    juce::Graphics g (image);
    g.setColour (colour);
    g.strokePath (symbol, roundStroke (waveStroke * buttonToImageScale (placement, w)),
                  buttonToImage (placement, w, h));
    return image;
}

juce::Path sineArch()
{
    // Half a period, centred in the 25 x 27 button.
    juce::Path p;
    for (int i = 0; i <= 100; ++i)
    {
        const auto t = (float) i / 100.0f;
        const juce::Point<float> q (4.5f + 16.0f * t, 20.0f - 12.0f * std::sin (pi * t));
        if (i == 0)
            p.startNewSubPath (q);
        else
            p.lineTo (q);
    }
    return p;
}

juce::Path squarePulse()
{
    juce::Path p;
    p.startNewSubPath (3.5f, 19.0f);
    p.lineTo (8.0f, 19.0f);
    p.lineTo (8.0f, 7.0f);
    p.lineTo (17.0f, 7.0f);
    p.lineTo (17.0f, 19.0f);
    p.lineTo (21.5f, 19.0f);
    return p;
}

juce::Path rampUp()
{
    juce::Path p;
    // The ramp, its drop and a foot, centred in the 21 x 23 button.
    p.startNewSubPath (2.5f, 17.0f);
    p.lineTo (14.0f, 6.0f);
    p.lineTo (14.0f, 17.0f);
    p.lineTo (18.5f, 17.0f);
    return p;
}

juce::Image drawSineGrey() { return drawInButton (112, 128, 25, 27, sineArch(), palette::waveGrey); }
juce::Image drawSineWhite() { return drawInButton (112, 128, 25, 27, sineArch(), juce::Colours::white); }
juce::Image drawSquareGrey() { return drawInButton (224, 212, 25, 25, squarePulse(), palette::waveGrey); }
juce::Image drawSquareWhite() { return drawInButton (215, 187, 25, 25, squarePulse(), juce::Colours::white); }
juce::Image drawSawGrey() { return drawInButton (90, 72, 21, 23, rampUp(), palette::waveGrey); }
juce::Image drawSawWhite() { return drawInButton (86, 66, 21, 23, rampUp(), juce::Colours::white); }

//==============================================================================
// Tempo sync: a quarter note with a black outline, laid out in its 25 x 25 button.
juce::Image drawNote (juce::Colour fill)
{
    constexpr int w = 379, h = 590, button = 25;
    const auto placement = placeInButton (w, h, button, button);
    const auto toImage = buttonToImage (placement, w, h);
    const auto scale = buttonToImageScale (placement, w);

    const juce::Point<float> head (11.0f, 19.2f);
    const auto rx = 4.3f, ry = 3.0f, tilt = -0.38f;

    juce::Path note;
    note.addEllipse (head.x - rx, head.y - ry, rx * 2.0f, ry * 2.0f);
    note.applyTransform (juce::AffineTransform::rotation (tilt, head.x, head.y));

    // The stem rises from the right of the head.
    const auto stemWidth = 1.7f;
    const auto stemRight = note.getBounds().getRight() - 0.15f;
    note.addRectangle (stemRight - stemWidth, 3.5f, stemWidth, head.y - 3.5f);

    auto image = newImage (w, h);
    juce::Graphics g (image);
    g.setColour (juce::Colours::black);
    g.strokePath (note, juce::PathStrokeType (2.0f * scale, juce::PathStrokeType::curved), toImage);
    g.setColour (fill);
    g.fillPath (note, toImage);
    return image;
}

juce::Image drawSyncOff() { return drawNote (palette::noteOff); }
juce::Image drawSyncOn() { return drawNote (palette::noteOn); }
} // namespace

const std::vector<Artwork>& allArtwork()
{
    // Scales: logo 122 x 75 in the information overlay (also shown at 80 x 49,
    // where its softening stays below a fifth of a pixel); load and save 24 x 24; latch 24 x 24 in its 31 x 24
    // button; envelope 41 x 21; waveforms and note as placed in their buttons.
    static const std::vector<Artwork> art {
        { "logo.png", 1200, 737, 1200.0f / 122.0f, drawLogo },
        { "load.png", 100, 100, 100.0f / 24.0f, drawLoad },
        { "save.png", 100, 100, 100.0f / 24.0f, drawSave },
        { "latch.png", 512, 512, 512.0f / 24.0f, drawLatch },
        { "envelope_lit.png", 926, 470, 926.0f / 41.0f, drawEnvelopeLit },
        { "envelope_unlit.png", 926, 470, 926.0f / 41.0f, drawEnvelopeUnlit },
        { "sine_grey.png", 112, 128, 112.0f / 24.0f, drawSineGrey },
        { "sine_white.png", 112, 128, 112.0f / 24.0f, drawSineWhite },
        { "square_grey.png", 224, 212, 224.0f / 25.0f, drawSquareGrey },
        { "square_white.png", 215, 187, 215.0f / 25.0f, drawSquareWhite },
        { "saw_grey.png", 90, 72, 90.0f / 21.0f, drawSawGrey },
        { "saw_white.png", 86, 66, 86.0f / 21.0f, drawSawWhite },
        { "sync_off.png", 379, 590, 379.0f / 16.0f, drawSyncOff },
        { "sync_on.png", 379, 590, 379.0f / 16.0f, drawSyncOn },
    };
    return art;
}

juce::Image render (const Artwork& art)
{
    // A third of a screen pixel: smooth edges on screen, still crisp enough at full size.
    constexpr float softening = 0.3f;
    auto image = art.draw();
    soften (image, softening * art.screenScale);
    return image;
}
} // namespace zorvart
