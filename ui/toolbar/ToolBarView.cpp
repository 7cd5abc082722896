#include "ui/toolbar/ToolBarView.h"

#include "BinaryData.h"
#include "engine/PresetFile.h"
#include "ui/toolbar/BuiltInPresets.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace
{
    const juce::Colour textColour (0xc0ffd05b);
    const juce::Colour greyedOut (0xff696969);
    constexpr int numBuiltIn = BuiltInPresets::count;
    constexpr double maximumWidth = 2.0;

    juce::Image loadImage (const void* data, int size)
    {
        return juce::ImageCache::getFromMemory (data, size);
    }

    void setIcon (juce::ImageButton& button, const juce::Image& image)
    {
        // Stretched over the whole 24 x 24 button, and the whole button takes clicks.
        button.setImages (false, true, false,
                          image, 1.0f, juce::Colour (0x00000000),
                          image, 1.0f, juce::Colour (0x00000000),
                          image, 1.0f, juce::Colour (0x00000000),
                          0.0f);
    }

    void makeSpreadHalf (juce::Slider& slider, int side)
    {
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
        slider.setRange (0.0, maximumWidth, 0.01);
        slider.setColour (juce::Slider::thumbColourId, juce::Colour (0xa0ffffff));
        slider.getProperties().set ("stereo_width", side);
    }

    std::filesystem::path toPath (const juce::File& file)
    {
       #if JUCE_WINDOWS
        return std::filesystem::path (file.getFullPathName().toWideCharPointer());
       #else
        return std::filesystem::path (file.getFullPathName().toStdString());
       #endif
    }

    juce::File fromPath (const std::filesystem::path& path)
    {
       #if JUCE_WINDOWS
        return juce::File (juce::String (path.wstring().c_str()));
       #else
        return juce::File (juce::String::fromUTF8 (path.string().c_str()));
       #endif
    }
}

