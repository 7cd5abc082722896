#pragma once

// Shared by the tool bar's tests: a processor, a tool bar built on fixture
// preset directories, the message boxes it asks for, and preset files made
// to order.

#include "engine/PluginProcessor.h"
#include "engine/PresetFile.h"
#include "ui/toolbar/ToolBarView.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace toolbartest
{
    // Lets the message thread deliver what was posted (asynchronous
    // notifications, attachments, modal callbacks).
    void pump (int milliseconds = 30);

    float plain (BRNAudioPluginProcessor& processor, const juce::String& id);
    void setPlain (BRNAudioPluginProcessor& processor, const juce::String& id, float value);

    // A preset file whose "drive_parameter" is marker: which file a load
    // read shows in the drive. Every other parameter is left to its default.
    void writeMarkedPreset (const juce::File& file, float marker);

    // Root processes read and write anything: permission fixtures need the
    // effective user lowered to "nobody" meanwhile.
    class ScopedUnprivileged
    {
    public:
        ScopedUnprivileged();
        ~ScopedUnprivileged();

    private:
        bool lowered = false;
    };

    class ToolBarTest : public ::testing::Test
    {
    protected:
        void SetUp() override;
        void TearDown() override;

        ToolBarView& makeToolBar (int width = 858);
        void closeToolBar() { toolBar.reset(); }

        // Factory files "F01.zorv" ... with drive markers 1, 2, ...; user
        // files "U01.zorv" ... with markers 51, 52, ...
        void fillFactory (int count);
        void fillUser (int count);

        void select (int id);
        int idOfText (const juce::String& text) const;

        std::unique_ptr<BRNAudioPluginProcessor> processor;
        juce::File scratch, factoryDir, userDir;
        std::unique_ptr<ToolBarView> toolBar;
        std::vector<ToolBarView::MessageBox> boxes;
        bool recordBoxes = true;
    };
}
