#pragma once

#include "engine/PluginProcessor.h"
#include "ui/InfoDialog.h"
#include "ui/controlrow/ControlPanel.h"
#include "ui/displays/ZorvView.h"
#include "ui/toolbar/ToolBarView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Everything the editor shows: title, logo, tool bar, displays, control row
// and the information overlay.
class MainComponent : public juce::Component,
                      public juce::Button::Listener
{
public:
    // The maker's web site, a build setting.
    static constexpr const char* webSiteUrl = ZORV_COMPANY_WEBSITE;

    MainComponent (BRNAudioPluginProcessor&, juce::AudioProcessorValueTreeState&);
    ~MainComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    // How the logo opens the web site; replaceable so that tests can watch it
    // without starting a browser.
    std::function<void (const juce::URL&)> openInBrowser = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };

private:
    BRNAudioPluginProcessor& processor;
    juce::AudioProcessorValueTreeState& valueTreeState;

    InfoDialog infoDialog;
    std::unique_ptr<ToolBarView> toolBar;
    std::unique_ptr<juce::ImageButton> logoButton;
    std::unique_ptr<ControlPanel> controlPanel;
    std::unique_ptr<ZorvView> displayArea;
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::ImageButton> infoButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
