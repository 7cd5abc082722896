#pragma once

#include "engine/PluginProcessor.h"
#include "ui/Panel.h"
#include "ui/toolbar/PresetDirectories.h"
#include "ui/toolbar/StereoWidthDivider.h"

#include <functional>
#include <memory>
#include <vector>

// The strip under the title: the preset box with its browse, load and save
// buttons, the oversampling factor, the output volume and the stereo spread.
class ToolBarView : public Panel,
                    public juce::AudioProcessorValueTreeState::Listener,
                    public juce::ComboBox::Listener,
                    public juce::Button::Listener,
                    public juce::Slider::Listener
{
public:
    // A message box the preset system wants shown. onClose receives true for
    // OK in a box that asks, and false for Cancel or when the box goes away.
    struct MessageBox
    {
        juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
        juce::String title;
        juce::String text;
        bool asksOkCancel = false;
        std::function<void (bool ok)> onClose;
    };

    using MessageBoxPresenter = std::function<void (MessageBox)>;

    // One entry of the preset box: the built-in presets have no file.
    struct PresetEntry
    {
        int id = 0;
        juce::String text;
        juce::File file;
    };

    ToolBarView (BRNAudioPluginProcessor& processor, juce::AudioProcessorValueTreeState& valueTreeState,
                 PresetDirectories directories = PresetDirectories::standard());
    ~ToolBarView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;

    void refreshPresetList();
    void loadChosenPreset (const juce::FileChooser& chooser);
    void saveChosenPreset (const juce::FileChooser& chooser);

    // The completions with the chooser's results: empty when it was cancelled.
    void loadChosenFiles (const juce::Array<juce::File>& results);
    void saveChosenFiles (const juce::Array<juce::File>& results);

    // Shows the boxes somewhere else (a test records them).
    void setMessageBoxPresenter (MessageBoxPresenter presenter);

    const std::vector<PresetEntry>& getPresetEntries() const noexcept { return presetEntries; }
    int getCurrentPresetId() const noexcept { return currentPresetId; }
    juce::FileChooser* getFileChooser() const noexcept { return fileChooser.get(); }

    static constexpr int previousButtonX = 6;
    static constexpr int barHeight = 24;

private:
    void scanPresetDirectory (const juce::File& directory, const char* report);
    void applyEntry (int id);
    void stepPreset (int direction);
    void openFileChooser (const juce::String& title, int chooserFlags, bool forSaving);
    void writePreset (const juce::File& file);
    void showFileEntry (const juce::File& file);
    void showMessageBox (MessageBox box);
    void presentInAlertWindow (MessageBox box);
    static juce::String nameFromPath (const juce::File& file);

    juce::String factoryPresetsPath;
    juce::File factoryPresetsDir;
    std::vector<PresetEntry> presetEntries;
    int currentPresetId = 1;
    int nextItemId = 0;
    juce::String userPresetsPath;
    juce::File userPresetsDir;

    BRNAudioPluginProcessor& processor;
    juce::AudioProcessorValueTreeState& valueTreeState;
    std::unique_ptr<juce::FileChooser> fileChooser;
    MessageBoxPresenter messageBoxPresenter;
    juce::Array<juce::Component::SafePointer<juce::Component>> openMessageBoxes;

    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> oversamplingAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> stereoWidthAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> outputVolumeAttachment;

public:
    // The children, in the order they are added (each lies above the ones before).
    std::unique_ptr<juce::ComboBox> presetBox;
    std::unique_ptr<juce::TextButton> previousPresetButton;
    std::unique_ptr<juce::TextButton> nextPresetButton;
    std::unique_ptr<juce::ComboBox> oversamplingBox;
    std::unique_ptr<juce::ImageButton> loadButton;
    std::unique_ptr<juce::ImageButton> saveButton;
    std::unique_ptr<juce::Slider> outputVolumeSlider;
    std::unique_ptr<juce::Slider> stereoWidthRightSlider;
    std::unique_ptr<juce::Slider> stereoWidthLeftSlider;
    std::unique_ptr<StereoWidthDivider> stereoWidthDivider;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToolBarView)
};
