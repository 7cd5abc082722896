// The look-and-feel drawn into images and checked at chosen pixels: the face
// each font name gets, the knob's geometry and value text, the disabled knob
// and the tick colours of the toggles.

#include "ui/ZorvLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
    // Angles are measured clockwise from twelve o'clock: 1.2π is 216° and 2.8π is 504°, a sweep of
    // 288°. The gap is centred at the bottom and the middle of the sweep, 2π, points straight up.
    constexpr float startAngle = juce::MathConstants<float>::pi * 1.2f;
    constexpr float endAngle = juce::MathConstants<float>::pi * 2.8f;

    // Float coordinates are floored, so (11.4, 8.5) reads pixel (11, 8).
    juce::uint32 argbAt (const juce::Image& image, float x, float y)
    {
        return image.getPixelAt ((int) std::floor (x), (int) std::floor (y)).getARGB();
    }

    // Compares all four 8-bit channels, alpha included. For example, 0xff878787 and 0xff898787
    // differ by 2 in red and pass with a tolerance of 2.
    bool sameColour (juce::uint32 a, juce::uint32 b, int tolerance)
    {
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs ((int) ((a >> shift) & 0xff) - (int) ((b >> shift) & 0xff)) > tolerance)
                return false;

        return true;
    }

    //==============================================================================
    TEST (LookAndFeelFonts, OnlyTheNameRobotoGetsRobotoLight)
    {
        ZorvLookAndFeel lnf;
        const auto roboto = lnf.getTypefaceForFont (juce::Font ("Roboto", "Regular", 12.0f));
        const auto jura = lnf.getTypefaceForFont (juce::Font ("Jura", "Regular", 12.0f));

        ASSERT_NE (roboto, nullptr);
        ASSERT_NE (jura, nullptr);
        // The two names must give two different face objects.
        EXPECT_NE (roboto.get(), jura.get());
        EXPECT_TRUE (roboto->getName().startsWith ("Roboto")) << roboto->getName();
        EXPECT_TRUE (jura->getName().startsWith ("Jura")) << jura->getName();

        // Only the exact name "Roboto" gives Roboto. Case variants, a leading space, the longer
        // "Roboto Light" and the platform's default names all fall back to Jura.
        const struct { juce::String name; bool roboto; } cases[] = {
            { "Roboto", true },
            { "Jura", false },
            { "Roboto Light", false },
            { "roboto", false },
            { "ROBOTO", false },
            { " Roboto", false },
            { juce::Font::getDefaultSansSerifFontName(), false },
            { juce::Font::getDefaultSerifFontName(), false },
            { "DejaVu Sans", false },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Bold style and a height of 20 do not change which face is chosen.
            const auto face = lnf.getTypefaceForFont (juce::Font (c.name, 20.0f, juce::Font::bold));
            EXPECT_EQ (face.get(), c.roboto ? roboto.get() : jura.get());
        }

        // One pair of faces per process, whichever look-and-feel asks.
        ZorvLookAndFeel another;
        // A second look-and-feel gets the very same face objects, and a default Font gets Jura.
        EXPECT_EQ (another.getTypefaceForFont (juce::Font ("Roboto", 5.0f, 0)).get(), roboto.get());
        EXPECT_EQ (another.getTypefaceForFont (juce::Font()).get(), jura.get());
    }

    TEST (LookAndFeelFonts, MenuComboAndTextButtonFonts)
    {
        ZorvLookAndFeel lnf;
        const auto jura = lnf.getTypefaceForFont (juce::Font ("Jura", 12.0f, 0));
        const auto roboto = lnf.getTypefaceForFont (juce::Font ("Roboto", 12.0f, 0));

        juce::ComboBox combo;
        juce::TextButton button;

        // Text button fonts are 0.65 of the button height: 30 × 0.65 = 19.5 and 20 × 0.65 = 13.
        const struct { const char* what; juce::Font font; juce::Typeface* face; float height; } cases[] = {
            { "menu", lnf.getMenuFont(), jura.get(), 16.0f },
            { "popup menu", lnf.getPopupMenuFont(), jura.get(), 16.0f },
            { "combo box", lnf.getComboBoxFont (combo), jura.get(), 16.0f },
            { "text button 30 px", lnf.getTextButtonFont (button, 30), roboto.get(), 19.5f },
            { "text button 20 px", lnf.getTextButtonFont (button, 20), roboto.get(), 13.0f },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            EXPECT_EQ (c.font.getTypefacePtr().get(), c.face);
            EXPECT_FLOAT_EQ (c.font.getHeight(), c.height);
            // Every font is plain, with no horizontal squeeze and no extra kerning.
            EXPECT_EQ (c.font.getStyleFlags(), juce::Font::plain);
            EXPECT_FLOAT_EQ (c.font.getHorizontalScale(), 1.0f);
            EXPECT_FLOAT_EQ (c.font.getExtraKerningFactor(), 0.0f);
        }
    }

    TEST (LookAndFeelColours, SchemeSetByTheConstructor)
    {
        ZorvLookAndFeel lnf;
        // Colours are ARGB. A value such as 0x80000000 for the button colour is black at half
        // alpha.
        const struct { int id; juce::uint32 colour; } cases[] = {
            { juce::BubbleComponent::backgroundColourId, 0xffd3d3d3 },
            { juce::ComboBox::outlineColourId, 0xff000000 },
            { juce::ComboBox::backgroundColourId, 0xff2e2e2e },
            { juce::ComboBox::arrowColourId, 0xffffd700 },
            { juce::PopupMenu::headerTextColourId, 0xc0ffd05b },
            { juce::TextButton::buttonColourId, 0x80000000 },
            { juce::TextButton::textColourOnId, 0xff000000 },
            { juce::Slider::trackColourId, 0xff505050 },
            { juce::Slider::thumbColourId, 0xffd0d0d0 },
            { juce::TooltipWindow::textColourId, 0xff000000 },
            { juce::Slider::rotarySliderOutlineColourId, 0xff000000 },
            { juce::Slider::rotarySliderFillColourId, 0xffd0d0d0 },
            // Not in the table: the framework's dark scheme stays.
            { juce::ResizableWindow::backgroundColourId, juce::LookAndFeel_V4().findColour (juce::ResizableWindow::backgroundColourId).getARGB() },
        };

        for (const auto& c : cases)
            EXPECT_EQ (lnf.findColour (c.id).getARGB(), c.colour) << std::hex << c.id;
    }

    //==============================================================================
    // A knob drawn at (0, 0) with the framework's default rotary angles.
    struct KnobCase
    {
        int size;
        // centre is half the size, and knobRadius is 0.75 of arcRadius in both cases, for example
        // 21 × 0.75 = 15.75.
        float centre, arcRadius, knobRadius;
        // textTop is the integer part of centre + knobRadius, for example 32.5 + 15.75 = 48.25,
        // giving 48.
        int textTop;
        // In both cases this is textTop + 4.
        int firstTextOnlyRow;   // rows below the ends of the ring hold the value text alone
    };

    class KnobTest : public ::testing::TestWithParam<KnobCase>
    {
    protected:
        KnobTest()
        {
            // The slider is detached again in the destructor body, before either member is
            // destroyed.
            slider.setLookAndFeel (&lnf);
            slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            // A 0..10 range makes sliderPos equal to value / 10, which the tests pass in alongside
            // the value.
            slider.setRange (0.0, 10.0);
            slider.setBounds (0, 0, GetParam().size, GetParam().size);
        }

        ~KnobTest() override { slider.setLookAndFeel (nullptr); }

        juce::Image draw (double value, float sliderPos)
        {
            // The value is set on the slider for the look-and-feel to read for the text, while the
            // position comes separately through sliderPos, so the two must agree.
            slider.setValue (value, juce::dontSendNotification);
            const auto size = GetParam().size;
            juce::Image image (juce::Image::ARGB, size, size, true);
            juce::Graphics g (image);
            lnf.drawRotarySlider (g, 0, 0, size, size, sliderPos, startAngle, endAngle, slider);
            return image;
        }

        // The value text as the knob should draw it: Jura 15 in the fill colour,
        // centred in the rectangle below the disc.
        juce::Image expectedText (const juce::String& text)
        {
            const auto size = GetParam().size;
            juce::Image image (juce::Image::ARGB, size, size, true);
            juce::Graphics g (image);
            g.setColour (juce::Colour (0xffd0d0d0));
            g.setFont (juce::Font (lnf.getTypefaceForFont (juce::Font ("Jura", 15.0f, 0))).withHeight (15.0f));
            // The text is fitted into a 20-pixel-high band starting at textTop, on one line, with
            // no minimum horizontal scale.
            g.drawFittedText (text, { 0, GetParam().textTop, size, 20 }, juce::Justification::centred, 1, 0.0f);
            return image;
        }

        // Compares the rows that hold the value text alone.
        ::testing::AssertionResult textBandMatches (const juce::Image& knob, const juce::Image& expected)
        {
            int inked = 0;

            // Pixels are compared exactly from the first text-only row to the bottom, and the
            // first difference fails the check.
            for (int y = GetParam().firstTextOnlyRow; y < knob.getHeight(); ++y)
                for (int x = 0; x < knob.getWidth(); ++x)
                {
                    const auto got = knob.getPixelAt (x, y).getARGB();
                    const auto want = expected.getPixelAt (x, y).getARGB();

                    if (got != want)
                        return ::testing::AssertionFailure() << "pixel " << x << ", " << y << ": " << std::hex << got << " instead of " << want;

                    inked += (want >> 24) != 0 ? 1 : 0;
                }

            // Two empty bands would match pixel for pixel, so an expected image with no ink there
            // counts as a failure.
            if (inked == 0)
                return ::testing::AssertionFailure() << "no text in the band";

            return ::testing::AssertionSuccess();
        }

        ZorvLookAndFeel lnf;
        juce::Slider slider;
    };

    TEST_P (KnobTest, RingDiscPointerAndValueArcWhereTheGeometrySaysSo)
    {
        const auto k = GetParam();
        const auto c = k.centre;
        // For the 65-pixel knob, 15.75 × 0.85 is about 13.39.
        const auto innerRadius = k.knobRadius * 0.85f;

        // Half-way: the pointer points straight up, the value arc covers the
        // left half of the ring.
        const auto image = draw (5.0, 0.5f);

        // For the 65-pixel knob, these points fall at x ≈ 39.2, 47.1, 50.1 and 53.5, and the value
        // arc is sampled at 32.5 - 21 = 11.5.
        EXPECT_EQ (argbAt (image, c + 0.5f * innerRadius, c), 0xff151515u) << "inner disc";
        EXPECT_EQ (argbAt (image, c + 0.5f * (innerRadius + k.knobRadius), c), 0xff000000u) << "black ring of the disc";
        EXPECT_EQ (argbAt (image, c + 0.5f * (k.knobRadius + k.arcRadius - 1.5f), c) >> 24, 0u) << "gap between disc and arc";
        EXPECT_EQ (argbAt (image, c + k.arcRadius, c), 0xff000000u) << "background arc at three o'clock";
        // 0xd0 is 208, and 208 × 0.65 ≈ 135, which is 0x87.
        EXPECT_TRUE (sameColour (argbAt (image, c - k.arcRadius, c), 0xff878787u, 2))
            << "value arc at nine o'clock: 0xd0d0d0 at alpha 0.65 over black, got " << std::hex << argbAt (image, c - k.arcRadius, c);
        EXPECT_EQ (argbAt (image, c, c - 0.5f * k.knobRadius), 0xffd0d0d0u) << "pointer";
        // Two pixels above the arc, at twelve o'clock, nothing is drawn.
        EXPECT_EQ (argbAt (image, c, c - k.arcRadius - 2.0f) >> 24, 0u) << "outside the arc";

        // Nothing of the disc below its lower edge, where the text starts.
        EXPECT_EQ ((int) (c + k.knobRadius), k.textTop);
        EXPECT_TRUE (textBandMatches (image, expectedText ("5.0")));
    }

    TEST_P (KnobTest, DisabledKnobShowsRingAndDiscOnly)
    {
        const auto k = GetParam();
        const auto c = k.centre;
        // A disabled knob is drawn with the same value and position, to show that only the enabled
        // state changes.
        slider.setEnabled (false);
        const auto image = draw (5.0, 0.5f);

        EXPECT_EQ (argbAt (image, c - k.arcRadius, c), 0xff000000u) << "no value arc";
        EXPECT_EQ (argbAt (image, c, c - 0.5f * k.knobRadius), 0xff151515u) << "no pointer";
        EXPECT_EQ (argbAt (image, c + 0.5f * (k.knobRadius * 0.85f + k.knobRadius), c), 0xff000000u) << "the disc stays";

        // Every pixel of the text band is fully transparent.
        for (int y = k.firstTextOnlyRow; y < k.size; ++y)
            for (int x = 0; x < k.size; ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << "no value text at " << x << ", " << y;
    }

    TEST_P (KnobTest, TempoDivisionTextsOnlyOnTheSyncedRateKnob)
    {
        // Only the exact, case-sensitive name lfo_sub_slider shows divisions, and only for values
        // below 5, whose integer part picks the text. Other values and other names show one
        // decimal place; 3.25, for example, shows as 3.2.
        const struct { const char* name; double value; const char* text; } cases[] = {
            { "lfo_sub_slider", 0.0, "1/2" },
            { "lfo_sub_slider", 1.0, "1/4" },
            { "lfo_sub_slider", 2.0, "1/8" },
            { "lfo_sub_slider", 3.0, "1/16" },
            { "lfo_sub_slider", 4.0, "1/32" },
            { "lfo_sub_slider", 2.7, "1/8" },    // truncated, not rounded
            { "lfo_sub_slider", 5.0, "5.0" },
            { "lfo_sub_slider", 6.5, "6.5" },
            { "lfo_rate_slider", 2.0, "2.0" },
            { "LFO_SUB_SLIDER", 1.0, "1.0" },
            { "", 0.0, "0.0" },
            { "", 3.25, "3.2" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (c.value));
            slider.setName (c.name);
            // The position is value / 10 to match the 0..10 range.
            EXPECT_TRUE (textBandMatches (draw (c.value, (float) c.value / 10.0f), expectedText (c.text)));
        }
    }

    // Two knob sizes, with test names such as "65px".
    INSTANTIATE_TEST_SUITE_P (Sizes, KnobTest,
                              ::testing::Values (KnobCase { 65, 32.5f, 21.0f, 15.75f, 48, 52 },
                                                 KnobCase { 60, 30.0f, 18.5f, 13.875f, 43, 47 }),
                              [] (const auto& testInfo) { return juce::String (testInfo.param.size).toStdString() + "px"; });

    //==============================================================================
    // A 25 x 18 toggle: tick box 14.85 px square at (4, 1.575), disc in
    // (8, 5.575, 6.85, 6.85).
    class ToggleTest : public ::testing::Test
    {
    protected:
        ToggleTest()
        {
            button.setLookAndFeel (&lnf);
            button.setBounds (0, 0, 25, 18);
        }

        ~ToggleTest() override { button.setLookAndFeel (nullptr); }

        juce::Image draw (juce::ToggleButton& b, bool down = false)
        {
            juce::Image image (juce::Image::ARGB, b.getWidth(), b.getHeight(), true);
            juce::Graphics g (image);
            lnf.drawToggleButton (g, b, false, down);
            return image;
        }

        // The disc probe reads pixel (11, 8), inside the disc's 8..14.85 by 5.575..12.425. The
        // box-edge probe reads pixel (4, 9) on the box's left side at x = 4.
        static juce::uint32 disc (const juce::Image& image) { return argbAt (image, 11.4f, 8.5f); }
        static juce::uint32 boxEdge (const juce::Image& image) { return argbAt (image, 4.5f, 9.0f); }

        ZorvLookAndFeel lnf;
        juce::ToggleButton button;
    };

    TEST_F (ToggleTest, TickResetGivesAGoldDiscAndTheNextPlainToggleIsWhiteAgain)
    {
        juce::ToggleButton reset;
        reset.setLookAndFeel (&lnf);
        reset.setBounds (0, 0, 25, 18);
        // A tick_reset of 1 marks this toggle for the gold disc.
        reset.getProperties().set ("tick_reset", 1);
        reset.setToggleState (true, juce::dontSendNotification);
        button.setToggleState (true, juce::dontSendNotification);

        const auto gold = draw (reset);
        const auto white = draw (button);

        EXPECT_EQ (disc (gold), 0xffffd700u);
        EXPECT_EQ (boxEdge (gold), 0xff000000u);
        EXPECT_EQ (disc (white), 0xffffffffu);
        EXPECT_EQ (boxEdge (white), 0xff000000u);

        // Another value leaves the colours as the last toggle drawn set them.
        const auto goldAgain = draw (reset);
        // Since reset was drawn just before, this button comes out gold: a value of 2 neither sets
        // nor clears the gold.
        button.getProperties().set ("tick_reset", 2);
        EXPECT_EQ (disc (draw (button)), 0xffffd700u);
        EXPECT_EQ (disc (goldAgain), 0xffffd700u);

        // Detached as the fixture's button is, before the look-and-feel goes.
        reset.setLookAndFeel (nullptr);
    }

    TEST_F (ToggleTest, DiscShowsWhileOnOrHeldDown)
    {
        const auto off = draw (button);
        EXPECT_EQ (disc (off) >> 24, 0u);
        EXPECT_EQ (boxEdge (off), 0xff000000u);
        // (7, 9) lies inside the box but off its outline, and is transparent.
        EXPECT_EQ (argbAt (off, 7.0f, 9.0f) >> 24, 0u) << "the box is an outline";

        // Held down, the disc shows even while the toggle is off.
        EXPECT_EQ (disc (draw (button, true)), 0xffffffffu);

        button.setToggleState (true, juce::dontSendNotification);
        EXPECT_EQ (disc (draw (button)), 0xffffffffu);
    }

    TEST_F (ToggleTest, NarrowToggleShowsNoText)
    {
        button.setButtonText ("Sync");
        button.setToggleState (true, juce::dontSendNotification);
        const auto image = draw (button);

        // In the 25-pixel toggle, columns 20 to 24 stay transparent, so none of the "Sync" text is
        // drawn.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 20; x < image.getWidth(); ++x)
                EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;

        // Wide enough, the text starts at x = 25.
        button.setBounds (0, 0, 80, 18);
        const auto wide = draw (button);
        bool inked = false;

        for (int y = 0; y < wide.getHeight(); ++y)
        {
            // In the 80-pixel toggle, columns 20 to 24 stay empty, and ink must appear somewhere
            // between 25 and 77.
            for (int x = 20; x < 25; ++x)
                EXPECT_EQ (wide.getPixelAt (x, y).getAlpha(), 0);

            for (int x = 25; x < 78; ++x)
                inked = inked || wide.getPixelAt (x, y).getAlpha() != 0;
        }

        EXPECT_TRUE (inked);
    }
}