ToolBarView::ToolBarView (BRNAudioPluginProcessor& p, juce::AudioProcessorValueTreeState& vts, PresetDirectories directories)
    : factoryPresetsPath (directories.factory.getFullPathName()),
      factoryPresetsDir (directories.factory),
      userPresetsPath (directories.user.getFullPathName()),
      userPresetsDir (directories.user),
      processor (p),
      valueTreeState (vts)
{
    presetBox = std::make_unique<juce::ComboBox> ("preset_box");
    addAndMakeVisible (*presetBox);
    presetBox->setTooltip (juce::translate ("Presets"));
    presetBox->setEditableText (false);
    presetBox->setJustificationType (juce::Justification::centredLeft);
    presetBox->setTextWhenNothingSelected ({});
    presetBox->setTextWhenNoChoicesAvailable ("(no choices)");
    for (int i = 0; i < numBuiltIn; ++i)
        presetBox->addItem (BuiltInPresets::names()[i], i + 1);
    presetBox->addListener (this);

    previousPresetButton = std::make_unique<juce::TextButton> ("nudge_dec");
    addAndMakeVisible (*previousPresetButton);
    previousPresetButton->setTooltip (juce::translate ("Previous Preset"));
    previousPresetButton->setButtonText (juce::translate ("<"));
    previousPresetButton->setColour (juce::TextButton::textColourOffId, textColour);
    previousPresetButton->addListener (this);
    previousPresetButton->setBounds (previousButtonX, 0, 30, barHeight);

    nextPresetButton = std::make_unique<juce::TextButton> ("nudge_inc");
    addAndMakeVisible (*nextPresetButton);
    nextPresetButton->setTooltip (juce::translate ("Next Preset"));
    nextPresetButton->setButtonText (juce::translate (">"));
    nextPresetButton->setColour (juce::TextButton::textColourOffId, textColour);
    nextPresetButton->addListener (this);

    oversamplingBox = std::make_unique<juce::ComboBox> ("oversampling_factor_combo_box");
    addAndMakeVisible (*oversamplingBox);
    oversamplingBox->setTooltip (juce::translate ("Oversampling Factor"));
    oversamplingBox->setEditableText (false);
    oversamplingBox->setJustificationType (juce::Justification::centredLeft);
    oversamplingBox->setTextWhenNothingSelected ("OF");
    oversamplingBox->setTextWhenNoChoicesAvailable ("x1");
    oversamplingBox->addItemList ({ "x1", "x2", "x4", "x8", "x16" }, 1);
    oversamplingBox->addListener (this);

    loadButton = std::make_unique<juce::ImageButton> ("load_Button");
    addAndMakeVisible (*loadButton);
    loadButton->setTooltip (juce::translate ("Load"));
    loadButton->setButtonText ({});
    loadButton->addListener (this);
    setIcon (*loadButton, loadImage (BinaryData::load_png, BinaryData::load_pngSize));

    saveButton = std::make_unique<juce::ImageButton> ("save_button");
    addAndMakeVisible (*saveButton);
    saveButton->setTooltip (juce::translate ("Save"));
    saveButton->setButtonText ({});
    saveButton->addListener (this);
    setIcon (*saveButton, loadImage (BinaryData::save_png, BinaryData::save_pngSize));

    outputVolumeSlider = std::make_unique<juce::Slider> ("output_volume_slider");
    addAndMakeVisible (*outputVolumeSlider);
    outputVolumeSlider->setTooltip (juce::translate ("Volume\n"));
    outputVolumeSlider->setSliderStyle (juce::Slider::LinearBar);
    outputVolumeSlider->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
    outputVolumeSlider->setColour (juce::Slider::backgroundColourId, juce::Colour (0xff212121));
    outputVolumeSlider->setColour (juce::Slider::thumbColourId, juce::Colour (0xff878787));
    outputVolumeSlider->addListener (this);

    stereoWidthRightSlider = std::make_unique<juce::Slider> ("stereo_width_right");
    addAndMakeVisible (*stereoWidthRightSlider);
    stereoWidthRightSlider->setTooltip (juce::translate ("Stereo Spread"));
    makeSpreadHalf (*stereoWidthRightSlider, 1);
    stereoWidthRightSlider->addListener (this);

    stereoWidthLeftSlider = std::make_unique<juce::Slider> ("stereo_width_left");
    addAndMakeVisible (*stereoWidthLeftSlider);
    stereoWidthLeftSlider->setTooltip (juce::translate ("Stereo Spread"));
    makeSpreadHalf (*stereoWidthLeftSlider, -1);
    stereoWidthLeftSlider->addListener (this);

    stereoWidthDivider = std::make_unique<StereoWidthDivider>();
    addAndMakeVisible (*stereoWidthDivider);
    stereoWidthDivider->setName ("stereo_width_divider");

    stereoWidthLeftSlider->getProperties().set ("stereo_width", -1);
    stereoWidthRightSlider->getProperties().set ("stereo_width", 1);
    // Silently: a notification here would arrive after the attachment has
    // brought the stored width and write its snapped mirror back.
    stereoWidthLeftSlider->setValue (maximumWidth - stereoWidthRightSlider->getValue(), juce::dontSendNotification);

    outputVolumeSlider->getProperties().set ("output_volume", 1);
    // The pop-up's parent is chosen once the tool bar is in the window (see
    // parentHierarchyChanged): inside the 24-pixel bar the bubble is cut off.
    outputVolumeSlider->setPopupDisplayEnabled (true, false, this, 2000);

    refreshPresetList();

    // A loaded file that no entry lists has no id; the processor keeps its
    // name, so the next window names it as this one did.
    const auto shownName = processor.currentPresetId == 0 ? processor.currentPresetName
                                                          : presetBox->getItemText (processor.currentPresetId - 1);
    presetBox->setTextWhenNothingSelected (shownName + " * ");

    oversamplingAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
        valueTreeState, ParameterIds::oversampling, *oversamplingBox);
    stereoWidthAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        valueTreeState, ParameterIds::stereoWidth, *stereoWidthRightSlider);
    outputVolumeAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        valueTreeState, ParameterIds::outputVolume, *outputVolumeSlider);

    valueTreeState.addParameterListener (ParameterIds::oversampling, this);

    // A mono instance has no stereo to spread: the pair is shown greyed out
    // and cannot be moved, but the parameter keeps its value, so opening the
    // window changes neither the project nor a preset saved from this track.
    const auto mono = processor.isMono.load (std::memory_order_acquire) != 0;

    for (auto* half : { stereoWidthLeftSlider.get(), stereoWidthRightSlider.get() })
    {
        if (mono)
        {
            half->setColour (juce::Slider::backgroundColourId, greyedOut);
            half->setColour (juce::Slider::thumbColourId, greyedOut);
            half->setColour (juce::Slider::trackColourId, greyedOut);
        }
        else
        {
            half->setColour (juce::Slider::backgroundColourId, juce::Colour (0xff555555));
            half->setColour (juce::Slider::trackColourId, juce::Colour (0xff808080));
        }

        half->setEnabled (! mono);
    }

    setSize (600, 400);

    currentPresetId = processor.currentPresetId;
}

