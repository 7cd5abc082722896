/*
 * Implements the tool bar test fixture and its helpers. SetUp builds a processor and a scratch
 * tree holding factory and user preset folders. makeToolBar builds the view on those folders and,
 * while recordBoxes is set, collects its message boxes instead of showing them. TearDown destroys
 * the view, lets pending messages run, then restores write permission and deletes the tree. pump
 * drives the message queue by hand, so notifications posted by select or by attachments arrive
 * before a test checks them. writeMarkedPreset writes files whose drive value tells which file a
 * load read.
 */
#include "ToolBarTestSupport.h"

#if JUCE_LINUX || JUCE_MAC
 #include <unistd.h>
#endif

// The framework's own dispatch of one message; a plug-in build has no
// modal loops, so no runDispatchLoopUntil either.
namespace juce
{
    // pump passes true, so the call comes back at once on an empty queue instead of waiting; a
    // false result makes pump sleep for 1 ms rather than spin.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace toolbartest
{
    void pump (int milliseconds)
    {
        // Runs for the whole interval even after the queue empties, so messages posted by earlier
        // messages are delivered too.
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    float plain (BRNAudioPluginProcessor& processor, const juce::String& id)
    {
        // The raw value is the parameter's plain-range value, not its 0..1 form; the id must name
        // an existing parameter.
        return processor.valueTreeState.getRawParameterValue (id)->load();
    }

    void setPlain (BRNAudioPluginProcessor& processor, const juce::String& id, float value)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        // Converted to 0..1 and sent as a host change, so attachments and listeners react as they
        // would to automation.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    void writeMarkedPreset (const juce::File& file, float marker)
    {
        juce::ValueTree tree ("kalu");
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", ParameterIds::drive, nullptr);
        child.setProperty ("value", marker, nullptr);
        tree.appendChild (child, nullptr);

        // FileOutputStream appends to an existing file, so the old content is removed first to
        // leave exactly one tree in the file.
        file.deleteFile();
        juce::FileOutputStream output (file);
        // An ASSERT failing here returns from this helper only; the calling test goes on.
        ASSERT_TRUE (output.openedOk()) << file.getFullPathName();
        PresetFile::writeText (tree, output);
    }

    ScopedUnprivileged::ScopedUnprivileged()
    {
       #if JUCE_LINUX || JUCE_MAC
        // Only a root process is lowered, and lowered records whether seteuid succeeded, so the
        // destructor restores only what was changed.
        if (geteuid() == 0)
            lowered = seteuid (65534) == 0;
       #endif
    }

    ScopedUnprivileged::~ScopedUnprivileged()
    {
       #if JUCE_LINUX || JUCE_MAC
        if (lowered)
            [[maybe_unused]] const auto restored = seteuid (0);
       #endif
    }

    void ToolBarTest::SetUp()
    {
        processor = std::make_unique<BRNAudioPluginProcessor>();
        // ctest runs the cases as parallel processes: a name of this process's
        // own, so that two cases never share (or delete) one scratch tree.
        scratch = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("zorv-toolbar-test-" + juce::Uuid().toString());
        ASSERT_TRUE (scratch.createDirectory());
        factoryDir = scratch.getChildFile ("factory");
        userDir = scratch.getChildFile ("user");
        ASSERT_TRUE (factoryDir.createDirectory());
        ASSERT_TRUE (userDir.createDirectory());
    }

    void ToolBarTest::TearDown()
    {
        // The view goes first and its posted callbacks are pumped while the processor it refers to
        // still exists; the processor is destroyed last.
        toolBar.reset();
        pump (10);
        processor.reset();

        // Give back every permission a case took away, then remove it all.
        for (const auto& entry : juce::RangedDirectoryIterator (scratch, true, "*", juce::File::findFilesAndDirectories))
            entry.getFile().setReadOnly (false);
        scratch.setReadOnly (false, true);
        factoryDir.setReadOnly (false);
        userDir.setReadOnly (false);
        scratch.deleteRecursively();
    }

    ToolBarView& ToolBarTest::makeToolBar (int width)
    {
        toolBar = std::make_unique<ToolBarView> (*processor, processor->valueTreeState,
                                                 PresetDirectories { factoryDir, userDir });
        toolBar->setBounds (0, 55, width, 24);

        // Read once, when the view is built: a test must set recordBoxes before calling
        // makeToolBar.
        if (recordBoxes)
            toolBar->setMessageBoxPresenter ([this] (ToolBarView::MessageBox box) { boxes.push_back (std::move (box)); });

        return *toolBar;
    }

    void ToolBarTest::fillFactory (int count)
    {
        // Two-digit names keep file order equal to marker order for up to 99 files.
        for (int i = 1; i <= count; ++i)
            writeMarkedPreset (factoryDir.getChildFile (juce::String::formatted ("F%02d.zorv", i)), (float) i);
    }

    void ToolBarTest::fillUser (int count)
    {
        for (int i = 1; i <= count; ++i)
            writeMarkedPreset (userDir.getChildFile (juce::String::formatted ("U%02d.zorv", i)), (float) (50 + i));
    }

    void ToolBarTest::select (int id)
    {
        // Sent asynchronously, like a user's choice, so the pump is needed before the handler has
        // run.
        toolBar->presetBox->setSelectedId (id, juce::sendNotificationAsync);
        pump();
    }

    int ToolBarTest::idOfText (const juce::String& text) const
    {
        for (const auto& entry : toolBar->getPresetEntries())
            if (entry.text == text)
                return entry.id;

        // 0 means no entry has this text; it is also the combo box's "nothing selected" id.
        return 0;
    }
}