namespace
{
    //==============================================================================
    // Linear sliders drawn straight through the look-and-feel.
    class LinearSliderTest : public ::testing::Test
    {
    protected:
        LinearSliderTest() { slider.setLookAndFeel (&lnf); }
        ~LinearSliderTest() override { slider.setLookAndFeel (nullptr); }

        juce::Image draw (int x, int y, int width, int height, float sliderPos)
        {
            // The image takes the slider's bounds, while the drawing area is given explicitly. The
            // minimum and maximum positions are passed as 0, since no style here draws two or
            // three thumbs.
            juce::Image image (juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true);
            juce::Graphics g (image);
            lnf.drawLinearSlider (g, x, y, width, height, sliderPos, 0.0f, 0.0f, slider.getSliderStyle(), slider);
            return image;
        }

        ZorvLookAndFeel lnf;
        juce::Slider slider;
    };

    TEST_F (LinearSliderTest, StereoSpreadSlidersGiveUpTheirInnerIndent)
    {
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setBounds (0, 0, 40, 24);

        // Without the property, or with 0, there is an indent of 12 at both ends: 40 - 24 = 16
        // wide. A value of 1 drops the left indent (0..28), and -1 drops the right one (12..40).
        const struct { juce::var side; juce::Rectangle<int> bounds; } cases[] = {
            { juce::var(), { 12, 0, 16, 24 } },   // the framework's indent of 12 at both ends
            { 0, { 12, 0, 16, 24 } },
            { 1, { 0, 0, 28, 24 } },
            { -1, { 12, 0, 28, 24 } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.side.toString());
            // An empty var still sets the property, with a void value.
            slider.getProperties().set ("stereo_width", c.side);
            EXPECT_EQ (lnf.getSliderLayout (slider).sliderBounds, c.bounds);
        }
    }

