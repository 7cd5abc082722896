/*
 * Tests loading and saving preset files through the tool bar by calling loadChosenFiles and
 * saveChosenFiles directly with the file list a chooser would return. After each call the tests
 * check the processor's parameters, the preset box's selection and text,
 * processor->currentPresetId and the message boxes collected in boxes. PresetFilesTest adds a few
 * helpers: a folder that belongs to neither preset list, the exact bytes a save must write, and a
 * check that exactly one box appeared. PresetDialogTest turns recording off so that real alert
 * windows and file choosers open. It then counts JUCE's modal components to show that closing the
 * tool bar closes them too and runs none of their completions.
 */
#include "ToolBarTestSupport.h"

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

using namespace toolbartest;

class PresetFilesTest : public ToolBarTest
{
protected:
    // Returns a file in scratch/elsewhere, a folder that is neither userDir nor factoryDir, so no
    // file made here has an entry in the preset list. Creating a folder that already exists does
    // no harm, so repeated calls are fine.
    juce::File outside (const juce::String& name) const
    {
        const auto dir = scratch.getChildFile ("elsewhere");
        dir.createDirectory();
        return dir.getChildFile (name);
    }

    // The exact bytes a save of the current state must write.
    juce::MemoryBlock expectedBytes()
    {
        // The state is serialised at the moment of this call, not at the moment of the save.
        // Comparing it with a saved file therefore also checks that the save left the state
        // unchanged.
        juce::MemoryOutputStream text;
        PresetFile::writeText (processor->valueTreeState.copyState(), text);
        return text.getMemoryBlock();
    }

    static juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return data;
    }

    // Uses ASSERT_EQ on the count so that a missing or extra box stops here, before boxes[0] is
    // read. In a void helper, a fatal gtest assertion returns only from the helper, so the calling
    // test keeps running.
    void expectOneBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text, bool asks = false)
    {
        ASSERT_EQ (boxes.size(), 1u);
        EXPECT_EQ (boxes[0].icon, icon);
        EXPECT_EQ (boxes[0].title, title);
        EXPECT_EQ (boxes[0].text, text);
        EXPECT_EQ (boxes[0].asksOkCancel, asks);
    }

    // Taken when the fixture is built, before any load or save. The tests compare against it to
    // show that choosing files never changes the process's working directory.
    juce::File workingDirectory = juce::File::getCurrentWorkingDirectory();
};

// Crossfade is set to 0.7 before the load and must read 0.0 afterwards. This shows that a load
// replaces the whole state and does not merge the file into the current one.
TEST_F (PresetFilesTest, LoadingAFileReplacesTheStateAndNamesItWithoutApplyingAnEntry)
{
    // A file from elsewhere named like a built-in preset: its state, not Warm's.
    const auto warm = outside ("Warm.zorv");
    writeMarkedPreset (warm, 44.0f);
    setPlain (*processor, ParameterIds::crossfade, 0.7f);
    auto& bar = makeToolBar();

    bar.loadChosenFiles ({ warm });
    pump();

    // Drive reads 44, the value in the file, and not the 4 that the built-in Warm entry sets. So
    // the file's name did not cause the entry with that name to be applied.
    EXPECT_FLOAT_EQ (plain (*processor, ParameterIds::drive), 44.0f);
    EXPECT_FLOAT_EQ (plain (*processor, ParameterIds::crossfade), 0.0f);   // not in the file: default
    EXPECT_FLOAT_EQ (plain (*processor, ParameterIds::lpCutoff), 20000.0f);
    EXPECT_EQ (bar.presetBox->getSelectedId(), 0);
    EXPECT_EQ (bar.presetBox->getTextWhenNothingSelected(), "Warm");
    EXPECT_EQ (processor->currentPresetId, 0);
    EXPECT_TRUE (boxes.empty());
    EXPECT_EQ (juce::File::getCurrentWorkingDirectory(), workingDirectory);
}

