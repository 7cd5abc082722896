/*
 * Builds the editor's whole surface: the tool bar, control row and display area are each made from
 * the processor and parameter tree, and a logo button, a title label with an invisible button over
 * it and the information overlay are added. resized places every child at fixed pixel positions
 * and centres the overlay. buttonClicked handles the two buttons this component listens to: the
 * logo passes webSiteUrl to openInBrowser, and the title area shows the overlay as a modal
 * component.
 */
#include "ui/MainComponent.h"

#include "BinaryData.h"

namespace
{
    // The tool bar, the control row and the display area are each built with
    // the processor and the parameter tree, and named once they are added.
    template <typename Region>
    void addRegion (juce::Component& parent, std::unique_ptr<Region>& region, BRNAudioPluginProcessor& processor,
                    juce::AudioProcessorValueTreeState& state, const juce::String& name)
    {
        region = std::make_unique<Region> (processor, state);
        parent.addAndMakeVisible (*region);
        region->setName (name);
    }

    void setNoImages (juce::ImageButton& button)
    {
        // Three empty images with fully transparent overlays draw nothing, and an alpha threshold
        // of 0 makes every point in the bounds clickable whatever the image holds.
        button.setImages (false, true, true,
                          juce::Image(), 1.0f, juce::Colour (0x00000000),
                          juce::Image(), 1.0f, juce::Colour (0x00000000),
                          juce::Image(), 1.0f, juce::Colour (0x00000000),
                          0.0f);
    }
}

MainComponent::MainComponent (BRNAudioPluginProcessor& processorToUse, juce::AudioProcessorValueTreeState& state)
    : processor (processorToUse), valueTreeState (state)
{
    // Children stack in the order they are added: each later one is drawn above the earlier ones
    // and gets clicks first where they overlap.
    addRegion (*this, toolBar, processor, valueTreeState, "tool_bar");

    const auto logo = juce::ImageCache::getFromMemory (BinaryData::logo_png, BinaryData::logo_pngSize);

    // Fully transparent overlays: hovering or pressing the logo changes nothing.
    logoButton = std::make_unique<juce::ImageButton> ("zorv_image_button");
    logoButton->setButtonText ({});
    logoButton->addListener (this);
    logoButton->setImages (false, true, true,
                           logo, 1.0f, juce::Colour (0x00bf2121),
                           logo, 1.0f, juce::Colour (0x007a3e3e),
                           logo, 1.0f, juce::Colour (0x00000000),
                           0.0f);
    addAndMakeVisible (*logoButton);

    addRegion (*this, controlPanel, processor, valueTreeState, "control_panel");
    addRegion (*this, displayArea, processor, valueTreeState, "zorv_view");

    titleLabel = std::make_unique<juce::Label> ("zorv_title", juce::translate ("ZORV"));
    titleLabel->setFont (juce::Font ("Roboto", "Regular", 45.0f).withExtraKerningFactor (0.25f));
    titleLabel->setJustificationType (juce::Justification::centredLeft);
    titleLabel->setColour (juce::Label::textColourId, juce::Colour (0xc0ffd05b));
    titleLabel->setEditable (false, false, false);
    titleLabel->setBounds (0, 0, 180, 55);
    addAndMakeVisible (*titleLabel);

    // An invisible hot area over the title opens the overlay.
    infoButton = std::make_unique<juce::ImageButton> ("zorv_dialog_button");
    infoButton->setButtonText ({});
    infoButton->addListener (this);
    setNoImages (*infoButton);
    // Added after the title label, so it lies above it and takes the clicks over the title.
    addAndMakeVisible (*infoButton);

    // addChildComponent adds the overlay without showing it; added last, it sits above every other
    // child once made visible.
    addChildComponent (infoDialog);

    // setSize triggers resized, which dereferences every child pointer, so all children must exist
    // before this call.
    setSize (870, 580);
}

// The children go in a fixed order; the InfoDialog member is declared first, so it is destroyed
// last, after this body.
MainComponent::~MainComponent()
{
    toolBar.reset();
    logoButton.reset();
    controlPanel.reset();
    displayArea.reset();
    titleLabel.reset();
    infoButton.reset();
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff383838));
}

void MainComponent::resized()
{
    const auto w = getWidth();

    // Keeps whatever size the overlay already has and only centres it in this component.
    infoDialog.centreWithSize (infoDialog.getWidth(), infoDialog.getHeight());
    toolBar->setBounds (0, 55, w, 24);
    // Starts one pixel above the top and is 56 high, so it reaches the tool bar at y 55; at width
    // 870 it spans x 790 to 870.
    logoButton->setBounds (w - 80, -1, 80, 56);
    controlPanel->setBounds (0, 291, w, 280);
    displayArea->setBounds (0, 85, w, 200);
    // Covers the title label's 180 by 55 area, shifted one pixel up.
    infoButton->setBounds (0, -1, 180, 55);
}

void MainComponent::buttonClicked (juce::Button* button)
{
    if (button == logoButton.get())
    {
        // openInBrowser is a public std::function that can be replaced or cleared, so it is
        // checked before the call.
        if (openInBrowser != nullptr)
            openInBrowser (juce::URL (webSiteUrl));
    }
    else if (button == infoButton.get())
    {
        infoDialog.setVisible (true);
        // Takes keyboard focus, has no callback and is not deleted when dismissed, so the same
        // member can be shown again.
        infoDialog.enterModalState (true, nullptr, false);
    }
}
