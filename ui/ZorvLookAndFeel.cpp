/*
 * Gives the editor its own look. The constructor sets the colour scheme, fonts come from two
 * typefaces embedded in the binary and held in one shared singleton, and the draw methods render
 * buttons, toggles, labels, combo box placeholder text and sliders. Every font goes through
 * getTypefaceForFont, and embeddedFont wraps the chosen face in a Font whose height and style the
 * callers set again. Sliders and toggles read per-widget properties to choose a variant, so the
 * same drawing calls serve several kinds of control.
 */
#include "ui/ZorvLookAndFeel.h"

#include "BinaryData.h"

namespace
{
    // Shared stroke width for the rotary knob's arcs and its pointer.
    constexpr float strokeWidth = 3.0f;

    // The tempo-synced LFO rate knob holds a note-value index, not a rate.
    juce::String knobValueText (const juce::Slider& slider)
    {
        const auto value = slider.getValue();

        // Only this slider maps its value to a note division; the value is truncated, so 2.7 gives
        // index 2, "1/8".
        if (slider.getName() == "lfo_sub_slider")
        {
            static const char* const divisions[] = { "1/2", "1/4", "1/8", "1/16", "1/32" };
            const auto index = (int) value;

            if (index >= 0 && index < (int) std::size (divisions))
                return divisions[index];
        }

        // Every other slider, and an index outside 0 to 4, shows one decimal: 3.14159 becomes
        // "3.1".
        return juce::String::formatted ("%.1f", value);
    }

    juce::Point<float> pointOnCircle (float cx, float cy, float distance, float angle)
    {
        // Angle 0 points straight up and angles grow clockwise, as in the rotary angles JUCE
        // passes: angle pi/2 at distance 10 from (50, 50) gives (60, 50).
        return { cx + distance * std::sin (angle), cy - distance * std::cos (angle) };
    }
}

// These are defaults for every component that uses this look; a colour set on the component itself
// still wins, because findColour checks the component first.
ZorvLookAndFeel::ZorvLookAndFeel()
{
    setColour (juce::BubbleComponent::backgroundColourId, juce::Colour (0xffd3d3d3));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff000000));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff2e2e2e));
    setColour (juce::ComboBox::textColourId, juce::Colour (0xffffffff));
    setColour (juce::ComboBox::arrowColourId, juce::Colour (0xffffd700));
    setColour (juce::ComboBox::focusedOutlineColourId, juce::Colour (0xff2e2e2e));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff2e2e2e));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xffffffff));
    setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xc0ffd05b));
    setColour (juce::TextButton::buttonColourId, juce::Colour (0x80000000));
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xffffffff));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffffffff));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xff000000));
    setColour (juce::Slider::backgroundColourId, juce::Colour (0xff000000));
    setColour (juce::Slider::trackColourId, juce::Colour (0xff505050));
    setColour (juce::Slider::thumbColourId, juce::Colour (0xffd0d0d0));
    setColour (juce::TooltipWindow::textColourId, juce::Colour (0xff000000));
    setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff000000));
    setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xffd0d0d0));
}

//==============================================================================
namespace
{
    // The two embedded faces, parsed once and shared by every editor of every
    // instance. They go with the framework's other shared objects when the
    // module shuts the framework down, so no glyph they cached outlives it.
    class EmbeddedTypefaces : public juce::DeletedAtShutdown
    {
    public:
        EmbeddedTypefaces() = default;

        // clearSingletonInstance resets the singleton pointer, so a later getInstance builds a new
        // object instead of returning this deleted one.
        ~EmbeddedTypefaces() override
        {
            clearSingletonInstance();
            roboto = nullptr;
            jura = nullptr;
        }

        // Each face is built once from the font bytes embedded in the binary, when the singleton
        // is first created.
        juce::Typeface::Ptr jura = juce::Typeface::createSystemTypefaceFor (BinaryData::JuraRegular_font,
                                                                            (size_t) BinaryData::JuraRegular_fontSize);
        juce::Typeface::Ptr roboto = juce::Typeface::createSystemTypefaceFor (BinaryData::RobotoLight_font,
                                                                              (size_t) BinaryData::RobotoLight_fontSize);

        // With false, getInstance may create a new instance after this one has been deleted.
        JUCE_DECLARE_SINGLETON (EmbeddedTypefaces, false)
    };