// A file from neither list has no id, yet the next window names it: the
// same text with the mark that any window opened on the current preset shows.
TEST_F (PresetFilesTest, AnUnlistedFilesNameSurvivesReopeningTheWindow)
{
    const auto loaded = outside ("Night Drive.zorv");
    writeMarkedPreset (loaded, 33.0f);

    // Each case has a label for the trace, an action that leaves an unlisted file as the current
    // preset, and the name the box should then show. The save case passes no extension, so the
    // name shown is the bare text that was typed.
    const struct
    {
        const char* what;
        std::function<void (ToolBarView&)> act;
        const char* name;
    } cases[] = {
        { "load", [&] (ToolBarView& bar) { bar.loadChosenFiles ({ loaded }); }, "Night Drive" },
        { "save", [&] (ToolBarView& bar) { bar.saveChosenFiles ({ outside ("Kept Elsewhere") }); }, "Kept Elsewhere" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& bar = makeToolBar();
        c.act (bar);
        pump();
        ASSERT_EQ (bar.presetBox->getSelectedId(), 0);
        ASSERT_EQ (bar.presetBox->getTextWhenNothingSelected(), c.name);

        closeToolBar();
        auto& reopened = makeToolBar();
        // The window that made the change shows the bare name. A newly opened window shows the
        // same name followed by " * ", just as it does for a listed preset.
        EXPECT_EQ (reopened.presetBox->getTextWhenNothingSelected(), juce::String (c.name) + " * ");
        EXPECT_EQ (reopened.presetBox->getSelectedId(), 0);

        // Once an entry is chosen, the entry's text is what the next window shows.
        reopened.buttonClicked (reopened.nextPresetButton.get());
        // Because the current id is 0 (no entry), ">" goes to id 1, which is Default. The
        // following window therefore shows "Default * ".
        pump();
        closeToolBar();
        EXPECT_EQ (makeToolBar().presetBox->getTextWhenNothingSelected(), "Default * ");
        closeToolBar();
        // Drops the "Preset Saved" box left by the save case so that the next case starts with an
        // empty box list.
        boxes.clear();
    }
}

TEST_F (PresetFilesTest, LoadingAListedFileSelectsItsEntry)
{
    // With two factory files, ids 8 and 9 are F01 and F02 from factoryDir. The user's F01.zorv
    // becomes id 10.
    fillFactory (2);
    writeMarkedPreset (userDir.getChildFile ("F01.zorv"), 61.0f);
    auto& bar = makeToolBar();

    bar.loadChosenFiles ({ userDir.getChildFile ("F01.zorv") });
    pump();

    EXPECT_FLOAT_EQ (plain (*processor, ParameterIds::drive), 61.0f);
    // The entry is matched by the file's path, not by its text: factory F01 is id 8, but the file
    // loaded is the user's file, which is id 10.
    EXPECT_EQ (bar.presetBox->getSelectedId(), 10);
    EXPECT_EQ (processor->currentPresetId, 10);
    EXPECT_EQ (bar.getCurrentPresetId(), 10);

    // ">" goes on from the entry shown.
    bar.buttonClicked (bar.nextPresetButton.get());
    pump();
    // Id 10 is the last entry, so ">" wraps around to id 1.
    EXPECT_EQ (processor->currentPresetId, 1);
}

TEST_F (PresetFilesTest, CancellingTheLoadKeepsEveryEditSinceTheEntryWasChosen)
{
    auto& bar = makeToolBar();
    select (2);
    setPlain (*processor, ParameterIds::drive, 70.0f);

    // An empty list is what a cancelled chooser returns. Nothing is loaded, and both the drive
    // edit and entry 2 stay as they were.
    bar.loadChosenFiles ({});
    pump();

    EXPECT_FLOAT_EQ (plain (*processor, ParameterIds::drive), 70.0f);
    EXPECT_EQ (bar.presetBox->getSelectedId(), 2);
    EXPECT_EQ (processor->currentPresetId, 2);
}

TEST_F (PresetFilesTest, FilesThatAreNotPresetsGiveTheLoadErrorBox)
{
    // The cases are an empty file, plain text, a root tag in capitals and a different root tag.
    // Each must be rejected, so the capitals case shows that the root tag is matched by case.
    const struct { const char* name; const char* text; } cases[] = {
        { "Empty.zorv", "" },
        { "Text.zorv", "just some words" },
        { "Capital.zorv", "<KALU><PARAM id=\"drive_parameter\" value=\"9\"/></KALU>" },
        { "Other.zorv", "<other><PARAM id=\"drive_parameter\" value=\"9\"/></other>" },
    };

    auto& bar = makeToolBar();
    setPlain (*processor, ParameterIds::drive, 3.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = outside (c.name);
        file.replaceWithText (c.text);
        boxes.clear();

        bar.loadChosenFiles ({ file });
        pump();

        expectOneBox (juce::MessageBoxIconType::WarningIcon, "Load Preset Error",
                      "Invalid Zorv preset file: " + file.getFullPathName());
        EXPECT_FLOAT_EQ (plain (*processor, ParameterIds::drive), 3.0f);
        // The box still shows the text it showed before the failed load, which means the failed
        // load did not rename the current preset.
        EXPECT_EQ (bar.presetBox->getTextWhenNothingSelected(), "Default * ");
    }

    boxes.clear();
    // There is no pump() before the check, so the error for a missing file must be shown within
    // the loadChosenFiles call itself.
    bar.loadChosenFiles ({ outside ("Missing.zorv") });
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].title, "Load Preset Error");
}