    TEST_F (LinearSliderTest, StereoSpreadBarFillsFromItsInnerEnd)
    {
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setBounds (0, 0, 40, 24);
        slider.getProperties().set ("stereo_width", -1);

        // The left slider of the pair, drawn in (12, 0, 28, 24), thumb at x = 26:
        // its value bar runs from the right end (40) to the thumb.
        const auto image = draw (12, 0, 28, 24, 26.0f);

        // x = 36 lies between the thumb at 26 and the right end at 40. 16.8 is 0.7 of the 24-pixel
        // height, and the radius of 9.6 is 0.4 of it.
        EXPECT_EQ (argbAt (image, 36.0f, 5.0f), 0xff505050u) << "value bar, 16.8 px thick";
        EXPECT_EQ (argbAt (image, 28.0f, 4.0f), 0xff505050u) << "the thumb's flat side faces the bar";
        EXPECT_EQ (argbAt (image, 18.0f, 12.0f), 0xffd0d0d0u) << "half-disc thumb of radius 9.6, round side outwards";
        EXPECT_EQ (argbAt (image, 14.0f, 8.0f) >> 24, 0u) << "nothing beyond the thumb but";
        EXPECT_GT (image.getPixelAt (14, 11).getAlpha(), 0) << "the 1 px background line";
        // The background line is drawn dark, with no red.
        EXPECT_EQ (image.getPixelAt (14, 11).getRed(), 0);
    }

