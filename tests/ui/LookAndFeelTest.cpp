// The look-and-feel drawn into images and checked at chosen pixels: the face
// each font name gets, the knob's geometry and value text, the disabled knob
// and the tick colours of the toggles.

#include "ui/ZorvLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
    constexpr float startAngle = juce::MathConstants<float>::pi * 1.2f;
    constexpr float endAngle = juce::MathConstants<float>::pi * 2.8f;

    juce::uint32 argbAt (const juce::Image& image, float x, float y)
    {
        return image.getPixelAt ((int) std::floor (x), (int) std::floor (y)).getARGB();
    }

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
        EXPECT_NE (roboto.get(), jura.get());
        EXPECT_TRUE (roboto->getName().startsWith ("Roboto")) << roboto->getName();
        EXPECT_TRUE (jura->getName().startsWith ("Jura")) << jura->getName();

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
            const auto face = lnf.getTypefaceForFont (juce::Font (c.name, 20.0f, juce::Font::bold));
            EXPECT_EQ (face.get(), c.roboto ? roboto.get() : jura.get());
        }

        // One pair of faces per process, whichever look-and-feel asks.
        ZorvLookAndFeel another;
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
            EXPECT_EQ (c.font.getStyleFlags(), juce::Font::plain);
            EXPECT_FLOAT_EQ (c.font.getHorizontalScale(), 1.0f);
            EXPECT_FLOAT_EQ (c.font.getExtraKerningFactor(), 0.0f);
        }
    }

    TEST (LookAndFeelColours, SchemeSetByTheConstructor)
    {
        ZorvLookAndFeel lnf;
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
        float centre, arcRadius, knobRadius;
        int textTop;
        int firstTextOnlyRow;   // rows below the ends of the ring hold the value text alone
    };

    class KnobTest : public ::testing::TestWithParam<KnobCase>
    {
    protected:
        KnobTest()
        {
            slider.setLookAndFeel (&lnf);
            slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            slider.setRange (0.0, 10.0);
            slider.setBounds (0, 0, GetParam().size, GetParam().size);
        }

        ~KnobTest() override { slider.setLookAndFeel (nullptr); }

        juce::Image draw (double value, float sliderPos)
        {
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
            g.drawFittedText (text, { 0, GetParam().textTop, size, 20 }, juce::Justification::centred, 1, 0.0f);
            return image;
        }

        // Compares the rows that hold the value text alone.
        ::testing::AssertionResult textBandMatches (const juce::Image& knob, const juce::Image& expected)
        {
            int inked = 0;

            for (int y = GetParam().firstTextOnlyRow; y < knob.getHeight(); ++y)
                for (int x = 0; x < knob.getWidth(); ++x)
                {
                    const auto got = knob.getPixelAt (x, y).getARGB();
                    const auto want = expected.getPixelAt (x, y).getARGB();

                    if (got != want)
                        return ::testing::AssertionFailure() << "pixel " << x << ", " << y << ": " << std::hex << got << " instead of " << want;

                    inked += (want >> 24) != 0 ? 1 : 0;
                }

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
        const auto innerRadius = k.knobRadius * 0.85f;

        // Half-way: the pointer points straight up, the value arc covers the
        // left half of the ring.
        const auto image = draw (5.0, 0.5f);

        EXPECT_EQ (argbAt (image, c + 0.5f * innerRadius, c), 0xff151515u) << "inner disc";
        EXPECT_EQ (argbAt (image, c + 0.5f * (innerRadius + k.knobRadius), c), 0xff000000u) << "black ring of the disc";
        EXPECT_EQ (argbAt (image, c + 0.5f * (k.knobRadius + k.arcRadius - 1.5f), c) >> 24, 0u) << "gap between disc and arc";
        EXPECT_EQ (argbAt (image, c + k.arcRadius, c), 0xff000000u) << "background arc at three o'clock";
        EXPECT_TRUE (sameColour (argbAt (image, c - k.arcRadius, c), 0xff878787u, 2))
            << "value arc at nine o'clock: 0xd0d0d0 at alpha 0.65 over black, got " << std::hex << argbAt (image, c - k.arcRadius, c);
        EXPECT_EQ (argbAt (image, c, c - 0.5f * k.knobRadius), 0xffd0d0d0u) << "pointer";
        EXPECT_EQ (argbAt (image, c, c - k.arcRadius - 2.0f) >> 24, 0u) << "outside the arc";

        // Nothing of the disc below its lower edge, where the text starts.
        EXPECT_EQ ((int) (c + k.knobRadius), k.textTop);
        EXPECT_TRUE (textBandMatches (image, expectedText ("5.0")));
    }

    TEST_P (KnobTest, DisabledKnobShowsRingAndDiscOnly)
    {
        const auto k = GetParam();
        const auto c = k.centre;
        slider.setEnabled (false);
        const auto image = draw (5.0, 0.5f);

        EXPECT_EQ (argbAt (image, c - k.arcRadius, c), 0xff000000u) << "no value arc";
        EXPECT_EQ (argbAt (image, c, c - 0.5f * k.knobRadius), 0xff151515u) << "no pointer";
        EXPECT_EQ (argbAt (image, c + 0.5f * (k.knobRadius * 0.85f + k.knobRadius), c), 0xff000000u) << "the disc stays";

        for (int y = k.firstTextOnlyRow; y < k.size; ++y)
            for (int x = 0; x < k.size; ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << "no value text at " << x << ", " << y;
    }

    TEST_P (KnobTest, TempoDivisionTextsOnlyOnTheSyncedRateKnob)
    {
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
            EXPECT_TRUE (textBandMatches (draw (c.value, (float) c.value / 10.0f), expectedText (c.text)));
        }
    }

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
        button.getProperties().set ("tick_reset", 2);
        EXPECT_EQ (disc (draw (button)), 0xffffd700u);
        EXPECT_EQ (disc (goldAgain), 0xffffd700u);

        reset.setLookAndFeel (nullptr);
    }

    TEST_F (ToggleTest, DiscShowsWhileOnOrHeldDown)
    {
        const auto off = draw (button);
        EXPECT_EQ (disc (off) >> 24, 0u);
        EXPECT_EQ (boxEdge (off), 0xff000000u);
        EXPECT_EQ (argbAt (off, 7.0f, 9.0f) >> 24, 0u) << "the box is an outline";

        EXPECT_EQ (disc (draw (button, true)), 0xffffffffu);

        button.setToggleState (true, juce::dontSendNotification);
        EXPECT_EQ (disc (draw (button)), 0xffffffffu);
    }

    TEST_F (ToggleTest, NarrowToggleShowsNoText)
    {
        button.setButtonText ("Sync");
        button.setToggleState (true, juce::dontSendNotification);
        const auto image = draw (button);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 20; x < image.getWidth(); ++x)
                EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;

        // Wide enough, the text starts at x = 25.
        button.setBounds (0, 0, 80, 18);
        const auto wide = draw (button);
        bool inked = false;

        for (int y = 0; y < wide.getHeight(); ++y)
        {
            for (int x = 20; x < 25; ++x)
                EXPECT_EQ (wide.getPixelAt (x, y).getAlpha(), 0);

            for (int x = 25; x < 78; ++x)
                inked = inked || wide.getPixelAt (x, y).getAlpha() != 0;
        }

        EXPECT_TRUE (inked);
    }
}