ToolBarView::~ToolBarView()
{
    stereoWidthAttachment.reset();
    outputVolumeAttachment.reset();
    valueTreeState.removeParameterListener (ParameterIds::oversampling, this);
    oversamplingAttachment.reset();

    presetBox.reset();
    previousPresetButton.reset();
    nextPresetButton.reset();
    oversamplingBox.reset();
    loadButton.reset();
    saveButton.reset();
    outputVolumeSlider.reset();
    stereoWidthRightSlider.reset();
    stereoWidthLeftSlider.reset();
    stereoWidthDivider.reset();

    // A box about this window's presets has nothing left to act on; it goes
    // with the window (its callback then finds the tool bar gone).
    for (auto& box : openMessageBoxes)
        if (box != nullptr)
            box->exitModalState (0);

    // The running dialog closes with its owner, without calling back.
    fileChooser.reset();
}

void ToolBarView::paint (juce::Graphics& g)
{
    Panel::paint (g);
    g.fillAll (juce::Colour (0xff383838));
}

void ToolBarView::resized()
{
    const auto w = getWidth();

    presetBox->setBounds (40, 0, 216, barHeight);
    nextPresetButton->setBounds (260, 0, 30, barHeight);
    oversamplingBox->setBounds (365, 0, 60, barHeight);
    loadButton->setBounds (331, 0, 24, barHeight);
    saveButton->setBounds (300, 0, 24, barHeight);
    outputVolumeSlider->setBounds (w - 191, 0, 100, barHeight);
    stereoWidthRightSlider->setBounds (w - 40, 0, 40, barHeight);
    stereoWidthLeftSlider->setBounds (w - 81, 0, 40, barHeight);
    stereoWidthDivider->setBounds (w - 41, 2, 1, 20);
}

void ToolBarView::parameterChanged (const juce::String&, float)
{
}

void ToolBarView::parentHierarchyChanged()
{
    // The bubble goes into the whole window, where it fits above or below the
    // bar (until the bar is in a window, the bar is its own top level).
    outputVolumeSlider->setPopupDisplayEnabled (true, false, getTopLevelComponent(), 2000);
}

void ToolBarView::sliderValueChanged (juce::Slider* slider)
{
    // The two halves always show v and 2 - v. The right half's value is the
    // parameter's, brought by its attachment (the window opening, the host, a
    // preset) or by the user: the left half only shows its mirror. Sent back,
    // that mirror, snapped to the left half's 0.01 steps, would change a
    // stored width and tell the host whenever the window opens.
    if (slider == stereoWidthRightSlider.get())
        stereoWidthLeftSlider->setValue (maximumWidth - stereoWidthRightSlider->getValue(), juce::dontSendNotification);
    // Nothing sets the left half with a notification but the user's own move:
    // it sets the width, through the right half and its attachment.
    else if (slider == stereoWidthLeftSlider.get())
        stereoWidthRightSlider->setValue (maximumWidth - stereoWidthLeftSlider->getValue(), juce::sendNotificationAsync);
}

void ToolBarView::sliderDragEnded (juce::Slider* slider)
{
    // The user let go of the right half (every move by mouse, wheel or double
    // click ends so): the width takes the left half's step, as if set there.
    if (slider == stereoWidthRightSlider.get())
        stereoWidthRightSlider->setValue (maximumWidth - stereoWidthLeftSlider->getValue(), juce::sendNotificationAsync);
}

//==============================================================================
void ToolBarView::refreshPresetList()
{
    presetBox->clear (juce::dontSendNotification);
    presetEntries.clear();

    presetBox->addSectionHeading ("Factory Presets");

    for (int i = 0; i < numBuiltIn; ++i)
    {
        presetBox->addItem (BuiltInPresets::names()[i], i + 1);
        presetEntries.push_back ({ i + 1, BuiltInPresets::names()[i], {} });
    }

    nextItemId = numBuiltIn;
    scanPresetDirectory (factoryPresetsDir, "No Factory Presets Available");

    presetBox->setColour (juce::ComboBox::textColourId, textColour);

    presetBox->addSectionHeading ("User Presets");
    scanPresetDirectory (userPresetsDir, "No User Presets Available");
}