    TEST_F (LinearSliderTest, VolumeWedgeRisesToTheRightAndFillsUpToTheThumb)
    {
        slider.setSliderStyle (juce::Slider::LinearBar);
        slider.setBounds (0, 0, 100, 24);
        slider.getProperties().set ("output_volume", 1);

        // The framework's bar area (1, 1, 98, 22); thumb at x = 51.
        const auto image = draw (1, 1, 98, 22, 50.0f);

        // The probes follow the wedge as it rises from left to right. Near the quiet end only the
        // lowest rows are filled, at x = 45.5 the fill reaches y = 15.5, and past the thumb the
        // wedge is black up to its full height at the right.
        EXPECT_EQ (argbAt (image, 5.5f, 20.5f), 0xffd0d0d0u) << "value part at the quiet end";
        EXPECT_EQ (argbAt (image, 45.5f, 15.5f), 0xffd0d0d0u) << "value part below the slope";
        EXPECT_EQ (argbAt (image, 80.5f, 15.5f), 0xff000000u) << "wedge beyond the thumb";
        EXPECT_EQ (argbAt (image, 96.5f, 5.5f), 0xff000000u) << "full height at the right";
        EXPECT_EQ (argbAt (image, 5.5f, 8.5f) >> 24, 0u) << "above the wedge's thin end";
        EXPECT_EQ (argbAt (image, 45.5f, 5.5f) >> 24, 0u) << "above the slope";
    }

