// The editor as the host opens it: its size, the main component's children
// and the information overlay, and what clicks on the title and the logos do.

#include "engine/PluginProcessor.h"
#include "ui/BRNAudioPluginEditor.h"
#include "ui/InfoDialog.h"
#include "ui/MainComponent.h"

#include <gtest/gtest.h>

namespace
{
    // One expected child of a component: its name, its bounds relative to its parent, and whether
    // it is visible.
    struct ExpectedChild
    {
        const char* name;
        juce::Rectangle<int> bounds;
        bool visible;
    };

    // Each test gets a fresh processor and the editor that processor creates. The main component
    // is taken to be the editor's first child, and the information overlay the main component's
    // last child.
    class EditorTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The fixture owns the editor that createEditor returns.
            editor.reset (processor.createEditor());
            ASSERT_NE (editor, nullptr);
            // If child 0 is not a MainComponent, the cast yields null and the assertion stops the
            // test before its body runs.
            main = dynamic_cast<MainComponent*> (editor->getChildComponent (0));
            ASSERT_NE (main, nullptr);
        }

        void TearDown() override
        {
            // The editor is destroyed here, while the processor that made it still exists.
            editor.reset();
        }

        InfoDialog& overlay() const
        {
            // The overlay is looked for as the last child, which puts it in front of its siblings.
            // If that child is not an InfoDialog, a failure is recorded.
            auto* dialog = dynamic_cast<InfoDialog*> (main->getChildComponent (main->getNumChildComponents() - 1));
            EXPECT_NE (dialog, nullptr);
            return *dialog;
        }

        juce::Component& child (const juce::String& name) const
        {
            // Searches the main component's children first and then the overlay's. A later match
            // overwrites an earlier one, so if both hold the same name the overlay's child is
            // returned.
            juce::Component* found = nullptr;

            for (auto* c : main->getChildren())
                if (c->getName() == name)
                    found = c;

            for (auto* c : overlay().getChildren())
                if (c->getName() == name)
                    found = c;

            EXPECT_NE (found, nullptr) << name;
            return *found;
        }

        // Puts the editor on the (virtual) screen so that clicks go through
        // the framework's own mouse handling, modal blocking included.
        void showOnDesktop()
        {
            editor->setTopLeftPosition (0, 0);
            // addToDesktop gives the editor a peer, which click and the value bubble test both
            // need in order to feed mouse events. The assertion stops the test if no peer was
            // made.
            editor->addToDesktop (0);
            editor->setVisible (true);
            ASSERT_NE (editor->getPeer(), nullptr);
        }

        void click (juce::Point<int> positionInEditor)
        {
            auto* peer = editor->getPeer();
            const auto position = positionInEditor.toFloat();
            const auto mouse = juce::MouseInputSource::InputSourceType::mouse;

            // A move, a press and a release at one position, each with a later timestamp, so the
            // framework sees an ordinary single left click. The press carries the left-button
            // modifier and a pressure of 1.
            peer->handleMouseEvent (mouse, position, juce::ModifierKeys(), 0.0f, 0.0f, ++time);
            peer->handleMouseEvent (mouse, position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, ++time);
            peer->handleMouseEvent (mouse, position, juce::ModifierKeys(), 0.0f, 0.0f, ++time);
        }

        BRNAudioPluginProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        MainComponent* main = nullptr;
        // Starts at the current time and is increased before every event, so event times always
        // rise.
        juce::int64 time = juce::Time::currentTimeMillis();
    };

    TEST_F (EditorTest, OpensAtFixedSizeAndRefusesResizing)
    {
        // The editor is fixed at 858 x 565.
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 858, 565));
        EXPECT_FALSE (editor->isResizable());
        // A second child here would be a resizer corner or a splash screen drawn over the main
        // component.
        EXPECT_EQ (editor->getNumChildComponents(), 1) << "no resizer corner, no splash screen on top";
        EXPECT_EQ (main->getBounds(), editor->getLocalBounds());
    }

    TEST_F (EditorTest, MainComponentChildrenInOrderWithNamesAndBounds)
    {
        // Entries are in child order, which is also back-to-front drawing order. The unnamed last
        // entry is the hidden overlay: an x of 229 centres its 400 pixels in the 858-pixel width
        // (229 + 400 + 229 = 858).
        const ExpectedChild expected[] = {
            { "tool_bar",           { 0, 55, 858, 24 },      true },
            { "zorv_image_button",  { 778, -1, 80, 56 },     true },
            { "control_panel",      { 0, 291, 858, 280 },    true },
            { "zorv_view",          { 0, 85, 858, 200 },     true },
            { "zorv_title",         { 0, 0, 180, 55 },       true },
            { "zorv_dialog_button", { 0, -1, 180, 55 },      true },
            { "",                   { 229, 82, 400, 400 },   false },
        };

        // A fatal check here keeps the loop from indexing past the real children.
        ASSERT_EQ (main->getNumChildComponents(), (int) std::size (expected));

        for (int i = 0; i < (int) std::size (expected); ++i)
        {
            const auto* c = main->getChildComponent (i);
            // Labels every failure inside the loop with the child's name.
            SCOPED_TRACE (expected[i].name);
            EXPECT_EQ (c->getName(), expected[i].name);
            EXPECT_EQ (c->getBounds(), expected[i].bounds);
            EXPECT_EQ (c->isVisible(), expected[i].visible);
        }

        // The unnamed child at index 6 must be the InfoDialog that overlay() returns.
        EXPECT_NE (dynamic_cast<InfoDialog*> (main->getChildComponent (6)), nullptr);
    }

    TEST_F (EditorTest, OverlayChildrenInOrderWithNamesAndBounds)
    {
        // background_button covers the whole 400 x 400 overlay and comes last, so it lies in front
        // of the logo and both labels.
        const ExpectedChild expected[] = {
            { "logo_button",       { 124, 55, 150, 75 },  true },
            { "zorv_label",        { 65, 140, 300, 60 },  true },
            { "version_label",     { 0, 200, 400, 24 },   true },
            { "background_button", { 0, 0, 400, 400 },    true },
        };

        auto& dialog = overlay();
        ASSERT_EQ (dialog.getNumChildComponents(), (int) std::size (expected));

        for (int i = 0; i < (int) std::size (expected); ++i)
        {
            const auto* c = dialog.getChildComponent (i);
            SCOPED_TRACE (expected[i].name);
            EXPECT_EQ (c->getName(), expected[i].name);
            EXPECT_EQ (c->getBounds(), expected[i].bounds);
            EXPECT_EQ (c->isVisible(), expected[i].visible);
        }
    }

    TEST_F (EditorTest, TitlesUseRobotoWithWideSpacing)
    {
        // Colours are ARGB: the title in the tool area is drawn at alpha 0xc0, the overlay's label
        // at 0xe0, and both in the same gold.
        const struct { const char* name; float height; juce::uint32 colour; juce::Justification justification; } titles[] = {
            { "zorv_title", 45.0f, 0xc0ffd05b, juce::Justification::centredLeft },
            { "zorv_label", 60.0f, 0xe0ffd05b, juce::Justification::centred },
        };

        for (const auto& title : titles)
        {
            SCOPED_TRACE (title.name);
            auto* label = dynamic_cast<juce::Label*> (&child (title.name));
            ASSERT_NE (label, nullptr);
            EXPECT_EQ (label->getText(), "ZORV");
            EXPECT_EQ (label->getFont().getTypefaceName(), "Roboto");
            EXPECT_FLOAT_EQ (label->getFont().getHeight(), title.height);
            // The wide spacing is an extra kerning factor of 0.25 of the font height.
            EXPECT_FLOAT_EQ (label->getFont().getExtraKerningFactor(), 0.25f);
            EXPECT_EQ (label->findColour (juce::Label::textColourId).getARGB(), title.colour);
            EXPECT_EQ (label->getJustificationType(), title.justification);
            // Neither title can be edited, whether by a single or a double click.
            EXPECT_FALSE (label->isEditableOnSingleClick() || label->isEditableOnDoubleClick());
        }
    }

    TEST_F (EditorTest, OverlayShowsThePluginVersionFromItsFirstPaint)
    {
        auto* version = dynamic_cast<juce::Label*> (&child ("version_label"));
        ASSERT_NE (version, nullptr);
        // Before the dialog has been painted, the label holds a placeholder.
        EXPECT_EQ (version->getText(), "version 0.0.0.0");

        auto& dialog = overlay();
        juce::Image image (juce::Image::ARGB, dialog.getWidth(), dialog.getHeight(), true);
        juce::Graphics g (image);
        // Painting into an off-screen image is enough to make the label show the real version.
        dialog.paintEntireComponent (g, false);

        // The first check ties the text to the build's version macro; the second pins that macro
        // to 1.0.9.
        EXPECT_EQ (version->getText(), juce::String ("version ") + JucePlugin_VersionString);
        EXPECT_EQ (version->getText(), "version 1.0.9");

        // A dark panel inside a two-pixel light-grey frame.
        EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), 0xffc0c0c0u);
        EXPECT_EQ (image.getPixelAt (1, 200).getARGB(), 0xffc0c0c0u);
        // Pixels 2 and 397 are the first inside the two-pixel frame on each side, and 398 is the
        // first of the frame on the far side.
        EXPECT_EQ (image.getPixelAt (2, 2).getARGB(), 0xff2a2a2au);
        EXPECT_EQ (image.getPixelAt (397, 397).getARGB(), 0xff2a2a2au);
        EXPECT_EQ (image.getPixelAt (398, 398).getARGB(), 0xffc0c0c0u);
    }

    TEST_F (EditorTest, TitleOpensTheOverlayAndAnyClickOnItClosesIt)
    {
        showOnDesktop();
        auto& dialog = overlay();
        int browserLaunches = 0;
        main->openInBrowser = [&] (const juce::URL&) { ++browserLaunches; };

        // (90, 27) lies in the dialog button, which covers the title and is drawn in front of it.
        click ({ 90, 27 });
        EXPECT_TRUE (dialog.isVisible());
        // Passing false counts the overlay as modal even when it is not the foremost modal
        // component.
        EXPECT_TRUE (dialog.isCurrentlyModal (false));
        EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (229, 82, 400, 400));

        // While the overlay is up, the rest of the editor takes no clicks.
        click ({ 818, 27 });
        // (818, 27) is the middle of the logo button, whose click modal blocking swallowed.
        EXPECT_EQ (browserLaunches, 0);
        EXPECT_TRUE (dialog.isVisible());

        // The overlay's logo lies under its click area: it closes the overlay.
        click ({ 229 + 199, 82 + 92 });
        EXPECT_FALSE (dialog.isVisible());
        EXPECT_FALSE (dialog.isCurrentlyModal (false));
        // Closing the overlay leaves no modal component behind.
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        EXPECT_EQ (browserLaunches, 0);

        // And it opens again.
        click ({ 10, 50 });
        EXPECT_TRUE (dialog.isVisible());
        // In overlay coordinates this is (5, 395), near the bottom-left corner, where only the
        // background button lies.
        click ({ 229 + 5, 82 + 395 });
        EXPECT_FALSE (dialog.isVisible());
    }

    TEST_F (EditorTest, LogoOpensTheWebSiteAndChangesNothingElse)
    {
        showOnDesktop();
        juce::StringArray opened;
        // Replacing the hook stops a real browser from opening and records each URL instead.
        main->openInBrowser = [&] (const juce::URL& url) { opened.add (url.toString (false)); };

        // The first click is at the logo's middle; the second is at (779, 0), one pixel inside its
        // top-left corner at (778, -1).
        click ({ 818, 27 });
        click ({ 779, 0 });

        ASSERT_EQ (opened.size(), 2);
        EXPECT_EQ (opened[0], ZORV_COMPANY_WEBSITE);
        EXPECT_EQ (opened[0], MainComponent::webSiteUrl);
        EXPECT_FALSE (overlay().isVisible());
        // Clicking the logo does not move it.
        EXPECT_EQ (main->getChildComponent (1)->getBounds(), juce::Rectangle<int> (778, -1, 80, 56));
    }

    TEST_F (EditorTest, LogoLooksTheSameHoveredAndPressed)
    {
        auto* logo = dynamic_cast<juce::ImageButton*> (&child ("zorv_image_button"));
        ASSERT_NE (logo, nullptr);
        // The logo button shows an image and no text.
        EXPECT_TRUE (logo->getButtonText().isEmpty());

        // Sets the button's state and then takes its picture, so each snapshot shows one state.
        const auto render = [&] (juce::Button::ButtonState state)
        {
            logo->setState (state);
            return logo->createComponentSnapshot (logo->getLocalBounds(), false);
        };

        const auto normal = render (juce::Button::buttonNormal);
        const auto over = render (juce::Button::buttonOver);
        const auto down = render (juce::Button::buttonDown);

        // Every third pixel in each direction is compared, and ASSERT stops at the first
        // difference.
        for (int y = 0; y < normal.getHeight(); y += 3)
            for (int x = 0; x < normal.getWidth(); x += 3)
            {
                ASSERT_EQ (normal.getPixelAt (x, y), over.getPixelAt (x, y)) << x << ", " << y;
                ASSERT_EQ (normal.getPixelAt (x, y), down.getPixelAt (x, y)) << x << ", " << y;
            }
    }

    // "Default *" at the first opening (nothing selected) is drawn exactly as
    // the chosen entry "Default": in the box's own gold, in the same place.
    TEST_F (EditorTest, PresetBoxDrawsItsTextForNothingSelectedLikeAChosenEntry)
    {
        juce::ComboBox* box = nullptr;

        for (auto* c : child ("tool_bar").getChildren())
            if (c->getName() == "preset_box")
                box = dynamic_cast<juce::ComboBox*> (c);

        ASSERT_NE (box, nullptr);
        // A selected id of 0 means nothing is chosen, so the box shows its text for nothing
        // selected.
        ASSERT_EQ (box->getSelectedId(), 0);
        ASSERT_EQ (box->getTextWhenNothingSelected(), "Default * ");

        const auto nothingSelected = box->createComponentSnapshot (box->getLocalBounds(), false);
        // Choosing id 1 without notification changes only the text the box shows.
        box->setSelectedId (1, juce::dontSendNotification);
        ASSERT_EQ (box->getText(), "Default");
        const auto chosen = box->createComponentSnapshot (box->getLocalBounds(), false);

        // The gold 0xc0ffd05b over the box's 0xff2e2e2e, where a glyph covers
        // a whole pixel: (203, 168, 80). The framework's own drawing would be
        // half-transparent white, grey 0x969696 at best.
        juce::Colour brightest;

        // Only the 60 leftmost columns are searched, keeping the pixel with the highest red. For
        // example, red comes out as 255 × 192/255 + 46 × 63/255, about 192 + 11 = 203.
        for (int y = 0; y < nothingSelected.getHeight(); ++y)
            for (int x = 0; x < 60; ++x)
                if (nothingSelected.getPixelAt (x, y).getRed() > brightest.getRed())
                    brightest = nothingSelected.getPixelAt (x, y);

        // A tolerance of 2 leaves room for rounding in the blend.
        EXPECT_NEAR (brightest.getRed(), 203, 2) << brightest.toString();
        EXPECT_NEAR (brightest.getGreen(), 168, 2) << brightest.toString();
        EXPECT_NEAR (brightest.getBlue(), 80, 2) << brightest.toString();

        // "Defa", well left of where " * " begins, pixel for pixel.
        for (int y = 0; y < chosen.getHeight(); ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ (nothingSelected.getPixelAt (x, y), chosen.getPixelAt (x, y)) << x << ", " << y;
    }

    // The volume's value bubble, up while the slider is held, lies whole
    // inside the window, above or below the 24-pixel tool bar, not cut by it.
    TEST_F (EditorTest, VolumeValueBubbleShowsWholeInsideTheWindow)
    {
        // The bubble is brought up through the peer's mouse handling, so the editor has to be on
        // the desktop.
        showOnDesktop();
        juce::Slider* volume = nullptr;

        for (auto* c : child ("tool_bar").getChildren())
            if (c->getName() == "output_volume_slider")
                volume = dynamic_cast<juce::Slider*> (c);

        ASSERT_NE (volume, nullptr);
        const auto centre = editor->getLocalArea (volume, volume->getLocalBounds()).getCentre().toFloat();
        auto* peer = editor->getPeer();
        const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
        // A move and then a press at the slider's centre, with no release, so the bubble stays up
        // while the checks run. The release is sent at the end of the test.
        peer->handleMouseEvent (mouse, centre, juce::ModifierKeys(), 0.0f, 0.0f, ++time);
        peer->handleMouseEvent (mouse, centre, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, ++time);

        // getCurrentPopupDisplay returns null when no bubble is shown.
        auto* bubble = volume->getCurrentPopupDisplay();
        ASSERT_NE (bubble, nullptr);
        ASSERT_TRUE (bubble->isVisible());
        ASSERT_NE (bubble->getParentComponent(), nullptr);

        // The bubble's bounds are mapped into editor coordinates to compare with the window.
        const auto frame = editor->getLocalArea (bubble, bubble->getLocalBounds());
        EXPECT_TRUE (bubble->getParentComponent()->getLocalBounds().contains (bubble->getBounds()))
            << bubble->getBounds().toString() << " in a parent of " << bubble->getParentComponent()->getLocalBounds().toString();
        EXPECT_TRUE (editor->getLocalBounds().contains (frame)) << frame.toString();
        // A bubble taller than the 24-pixel tool bar cannot fit inside it, so it must not be
        // clipped to the bar.
        EXPECT_GT (frame.getHeight(), 24);

        // In the window's picture the bubble's light ground shows near its top
        // and near its bottom, at its middle.
        const auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds(), true);
        // All three channels above 0xc0 count as light. The bubble ground 0xffd3d3d3 passes, since
        // 0xd3 > 0xc0.
        const auto lightGrey = [&snapshot] (int x, int y)
        {
            const auto c = snapshot.getPixelAt (x, y);
            return c.getRed() > 0xc0 && c.getGreen() > 0xc0 && c.getBlue() > 0xc0;
        };

        int lightRows = 0;

        for (int y = frame.getY(); y < frame.getBottom(); ++y)
            if (lightGrey (frame.getCentreX(), y))
                ++lightRows;

        // More than 12 light rows down the bubble's centre column show that the ground is drawn
        // over much of its height.
        EXPECT_GT (lightRows, 12) << "rows of the bubble's ground seen at x = " << frame.getCentreX();

        // If the environment variable names a file, the snapshot is written there as PNG. The file
        // is deleted first because the framework's output stream appends to an existing file.
        if (const auto path = juce::SystemStats::getEnvironmentVariable ("ZORV_BUBBLE_PNG", {}); path.isNotEmpty())
        {
            juce::File file (path);
            file.deleteFile();
            juce::FileOutputStream output (file);
            juce::PNGImageFormat().writeImageToStream (snapshot, output);
        }

        // Releases the press so the drag ends before the editor is destroyed.
        peer->handleMouseEvent (mouse, centre, juce::ModifierKeys(), 0.0f, 0.0f, ++time);
    }

    TEST (EditorTooltip, OpenEditorsShareOneTooltipWindow)
    {
        BRNAudioPluginProcessor first, second;
        std::unique_ptr<juce::AudioProcessorEditor> a (first.createEditor());
        std::unique_ptr<juce::AudioProcessorEditor> b (second.createEditor());

        juce::SharedResourcePointer<juce::TooltipWindow> shared;
        // Each open editor holds one reference to the tooltip window. Two editors plus this
        // pointer give 3, and destroying each editor drops the count by one.
        EXPECT_EQ (shared.getReferenceCount(), 3);

        a.reset();
        EXPECT_EQ (shared.getReferenceCount(), 2);
        b.reset();
        EXPECT_EQ (shared.getReferenceCount(), 1);
    }
}