void ToolBarView::scanPresetDirectory (const juce::File& directory, const char* report)
{
    std::error_code error;
    std::filesystem::directory_iterator listing (toPath (directory), error);

    if (error)
    {
        std::fprintf (stderr, "%s: %s\n", report, error.message().c_str());
        return;
    }

    // Regular files only (a directory named "Set.zorv" is no preset), in name
    // order, so the list reads the same on every machine.
    juce::Array<juce::File> files;

    for (const auto end = std::filesystem::directory_iterator(); listing != end; listing.increment (error))
    {
        if (error)
            break;

        std::error_code statusError;

        if (listing->is_regular_file (statusError))
            files.add (fromPath (listing->path()));
    }

    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        const auto order = a.getFileName().compareNatural (b.getFileName());
        return order != 0 ? order < 0 : a.getFileName().compare (b.getFileName()) < 0;
    });

    for (const auto& file : files)
    {
        if (! file.hasFileExtension (PresetFile::fileExtension))
            continue;

        const auto name = file.getFileName();
        const auto end = name.indexOf (PresetFile::fileExtension);
        const auto text = end >= 0 ? name.substring (0, end) : name;

        if (text.isEmpty())
            continue;

        ++nextItemId;
        presetBox->addItem (text, nextItemId);
        presetEntries.push_back ({ nextItemId, text, file });
    }
}

void ToolBarView::comboBoxChanged (juce::ComboBox* comboBox)
{
    if (comboBox != presetBox.get())
        return;

    const auto id = presetBox->getSelectedId();

    if (id == 0)
        return;

    currentPresetId = id;
    processor.currentPresetId = id;
    applyEntry (id);
}

void ToolBarView::applyEntry (int id)
{
    if (id >= 1 && id <= numBuiltIn)
    {
        BuiltInPresets::apply (id, valueTreeState);
        return;
    }

    // The entry knows the very file it was listed from; one that has gone or
    // cannot be read since changes nothing.
    if (id >= 1 && id <= (int) presetEntries.size())
        PresetFile::loadListedFile (valueTreeState, presetEntries[(size_t) id - 1].file);
}

void ToolBarView::buttonClicked (juce::Button* button)
{
    if (button == previousPresetButton.get())
        stepPreset (-1);
    else if (button == nextPresetButton.get())
        stepPreset (1);
    else if (button == loadButton.get())
        openFileChooser ("Load Preset",
                         juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, false);
    else if (button == saveButton.get())
        openFileChooser ("Save Preset",
                         juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles, true);
}

void ToolBarView::stepPreset (int direction)
{
    currentPresetId = processor.currentPresetId;
    const auto n = presetBox->getNumItems();

    // The id outlives the editor and the list may have shrunk since: one
    // outside the list counts as none, so ">" gives the first and "<" the last.
    const auto c = (currentPresetId >= 1 && currentPresetId <= n) ? currentPresetId : 0;
    const auto newId = direction < 0 ? (c <= 1 ? n : c - 1)
                                     : (c >= n ? 1 : c + 1);

    presetBox->setSelectedId (newId, juce::sendNotificationAsync);

    currentPresetId = presetBox->getSelectedId();
    processor.currentPresetId = currentPresetId;

    std::printf ("Count: %d\n", currentPresetId);
    std::fflush (stdout);
}

void ToolBarView::openFileChooser (const juce::String& title, int chooserFlags, bool forSaving)
{
    if (! userPresetsDir.isDirectory())
        userPresetsDir.createDirectory();

    fileChooser = std::make_unique<juce::FileChooser> (title, juce::File (userPresetsPath), "*.zorv", true);

    fileChooser->launchAsync (chooserFlags, [safeThis = juce::Component::SafePointer<ToolBarView> (this), forSaving]
                                     (const juce::FileChooser& chooser)
    {
        if (safeThis == nullptr)
            return;

        if (forSaving)
            safeThis->saveChosenPreset (chooser);
        else
            safeThis->loadChosenPreset (chooser);
    });
}

void ToolBarView::loadChosenPreset (const juce::FileChooser& chooser)
{
    loadChosenFiles (chooser.getResults());
}

void ToolBarView::saveChosenPreset (const juce::FileChooser& chooser)
{
    saveChosenFiles (chooser.getResults());
}