    TEST_F (LinearSliderTest, LedThumbIsAGoldBarCrossedByABlackLine)
    {
        slider.setSliderStyle (juce::Slider::LinearVertical);
        slider.setBounds (0, 0, 12, 100);
        slider.getProperties().set ("LED", true);

        // Thumb 12 x 6 at y = 47..53, line from x = 3 to 9 at y = 50.
        const auto image = draw (0, 0, 12, 100, 50.0f);

        EXPECT_EQ (argbAt (image, 1.5f, 51.5f), 0xffc8aa60u) << "thumb";
        EXPECT_EQ (argbAt (image, 10.5f, 48.5f), 0xffc8aa60u) << "thumb beyond the line's end";
        // The line is checked with a bound rather than an exact colour, because its edges are
        // antialiased.
        EXPECT_LT (image.getPixelAt (6, 50).getRed(), 0x60) << "black line across the middle";
        EXPECT_EQ (argbAt (image, 6.0f, 80.0f), 0xff505050u) << "value track below the thumb, 3 px wide";
        EXPECT_EQ (argbAt (image, 6.0f, 20.0f), 0xff000000u) << "background track above it";
        EXPECT_EQ (argbAt (image, 1.5f, 20.0f) >> 24, 0u);
        // (6, 45.5) lies above the thumb's top at 47, on the black background track, which shows
        // the thumb is 6 pixels high and not 12.
        EXPECT_EQ (argbAt (image, 6.0f, 45.5f), 0xff000000u) << "the thumb is half as high as wide";
    }