TEST_F (PresetFilesTest, SavingWritesThePresetFileFormAndListsIt)
{
    setPlain (*processor, ParameterIds::drive, 12.5f);
    auto& bar = makeToolBar();

    // No extension was typed, so ".zorv" is added. With no factory files and this one user file,
    // the new entry is id 8, just after the seven built-ins.
    bar.saveChosenFiles ({ userDir.getChildFile ("Crunch") });
    pump();

    const auto written = userDir.getChildFile ("Crunch.zorv");
    ASSERT_TRUE (written.existsAsFile());
    EXPECT_EQ (bytesOf (written), expectedBytes());
    expectOneBox (juce::MessageBoxIconType::InfoIcon, "Preset Saved", written.getFullPathName());

    EXPECT_EQ (bar.presetBox->getText(), "Crunch");
    EXPECT_EQ (bar.presetBox->getSelectedId(), 8);
    EXPECT_EQ (processor->currentPresetId, 8);
    EXPECT_FLOAT_EQ (plain (*processor, ParameterIds::drive), 12.5f);
    EXPECT_EQ (juce::File::getCurrentWorkingDirectory(), workingDirectory);

    // The name as typed, capitals and all.
    boxes.clear();
    // An extension already given in any case is kept exactly as typed and is not doubled. This
    // save also reports its box before any pump().
    bar.saveChosenFiles ({ userDir.getChildFile ("Crunch.ZORV") });
    EXPECT_TRUE (userDir.getChildFile ("Crunch.ZORV").existsAsFile());
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].title, "Preset Saved");
}

TEST_F (PresetFilesTest, SavingUnderAnotherExtensionGivesTheSaveErrorBox)
{
    auto& bar = makeToolBar();
    bar.saveChosenFiles ({ userDir.getChildFile ("Crunch.txt") });

    // The text names the wrong extension and the expected one. Nothing is written under either
    // name, so ".zorv" is not added when another extension is present.
    expectOneBox (juce::MessageBoxIconType::WarningIcon, "Save Preset Error",
                  "Invalid filename extension: .txt\nPreset filename extension should be: .zorv");
    EXPECT_FALSE (userDir.getChildFile ("Crunch.txt").exists());
    EXPECT_FALSE (userDir.getChildFile ("Crunch.zorv").exists());
}