    JUCE_IMPLEMENT_SINGLETON (EmbeddedTypefaces)
}

juce::Typeface::Ptr ZorvLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    auto* faces = EmbeddedTypefaces::getInstance();
    // Only the typeface name is compared: "Roboto" gets Roboto Light whatever style is asked for,
    // and any other name, including the default sans-serif placeholder, gets Jura.
    return font.getTypefaceName() == "Roboto" ? faces->roboto : faces->jura;
}

juce::Font ZorvLookAndFeel::embeddedFont (const juce::Font& request)
{
    // The result carries only the face, so callers set height, style, scale and kerning again, as
    // getMenuFont and drawLabelText do.
    return juce::Font (getTypefaceForFont (request));
}

juce::Font ZorvLookAndFeel::getMenuFont()
{
    // The requested font only chooses Jura; the setters below give the result its 16 px height and
    // plain style.
    auto font = embeddedFont (juce::Font ("Jura", "Regular", 16.0f));
    font.setHeight (16.0f);
    font.setStyleFlags (juce::Font::plain);
    font.setHorizontalScale (1.0f);
    font.setExtraKerningFactor (0.0f);
    return font;
}

juce::Font ZorvLookAndFeel::getPopupMenuFont()
{
    // Popup menus and combo boxes both use the menu font, so their text matches.
    return getMenuFont();
}

juce::Font ZorvLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return getMenuFont();
}

juce::Font ZorvLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Text height is 65% of the button height: a 24 px button gets 15.6 px Roboto.
    const auto height = 0.65f * (float) buttonHeight;
    auto font = embeddedFont (juce::Font ("Roboto", "Regular", height));
    font.setHeight (height);
    font.setStyleFlags (juce::Font::plain);
    font.setHorizontalScale (1.0f);
    font.setExtraKerningFactor (0.0f);
    return font;
}

//==============================================================================
void ZorvLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                            bool, bool shouldDrawButtonAsDown)
{
    // Inset by half a pixel with a size one pixel smaller; jmax keeps a zero-size button from
    // giving a negative rectangle.
    const juce::Rectangle<float> bounds (0.5f, 0.5f,
                                         (float) juce::jmax (0, button.getWidth() - 1),
                                         (float) juce::jmax (0, button.getHeight() - 1));

    // Keyboard focus raises saturation by a factor of 1.3, otherwise it drops to 0.9; a disabled
    // button is drawn at half alpha.
    auto baseColour = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                                      .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

    // Hovering deliberately leaves the body alone; only a press shows.
    if (shouldDrawButtonAsDown)
        baseColour = baseColour.contrasting (0.2f);

    g.setColour (baseColour);
    g.fillRoundedRectangle (bounds, 1.0f);

    // The border uses the combo box outline colour, so buttons and combo boxes share one border
    // colour.
    g.setColour (button.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (bounds, 1.0f, 2.0f);
}

void ZorvLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The LFO phase-reset toggle ticks in gold, every other one in white.
    const auto tickReset = (int) button.getProperties().getWithDefault ("tick_reset", 0);

    // The colours are set on the look and feel itself, so they hold for every toggle drawn
    // afterwards; each call sets them again from its button's property, and a value other than 0
    // or 1 keeps what the last toggle set.
    if (tickReset == 0)
    {
        setColour (juce::ToggleButton::tickDisabledColourId, juce::Colour (0xff000000));
        setColour (juce::ToggleButton::tickColourId, juce::Colour (0xffffffff));
    }
    else if (tickReset == 1)
    {
        setColour (juce::ToggleButton::tickDisabledColourId, juce::Colour (0xff000000));
        setColour (juce::ToggleButton::tickColourId, juce::Colour (0xffffd700));
    }

    // The font is 75% of the height, capped at 15: a 16 px button gets 12, and the tick box is
    // then 13.2 px square, 4 px from the left and centred vertically.
    const auto fontSize = juce::jmin (15.0f, 0.75f * (float) button.getHeight());
    const auto tickWidth = 1.1f * fontSize;

    // A button that is pressed but not yet toggled already draws as ticked.
    drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tickWidth) * 0.5f, tickWidth, tickWidth,
                 button.getToggleState() || shouldDrawButtonAsDown, button.isEnabled(),
                 shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    // A default font maps to Jura; the second setFont keeps that face and changes only the height.
    g.setFont (embeddedFont (juce::Font()));
    g.setFont (fontSize);

    if (! button.isEnabled())
        g.setOpacity (0.5f);

    // Text starts 10 px after the rounded box width, not after the box's 4 px offset: a 13.2 px
    // box puts it at x 23; 2 px stay free at the right and jmax keeps the width non-negative.
    const auto textLeft = juce::roundToInt (tickWidth) + 10;
    const auto textWidth = juce::jmax (0, juce::jmax (0, button.getWidth() - textLeft) - 2);

    g.drawFittedText (button.getButtonText(), juce::Rectangle<int> (textLeft, -2, textWidth, button.getHeight()),
                      juce::Justification::centredLeft, 10, 0.0f);
}

void ZorvLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                                   bool ticked, bool, bool, bool)
{
    // The box outline uses the tick-disabled colour whether or not it is ticked; the dot is inset
    // 4 px on each side, and jmax stops a box under 8 px from giving a negative size.
    g.setColour (component.findColour (juce::ToggleButton::tickDisabledColourId));
    g.drawRect (juce::Rectangle<float> (x, y, w, h), 2.0f);

    if (ticked)
    {
        g.setColour (component.findColour (juce::ToggleButton::tickColourId));
        g.fillEllipse (x + 4.0f, y + 4.0f, juce::jmax (0.0f, w - 8.0f), juce::jmax (0.0f, h - 8.0f));
    }
}

//==============================================================================
void ZorvLookAndFeel::drawLabelText (juce::Graphics& g, juce::Label& label, const juce::String& text,
                                     juce::Rectangle<int> labelArea)
{
    // A disabled label's text and outline are drawn at half alpha.
    const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
    const auto labelFont = getLabelFont (label);

    // The label's own font decides the face: "Roboto" titles in Roboto
    // Light, everything else in Jura.
    auto font = embeddedFont (labelFont);
    // The embedded font has lost the label font's size and style, so each is copied back from it.
    font.setHeight (labelFont.getHeight());
    font.setStyleFlags (labelFont.getStyleFlags());
    font.setHorizontalScale (labelFont.getHorizontalScale());
    font.setExtraKerningFactor (labelFont.getExtraKerningFactor());

    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
    g.setFont (font);

    // The label's border is taken off first, so the text keeps the label's padding.
    const auto textArea = getLabelBorderSize (label).subtractedFrom (labelArea);

    // The line count is how many font heights fit: a 40 px area with a 16 px font allows 2 lines,
    // and never fewer than 1.
    g.drawFittedText (text, textArea, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) textArea.getHeight() / labelFont.getHeight())),
                      label.getMinimumHorizontalScale());
}

void ZorvLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    // While the label is being edited its editor shows the text, so only the background and
    // outline are drawn here.
    if (! label.isBeingEdited())
    {
        drawLabelText (g, label, label.getText(), label.getLocalBounds());
        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.5f));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    // The outline is drawn in every case; for a disabled label being edited no colour is set
    // above, so it takes the background colour set by fillAll.
    g.drawRect (label.getLocalBounds());
}

void ZorvLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    // The box's text for nothing selected names the current preset ("Default *",
    // a loaded file): it is drawn exactly as a chosen entry, in the box's own
    // text colour (which the box hands its label) and in the label's place,
    // not faded. The graphics context here is the box's, hence the offset.
    drawLabelText (g, label, box.getTextWhenNothingSelected(), label.getBounds());
}

