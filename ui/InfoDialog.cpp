/*
 * Builds a 400 × 400 panel with a logo, a title and a version line, covered by a transparent
 * button the full size of the panel. Any click on it ends the panel's modal state with result 0
 * and hides it. The version text is refreshed whenever the panel paints, and the four children are
 * laid out in proportion to its size.
 */
#include "ui/InfoDialog.h"

#include "BinaryData.h"

InfoDialog::InfoDialog()
{
    const auto logo = juce::ImageCache::getFromMemory (BinaryData::logo_png, BinaryData::logo_pngSize);

    logoButton = std::make_unique<juce::ImageButton> ("logo_button");
    logoButton->setButtonText ({});
    // Arguments: the button keeps its own size, and the image scales with the button while keeping
    // its proportions; only the normal state has an image.
    logoButton->setImages (false, true, true,
                           logo, 1.0f, juce::Colour (0x00000000),
                           juce::Image(), 1.0f, juce::Colour (0x00000000),
                           juce::Image(), 1.0f, juce::Colour (0x00000000),
                           0.0f);
    logoButton->addListener (this);
    addAndMakeVisible (*logoButton);

    titleLabel = std::make_unique<juce::Label> ("zorv_label", juce::translate ("ZORV"));
    titleLabel->setFont (juce::Font ("Roboto", "Regular", 60.0f).withExtraKerningFactor (0.25f));
    titleLabel->setJustificationType (juce::Justification::centred);
    titleLabel->setColour (juce::Label::textColourId, juce::Colour (0xe0ffd05b));
    titleLabel->setEditable (false, false, false);
    addAndMakeVisible (*titleLabel);

    versionLabel = std::make_unique<juce::Label> ("version_label", juce::translate ("version 0.0.0.0"));
    versionLabel->setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), "Regular", 16.0f));
    versionLabel->setJustificationType (juce::Justification::centred);
    versionLabel->setColour (juce::Label::textColourId, juce::Colour (0x90ffd05b));
    versionLabel->setEditable (false, false, false);
    addAndMakeVisible (*versionLabel);

    // Added last so that it lies over everything and takes every click.
    clickArea = std::make_unique<juce::ImageButton> ("background_button");
    clickArea->setButtonText ({});
    // With no images, this button draws nothing and only catches clicks.
    clickArea->setImages (false, true, true,
                          juce::Image(), 1.0f, juce::Colour (0x00000000),
                          juce::Image(), 1.0f, juce::Colour (0x00000000),
                          juce::Image(), 1.0f, juce::Colour (0x00000000),
                          0.0f);
    clickArea->addListener (this);
    addAndMakeVisible (*clickArea);

    setSize (400, 400);
}

InfoDialog::~InfoDialog()
{
    // Listeners are removed while both buttons still exist; they are destroyed after this body
    // returns.
    clickArea->removeListener (this);
    logoButton->removeListener (this);
}

void InfoDialog::paint (juce::Graphics& g)
{
    // The version the plug-in reports to hosts, not a copy kept here.
    versionLabel->setText (juce::translate ("version ") + JucePlugin_VersionString, juce::dontSendNotification);

    g.fillAll (juce::Colour (0xffc0c0c0));
    g.setColour (juce::Colour (0xff2a2a2a));
    // A light fill with a dark rectangle inset by 2 pixels on every side leaves a 2-pixel border;
    // at 400 × 400 the dark part is 396 × 396 at (2, 2).
    g.fillRect (2, 2, getWidth() - 4, getHeight() - 4);
}

void InfoDialog::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // The 150 × 75 logo sits just left of the centre line, above the title; at 400 × 400 it lands
    // at (124, 55).
    logoButton->setBounds (juce::roundToInt ((float) w * 0.4986f) - 75, juce::roundToInt ((float) h * 0.5f) - 145, 150, 75);
    titleLabel->setBounds (w / 2 - 135, juce::roundToInt ((float) h * 0.5f) - 60, 300, 60);
    // The left edge works out to 0 for any even width, so the label spans the whole width and its
    // centred text sits on the middle.
    versionLabel->setBounds (juce::roundToInt ((float) w * 0.5f) - w / 2, juce::roundToInt ((float) h * 0.5f), w, 24);
    clickArea->setBounds (0, 0, w, h);
}

void InfoDialog::buttonClicked (juce::Button* button)
{
    if (button == clickArea.get())
    {
        // Result 0 goes to whatever runs the panel modally; hiding it also removes it from view
        // when it is not run modally.
        exitModalState (0);
        setVisible (false);
    }
}