void ToolBarView::loadChosenFiles (const juce::Array<juce::File>& results)
{
    // Cancelled: the state and the box stay exactly as they were.
    if (results.isEmpty())
        return;

    const auto file = results.getFirst();

    if (! PresetFile::loadChosenFile (valueTreeState, file))
    {
        showMessageBox ({ juce::MessageBoxIconType::WarningIcon, "Load Preset Error",
                          "Invalid Zorv preset file: " + file.getFullPathName(), false, {} });
        return;
    }

    showFileEntry (file);
}

void ToolBarView::saveChosenFiles (const juce::Array<juce::File>& results)
{
    if (results.isEmpty())
        return;

    auto file = results.getFirst();

    if (file.getFileExtension().isEmpty())
        file = file.withFileExtension (PresetFile::fileExtension);

    if (! file.hasFileExtension (PresetFile::fileExtension))
    {
        showMessageBox ({ juce::MessageBoxIconType::WarningIcon, "Save Preset Error",
                          "Invalid filename extension: " + file.getFileExtension() + "\n"
                              + "Preset filename extension should be: .zorv",
                          false, {} });
        return;
    }

    if (! file.exists())
    {
        writePreset (file);
        return;
    }

    // The box answers later, when the window may already be closed.
    showMessageBox ({ juce::MessageBoxIconType::WarningIcon, "Save Preset Warning",
                      "File already exists, overwrite?\n\n" + file.getFullPathName(), true,
                      [safeThis = juce::Component::SafePointer<ToolBarView> (this), file] (bool ok)
                      {
                          if (ok && safeThis != nullptr)
                              safeThis->writePreset (file);
                      } });
}

void ToolBarView::writePreset (const juce::File& file)
{
    // The writer replaces the file only once the new text is complete, so a
    // failed save leaves an existing preset as it was.
    const auto result = PresetFile::write (valueTreeState, file);

    if (result.failed())
    {
        showMessageBox ({ juce::MessageBoxIconType::WarningIcon, "Save Preset Error",
                          result.getErrorMessage(), false, {} });
        return;
    }

    showFileEntry (file);
    showMessageBox ({ juce::MessageBoxIconType::InfoIcon, "Preset Saved",
                      file.getFullPathName(), false, {} });
}

void ToolBarView::showFileEntry (const juce::File& file)
{
    // The state now is the file's: the box names it without applying any
    // entry, even one whose text happens to be the same.
    refreshPresetList();

    const auto entry = std::find_if (presetEntries.begin(), presetEntries.end(),
                                     [&file] (const PresetEntry& e) { return e.file != juce::File() && e.file == file; });

    if (entry != presetEntries.end())
    {
        presetBox->setSelectedId (entry->id, juce::dontSendNotification);
        currentPresetId = entry->id;
    }
    else
    {
        presetBox->setSelectedId (0, juce::dontSendNotification);
        presetBox->setTextWhenNothingSelected (nameFromPath (file));
        currentPresetId = 0;
        processor.currentPresetName = nameFromPath (file);
    }

    processor.currentPresetId = currentPresetId;
}

juce::String ToolBarView::nameFromPath (const juce::File& file)
{
    const auto path = file.getFullPathName();
    const auto separator = path.lastIndexOfChar (juce::File::getSeparatorChar());
    const auto dot = path.lastIndexOfChar ('.');
    return dot > separator ? path.substring (separator + 1, dot) : path.substring (separator + 1);
}

//==============================================================================
void ToolBarView::setMessageBoxPresenter (MessageBoxPresenter presenter)
{
    messageBoxPresenter = std::move (presenter);
}

void ToolBarView::showMessageBox (MessageBox box)
{
    if (messageBoxPresenter)
        messageBoxPresenter (std::move (box));
    else
        presentInAlertWindow (std::move (box));
}

void ToolBarView::presentInAlertWindow (MessageBox box)
{
    // The boxes never wait: a plug-in runs no modal loops.
    auto* window = getLookAndFeel().createAlertWindow (box.title, box.text,
                                                       juce::translate ("OK"), juce::translate ("Cancel"), {},
                                                       box.icon, box.asksOkCancel ? 2 : 1, nullptr);

    openMessageBoxes.removeIf ([] (const auto& open) { return open == nullptr; });
    openMessageBoxes.add (window);

    window->enterModalState (true, juce::ModalCallbackFunction::create ([onClose = std::move (box.onClose)] (int result)
    {
        if (onClose)
            onClose (result != 0);
    }), true);
}