//==============================================================================
void ZorvLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                        float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto outline = slider.findColour (juce::Slider::rotarySliderOutlineColourId);
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);

    // A 10 px margin comes off each side; jmax keeps a small slider from giving a negative size.
    const auto w = (float) juce::jmax (0, width - 20);
    const auto h = (float) juce::jmax (0, height - 20);
    const auto cx = (float) x + 10.0f + w / 2.0f;
    const auto cy = (float) y + 10.0f + h / 2.0f;
    // Example: an 80 by 100 area gives w 60, h 80, radius 30, arc radius 28.5 and knob radius
    // 21.375.
    const auto radius = juce::jmin (w, h) / 2.0f;
    const auto arcRadius = radius - 1.5f;
    // sliderPos is the value's proportion from 0 to 1, so 0.5 puts the pointer halfway between the
    // start and end angles.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    const juce::PathStrokeType arcStroke (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::square);

    juce::Path backgroundArc;
    backgroundArc.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (outline);
    g.strokePath (backgroundArc, arcStroke);

    // The disc is three quarters of the arc radius, which leaves a gap between the disc and the
    // ring.
    const auto knobRadius = 0.75 * (double) arcRadius;

    juce::Path disc;
    disc.addEllipse ((float) (cx - knobRadius), (float) (cy - knobRadius), (float) (2.0 * knobRadius), (float) (2.0 * knobRadius));
    g.setColour (juce::Colour (0xff000000));
    g.fillPath (disc);
    g.setColour (juce::Colour (0xff151515));
    // A second fill of the same disc, scaled to 85% about the centre, leaves a rim of the first
    // colour around it.
    g.fillPath (disc, juce::AffineTransform::scale (0.85f, 0.85f, cx, cy));

    // A disabled knob keeps only its ring and disc: no value to show.
    if (! slider.isEnabled())
        return;

    juce::Path valueArc;
    // The value arc runs from the start angle to the current angle, drawn over the background
    // ring.
    valueArc.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, rotaryStartAngle, angle, true);
    g.setColour (fill.withAlpha ((juce::uint8) 0xa6));
    g.strokePath (valueArc, arcStroke);

    juce::Path pointer;
    // The pointer runs from 20% to 75% of the knob radius along the current angle, so it stays on
    // the disc.
    pointer.startNewSubPath (pointOnCircle (cx, cy, (float) (0.2 * knobRadius), angle));
    pointer.lineTo (pointOnCircle (cx, cy, (float) (0.75 * knobRadius), angle));
    g.setColour (fill);
    g.strokePath (pointer, juce::PathStrokeType (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setFont (embeddedFont (juce::Font()));
    g.setFont (15.0f);
    // The value text goes in a 20 px strip starting at the disc's lower edge, across the full
    // slider width, on one line.
    g.drawFittedText (knobValueText (slider), juce::Rectangle<int> (x, (int) (cy + knobRadius), width, 20),
                      juce::Justification::centred, 1, 0.0f);
}

void ZorvLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                        float sliderPos, float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto& properties = slider.getProperties();
    // Each property has a default, so a slider that sets none of them gets the plain track and
    // round thumb.
    const auto outputVolume = (bool) properties.getWithDefault ("output_volume", false);
    const auto stereoWidth = (int) properties.getWithDefault ("stereo_width", 0);
    const auto led = (int) properties.getWithDefault ("LED", 0);

    const auto left = (float) x, top = (float) y, right = (float) (x + width), bottom = (float) (y + height);

    if (outputVolume)
    {
        // A wedge that grows from 6 px at the quiet end to the full height.
        juce::Path outline;
        outline.startNewSubPath (left, bottom);
        outline.lineTo (left, bottom - 6.0f);
        outline.lineTo (right, top);
        outline.lineTo (right, bottom);
        outline.lineTo (left, bottom);

        const auto valueRight = left + juce::jmin ((float) width, sliderPos);

        juce::Path value;
        value.startNewSubPath (left, bottom);
        value.lineTo (left, bottom - 6.0f);
        // With width 100, height 30 and sliderPos 50, the value edge's top is at top + 0.5 * 24 =
        // top + 12.
        value.lineTo (valueRight, top + (1.0f - sliderPos / (float) width) * ((float) height - 6.0f));
        value.lineTo (valueRight, bottom);
        value.lineTo (left, bottom);

        g.setColour (slider.findColour (juce::Slider::backgroundColourId));
        g.fillPath (outline);
        g.setColour (slider.findColour (juce::Slider::thumbColourId));
        g.fillPath (value);
        g.setColour (slider.findColour (juce::Slider::backgroundColourId));
        g.strokePath (outline, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        // The wedge variant has no thumb and skips the track drawing below.
        return;
    }

    const auto horizontal = slider.isHorizontal();
    // Spread sliders use a track 40% of the height; others use a quarter of the cross size, at
    // most 6 px: a 16 px high horizontal slider gets 4 px.
    const auto trackWidth = stereoWidth != 0 ? 0.4f * (float) height
                                             : juce::jmin (6.0f, horizontal ? 0.25f * (float) height : 0.25f * (float) width);

    const juce::Point<float> start = horizontal ? juce::Point<float> (left, top + (float) height / 2.0f)
                                                : juce::Point<float> (left + (float) width / 2.0f, bottom);
    const juce::Point<float> end = horizontal ? juce::Point<float> (right, top + (float) height / 2.0f)
                                              : juce::Point<float> (left + (float) width / 2.0f, top);

    juce::Path backgroundTrack;
    backgroundTrack.startNewSubPath (start);
    backgroundTrack.lineTo (end);
    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    // Spread sliders draw the background as a 1 px line, and their value track below is 70% of the
    // height.
    g.strokePath (backgroundTrack, juce::PathStrokeType (stereoWidth != 0 ? 1.0f : trackWidth,
                                                         juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // sliderPos is used directly as the thumb's x when horizontal or its y when vertical, in the
    // slider's own coordinates.
    const juce::Point<float> thumb = horizontal ? juce::Point<float> (sliderPos, top + (float) height / 2.0f)
                                                : juce::Point<float> (left + (float) width / 2.0f, sliderPos);

    // The left spread slider fills from its right end, towards the left.
    const auto origin = stereoWidth < 0 ? end : start;

    juce::Path valueTrack;
    valueTrack.startNewSubPath (origin);
    valueTrack.lineTo (thumb);
    g.setColour (slider.findColour (juce::Slider::trackColourId));
    g.strokePath (valueTrack, juce::PathStrokeType (stereoWidth != 0 ? 0.7f * (float) height : trackWidth,
                                                    juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (slider.findColour (juce::Slider::thumbColourId));

    if (stereoWidth != 0)
    {
        // Half a disc, flat side towards the track's origin.
        const auto r = trackWidth;
        const auto pi = juce::MathConstants<float>::pi;

        juce::Path halfDisc;
        halfDisc.startNewSubPath (thumb);
        // The path goes from the thumb's centre down by r, then along an arc, then back to the
        // centre; arcs run clockwise from straight up, so 0 to pi sweeps the right half and pi to
        // 2 pi the left.
        halfDisc.lineTo (thumb.x, thumb.y + r);
        halfDisc.addCentredArc (thumb.x, thumb.y, r, r, 0.0f,
                                stereoWidth > 0 ? 0.0f : pi,
                                stereoWidth > 0 ? pi : 2.0f * pi, false);
        halfDisc.closeSubPath();
        g.fillPath (halfDisc);
    }
    else if (led != 0)
    {
        // A rounded bar as wide as the slider and half as tall, centred on the thumb, crossed by a
        // line half the width long: a 20 px slider gets a 20 by 10 bar and a 10 px line.
        const auto w = (float) width;
        g.setColour (juce::Colour (0xffc8aa60));
        g.fillRoundedRectangle (thumb.x - w / 2.0f, thumb.y - w / 4.0f, w, w / 2.0f, 2.0f);
        g.setColour (juce::Colour (0xff000000));
        g.drawLine (thumb.x - w / 4.0f, thumb.y, thumb.x + w / 4.0f, thumb.y, 1.5f);
    }
    else
    {
        // The plain thumb is a circle whose diameter equals the track width.
        g.fillEllipse (juce::Rectangle<float> (trackWidth, trackWidth).withCentre (thumb));
    }
}

juce::Slider::SliderLayout ZorvLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    // Sliders without stereo_width keep the V2 layout unchanged.
    auto layout = LookAndFeel_V2::getSliderLayout (slider);
    const auto stereoWidth = (int) slider.getProperties().getWithDefault ("stereo_width", 0);

    if (stereoWidth == 0)
        return layout;

    // The two spread sliders give up their indent on the side facing each
    // other, so that their bars meet at the divider.
    const auto w = (float) layout.sliderBounds.getWidth();

    // The right spread slider (positive value) drops its left indent and keeps its right edge.
    if (stereoWidth > 0)
        layout.sliderBounds.setLeft (0);

    // The width grows by half of the indent: with a slider 100 wide and bounds 80 wide, the new
    // width is 90.
    layout.sliderBounds.setWidth ((int) (w + ((float) slider.getWidth() - w) * 0.5f));
    return layout;
}