TEST_F (PresetFilesTest, SavingUnderABuiltInsNameShowsTheNewFileAndKeepsTheState)
{
    // The factory Warm becomes id 8 and the newly saved user Warm becomes id 9. The selection must
    // land on the file that was just written, even though both share the same text.
    writeMarkedPreset (factoryDir.getChildFile ("Warm.zorv"), 5.0f);
    setPlain (*processor, ParameterIds::drive, 77.0f);
    auto& bar = makeToolBar();

    bar.saveChosenFiles ({ userDir.getChildFile ("Warm.zorv") });
    pump();

    EXPECT_FLOAT_EQ (plain (*processor, ParameterIds::drive), 77.0f);
    EXPECT_EQ (bar.presetBox->getSelectedId(), 9);   // the user file, below the factory one
    EXPECT_EQ (processor->currentPresetId, 9);
}

TEST_F (PresetFilesTest, OverwriteAsksAndWritesOnlyOnOk)
{
    const auto file = userDir.getChildFile ("Old.zorv");
    writeMarkedPreset (file, 9.0f);
    const auto oldBytes = bytesOf (file);
    setPlain (*processor, ParameterIds::drive, 42.0f);
    auto& bar = makeToolBar();

    bar.saveChosenFiles ({ file });
    expectOneBox (juce::MessageBoxIconType::WarningIcon, "Save Preset Warning",
                  "File already exists, overwrite?\n\n" + file.getFullPathName(), true);

    // Cancel: nothing written, nothing shown.
    auto cancel = boxes[0].onClose;
    boxes.clear();
    // Calling onClose with false takes the Cancel path. The file keeps its old bytes and no second
    // box appears.
    cancel (false);
    pump();
    EXPECT_EQ (bytesOf (file), oldBytes);
    EXPECT_TRUE (boxes.empty());

    // OK, answered later, as the asynchronous box does.
    bar.saveChosenFiles ({ file });
    // The callback is kept and only called after a pump(), so the write must not depend on being
    // answered within saveChosenFiles.
    auto ok = boxes[0].onClose;
    boxes.clear();
    pump();
    ok (true);
    EXPECT_EQ (bytesOf (file), expectedBytes());
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].title, "Preset Saved");
    EXPECT_EQ (bar.presetBox->getText(), "Old");
}

TEST_F (PresetFilesTest, OverwriteAnsweredAfterTheToolBarClosedWritesNothing)
{
    const auto file = userDir.getChildFile ("Old.zorv");
    writeMarkedPreset (file, 9.0f);
    const auto oldBytes = bytesOf (file);
    // The bar goes out of scope at once. Only the overwrite question's onClose callback is kept
    // for later.
    makeToolBar().saveChosenFiles ({ file });
    ASSERT_EQ (boxes.size(), 1u);

    auto ok = boxes[0].onClose;
    closeToolBar();
    // The answer arrives after closeToolBar(). The file still holds its old bytes, so an OK given
    // after the tool bar is gone writes nothing.
    ok (true);
    pump();
    EXPECT_EQ (bytesOf (file), oldBytes);
}

TEST_F (PresetFilesTest, ReadOnlyDirectoryKeepsTheOldFileAndNamesFileAndReason)
{
    const auto file = userDir.getChildFile ("Old.zorv");
    writeMarkedPreset (file, 9.0f);
    const auto oldBytes = bytesOf (file);
    // Mode 0555 takes write permission away from userDir. The old file can still be read, but it
    // cannot be replaced.
    ASSERT_EQ (chmod (userDir.getFullPathName().toRawUTF8(), 0555), 0);
    auto& bar = makeToolBar();

    ScopedUnprivileged unprivileged;

    // With AT_EACCESS, faccessat checks access for the effective user. If that user can still
    // write to the folder, the error this test needs cannot happen, so the test is skipped.
    if (faccessat (AT_FDCWD, userDir.getFullPathName().toRawUTF8(), W_OK, AT_EACCESS) == 0)
        GTEST_SKIP() << "file permissions are not enforced for this user";

    bar.saveChosenFiles ({ file });
    ASSERT_EQ (boxes.size(), 1u);
    auto ok = boxes[0].onClose;
    boxes.clear();
    ok (true);

    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].title, "Save Preset Error");
    EXPECT_EQ (boxes[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_TRUE (boxes[0].text.contains (file.getFullPathName())) << boxes[0].text;
    // Matching "ermission" accepts the reason text whether it starts with a capital letter or not.
    EXPECT_TRUE (boxes[0].text.contains ("ermission")) << boxes[0].text;
    EXPECT_EQ (bytesOf (file), oldBytes);

    boxes.clear();
    // The saved name is new, so no overwrite question is asked and the only box is the error. That
    // error names the full path with ".zorv" added.
    bar.saveChosenFiles ({ userDir.getChildFile ("New") });
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].title, "Save Preset Error");
    EXPECT_TRUE (boxes[0].text.contains (userDir.getChildFile ("New.zorv").getFullPathName())) << boxes[0].text;
    EXPECT_FALSE (userDir.getChildFile ("New.zorv").exists());
    EXPECT_EQ (bar.presetBox->getTextWhenNothingSelected(), "Default * ");
}

