/*
 * Renders every artwork image, then draws each editor button's states as juce::ImageButton would
 * show them, and writes the results as PNG sheets for inspection. The button table names images by
 * their artwork file names, which key the map of rendered images, and drawButton places and tints
 * one image per state. writePreviews builds one sheet with a row per button. It then writes each
 * row enlarged ten times, the sheet at normal and at six times size, and every image at full size
 * on the panel ground. Writes continue after a failure, and the result tells whether all of them
 * succeeded.
 */
#include "Preview.h"

#include "Artwork.h"
#include "Shapes.h"

#include <juce_graphics/juce_graphics.h>

#include <map>

namespace zorvart
{
namespace
{
struct State
{
    // File name of an artwork image, used as the key into the rendered images.
    const char* image;
    float opacity;
    // ARGB tint: 0 draws only the image, a fully opaque value draws only the tint through the
    // image's alpha, and anything between draws both.
    juce::uint32 overlay;
};

struct Button
{
    const char* name;
    int width, height;
    // False stretches the image over the whole button; true fits it into the rectangle from
    // placeInButton.
    bool keepProportions;
    juce::uint32 ground;
    // The number of states sets how many cells the button's row has on the sheet.
    std::vector<State> states; // normal, over, down
};

const juce::uint32 windowGround = 0xff383838, panelGround = 0xff303030, overlayGround = 0xff2a2a2a;

const std::vector<Button>& buttons()
{
    static const std::vector<Button> list {
        { "logo", 80, 56, true, windowGround, { { "logo.png", 1.0f, 0 } } },
        { "logo_overlay", 150, 75, true, overlayGround, { { "logo.png", 1.0f, 0 } } },
        { "save", 24, 24, false, windowGround, { { "save.png", 1.0f, 0 } } },
        { "load", 24, 24, false, windowGround, { { "load.png", 1.0f, 0 } } },
        { "latch", 31, 24, true, panelGround,
          { { "latch.png", 0.75f, 0x5f746666 }, { "latch.png", 0.85f, 0x73e2d0d0 }, { "latch.png", 1.0f, 0xffffffff } } },
        { "envelope", 41, 24, true, panelGround,
          { { "envelope_unlit.png", 0.5f, 0 }, { "envelope_lit.png", 1.0f, 0 }, { "envelope_lit.png", 1.0f, 0 } } },
        { "sine", 25, 27, true, panelGround,
          { { "sine_grey.png", 0.5f, 0 }, { "sine_white.png", 0.7f, 0 }, { "sine_white.png", 1.0f, 0 } } },
        { "square", 25, 25, true, panelGround,
          { { "square_grey.png", 0.5f, 0 }, { "square_white.png", 0.7f, 0 }, { "square_white.png", 1.0f, 0 } } },
        { "saw", 21, 23, true, panelGround,
          { { "saw_grey.png", 0.5f, 0 }, { "saw_white.png", 0.7f, 0 }, { "saw_white.png", 1.0f, 0 } } },
        { "sync", 25, 25, true, panelGround,
          { { "sync_off.png", 1.0f, 0 }, { "sync_on.png", 1.0f, 0 }, { "sync_on.png", 1.0f, 0 } } },
    };
    return list;
}

// What juce::ImageButton and the framework's drawImageButton do with an image.
void drawButton (juce::Graphics& g, const juce::Image& image, const Button& button, const State& state)
{
    const auto placement = button.keepProportions
                               ? placeInButton (image.getWidth(), image.getHeight(), button.width, button.height)
                               : juce::Rectangle<int> (button.width, button.height);
    const auto t = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                       .getTransformToFit (image.getBounds().toFloat(), placement.toFloat());
    const juce::Colour overlay (state.overlay);

    // For the latch's normal state the overlay alpha 0x5f is neither transparent nor opaque, so
    // the image is drawn at opacity 0.75 and then tinted. The down state's opaque white skips the
    // image and draws only a white silhouette.
    if (! overlay.isOpaque())
    {
        g.setOpacity (state.opacity);
        g.drawImageTransformed (image, t, false);
    }
    if (! overlay.isTransparent())
    {
        g.setColour (overlay);
        // The true flag fills the image's alpha channel with the current colour instead of drawing
        // the image's own pixels.
        g.drawImageTransformed (image, t, true);
    }
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // Deleted first because juce::FileOutputStream appends to an existing file.
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

juce::Image enlarged (const juce::Image& image, int factor)
{
    juce::Image big (juce::Image::ARGB, image.getWidth() * factor, image.getHeight() * factor, true);
    juce::Graphics g (big);
    // Low resampling quality keeps each source pixel a sharp block, so single pixels can be
    // inspected.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (image, juce::AffineTransform::scale ((float) factor));
    return big;
}
} // namespace

bool writePreviews (const juce::File& directory)
{
    std::map<juce::String, juce::Image> images;
    for (const auto& art : allArtwork())
        images[art.fileName] = render (art);

    // One row per button, its states side by side on their own ground.
    constexpr int pad = 6;
    // The width is that of the widest row: the latch needs 6 + 3 × (31 + 6) = 117, while
    // logo_overlay's single 150-wide cell gives 162, the sheet width. The height sums each
    // button's height plus padding.
    int sheetW = 0, sheetH = pad;
    for (const auto& b : buttons())
    {
        sheetW = std::max (sheetW, pad + (int) b.states.size() * (b.width + pad));
        sheetH += b.height + pad;
    }

    juce::Image sheet (juce::Image::ARGB, sheetW, sheetH, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (panelGround));
        int y = pad;
        for (const auto& b : buttons())
        {
            int x = pad;
            for (const auto& s : b.states)
            {
                // Each cell saves and restores the graphics state, so its origin and clip do not
                // leak into the next cell.
                juce::Graphics::ScopedSaveState save (g);
                g.setOrigin (x, y);
                g.reduceClipRegion (0, 0, b.width, b.height);
                g.fillAll (juce::Colour (b.ground));
                drawButton (g, images[s.image], b, s);
                x += b.width + pad;
            }
            y += b.height + pad;
        }
    }

    // Each button's row on its own, enlarged to see the pixels.
    bool ok = directory.createDirectory().wasOk();
    {
        int y = pad;
        for (const auto& b : buttons())
        {
            // Each row is cut with half the padding above and below it, so neighbouring rows do
            // not show.
            const auto row = sheet.getClippedImage ({ 0, y - pad / 2, sheetW, b.height + pad });
            // The write comes before && ok, so every file is attempted even after an earlier
            // failure.
            ok = writePng (enlarged (row, 10), directory.getChildFile (juce::String ("row_") + b.name + "_x10.png")) && ok;
            y += b.height + pad;
        }
    }

    ok = writePng (sheet, directory.getChildFile ("buttons.png")) && ok;
    ok = writePng (enlarged (sheet, 6), directory.getChildFile ("buttons_x6.png")) && ok;

    // Each image at full size on the panel ground.
    for (const auto& [name, image] : images)
    {
        juce::Image onGround (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
        juce::Graphics g (onGround);
        g.fillAll (juce::Colour (panelGround));
        // Drawn over the panel ground so that transparent parts look as they do behind the image
        // in the editor.
        g.drawImageAt (image, 0, 0);
        ok = writePng (onGround, directory.getChildFile ("full_" + name)) && ok;
    }
    return ok;
}
} // namespace zorvart