    //==============================================================================
    TEST (TextButtonBody, PressedShiftsDisabledFadesHoverChangesNothing)
    {
        ZorvLookAndFeel lnf;
        juce::TextButton button;
        button.setLookAndFeel (&lnf);
        button.setBounds (0, 0, 60, 20);
        const juce::Colour colour (0xff336699);

        const auto draw = [&] (bool highlighted, bool down)
        {
            juce::Image image (juce::Image::ARGB, 60, 20, true);
            juce::Graphics g (image);
            lnf.drawButtonBackground (g, button, colour, highlighted, down);
            return image;
        };

        // The expected body colour is the given colour with its saturation scaled by 0.9.
        const auto unfocused = colour.withMultipliedSaturation (0.9f);

        const auto normal = draw (false, false);
        EXPECT_TRUE (sameColour (argbAt (normal, 30, 10), unfocused.getARGB(), 1)) << std::hex << argbAt (normal, 30, 10);
        EXPECT_EQ (argbAt (normal, 0, 10), 0xff000000u) << "black outline, 2 px";
        EXPECT_EQ (argbAt (normal, 30, 0), 0xff000000u);
        EXPECT_EQ (argbAt (draw (true, false), 30, 10), argbAt (normal, 30, 10)) << "hover changes nothing";
        // Pressed, the body takes the colour contrasting by 0.2 with the unpressed body.
        EXPECT_TRUE (sameColour (argbAt (draw (false, true), 30, 10), unfocused.contrasting (0.2f).getARGB(), 1));

        button.setEnabled (false);
        // Disabled, the body's alpha is halved, and a wider tolerance of 3 allows for blending.
        EXPECT_TRUE (sameColour (argbAt (draw (false, false), 30, 10), unfocused.withMultipliedAlpha (0.5f).getARGB(), 3));

        // Detached before the look-and-feel is destroyed at the end of the test.
        button.setLookAndFeel (nullptr);
    }
}