//==============================================================================
class PresetDialogTest : public PresetFilesTest
{
protected:
    void SetUp() override
    {
        PresetFilesTest::SetUp();
        // With recording off, boxes stays empty and real JUCE alert windows open as modal
        // components.
        recordBoxes = false;   // the real boxes
    }

    static int openModalComponents()
    {
        return juce::ModalComponentManager::getInstance()->getNumModalComponents();
    }
};

TEST_F (PresetDialogTest, ClosingWhileTheOverwriteBoxIsOpenTakesTheBoxAlongAndWritesNothing)
{
    const auto file = userDir.getChildFile ("Old.zorv");
    writeMarkedPreset (file, 9.0f);
    const auto oldBytes = bytesOf (file);

    makeToolBar().saveChosenFiles ({ file });
    pump();
    ASSERT_EQ (openModalComponents(), 1);
    // The only modal component is the overwrite question. It has two buttons, and the window's
    // name is the box's title.
    auto* box = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Save Preset Warning");
    EXPECT_EQ (box->getNumButtons(), 2);

    closeToolBar();
    // Closing the tool bar must remove the open box as well. The box's completion never runs, so
    // the file keeps its old bytes.
    pump (100);
    EXPECT_EQ (openModalComponents(), 0);
    EXPECT_EQ (bytesOf (file), oldBytes);
}

TEST_F (PresetDialogTest, OkInTheRealOverwriteBoxWrites)
{
    const auto file = userDir.getChildFile ("Old.zorv");
    writeMarkedPreset (file, 9.0f);
    setPlain (*processor, ParameterIds::drive, 42.0f);

    makeToolBar().saveChosenFiles ({ file });
    pump();
    auto* box = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    ASSERT_NE (box, nullptr);

    box->exitModalState (1);   // what the OK button does
    pump (100);
    EXPECT_EQ (bytesOf (file), expectedBytes());

    // Then the "Preset Saved" box; closing the tool bar takes it along.
    ASSERT_EQ (openModalComponents(), 1);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getModalComponent (0)->getName(), "Preset Saved");
    closeToolBar();
    pump (100);
    EXPECT_EQ (openModalComponents(), 0);
}

TEST_F (PresetDialogTest, ClosingWhileAFileDialogIsOpenClosesItWithoutItsCompletion)
{
    // The user folder is deleted first so the test can show that opening a chooser creates it
    // again.
    userDir.deleteRecursively();
    setPlain (*processor, ParameterIds::drive, 8.0f);

    for (auto* which : { "load", "save" })
    {
        SCOPED_TRACE (which);
        auto& bar = makeToolBar();
        bar.buttonClicked (juce::String (which) == "load" ? bar.loadButton.get() : bar.saveButton.get());
        pump (100);

        EXPECT_TRUE (userDir.isDirectory());   // made for the dialog to start in
        // A chooser stays held by the bar while it is open. After closeToolBar(), no modal
        // component is left and drive still reads 8, so neither completion ran.
        EXPECT_NE (bar.getFileChooser(), nullptr);

        closeToolBar();
        pump (100);
        EXPECT_EQ (openModalComponents(), 0);
        EXPECT_FLOAT_EQ (plain (*processor, ParameterIds::drive), 8.0f);
    }
}
