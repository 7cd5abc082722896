/*
 * Checks the preset files shipped under resources/presets. Each file is read as a tree and checked
 * against the processor's parameters. It is then written back out and compared byte for byte, and
 * finally loaded through the preset list. A second test copies the files into the toolbar's
 * factory directory and checks where they land in the preset box and what selecting one does.
 */
#include "ToolBarTestSupport.h"

#include <cmath>

using namespace toolbartest;

namespace
{
    // The directory is found from this source file's path, four levels up (toolbar, ui, tests,
    // then the root), so the test needs the source tree at the path it was built from.
    juce::File shippedPresets()
    {
        return juce::File (__FILE__).getParentDirectory().getParentDirectory().getParentDirectory()
                   .getParentDirectory().getChildFile ("resources/presets");
    }

    juce::Array<juce::File> shippedFiles()
    {
        auto files = shippedPresets().findChildFiles (juce::File::findFiles, false, "*.zorv");
        // Sorting fixes the order whatever order the file system returns.
        files.sort();
        return files;
    }
}

TEST (FactoryPresets, FifteenShippedFilesInThePluginsOwnFormat)
{
    const auto files = shippedFiles();
    ASSERT_EQ (files.size(), 15) << shippedPresets().getFullPathName();

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        // Each file gets a fresh processor, so values loaded from one file cannot carry over to
        // the next.
        BRNAudioPluginProcessor processor;
        auto& state = processor.valueTreeState;

        const auto tree = PresetFile::read (file, state.state.getType());
        ASSERT_TRUE (tree.isValid());

        // Every parameter stored, once, with a number inside its range.
        ASSERT_EQ (tree.getNumChildren(), numParameters);
        juce::StringArray seen;

        for (const auto& child : tree)
        {
            const auto id = child["id"].toString();
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (state.getParameter (id));
            ASSERT_NE (parameter, nullptr) << id;
            ASSERT_TRUE (child.hasProperty ("value")) << id;
            EXPECT_FALSE (seen.contains (id)) << id;
            seen.add (id);

            const auto value = (float) (double) child["value"];
            const auto& range = parameter->getNormalisableRange();
            EXPECT_TRUE (std::isfinite (value)) << id;
            // `snapToLegalValue` returns the value unchanged only when it lies inside the range
            // and on one of its steps.
            EXPECT_EQ (range.snapToLegalValue (value), value) << id << " lies off its steps or range";
        }

        // Byte for byte what the writer makes of the same tree.
        juce::MemoryOutputStream rewritten;
        PresetFile::writeText (tree, rewritten);
        juce::MemoryBlock original;
        ASSERT_TRUE (file.loadFileAsData (original));
        // The byte comparison needs the writer's output to match the shipped text exactly,
        // formatting included.
        EXPECT_EQ (rewritten.getMemoryBlock(), original);

        // And the preset list takes it: every parameter ends up at its stored value.
        ASSERT_TRUE (PresetFile::loadListedFile (state, file));

        for (const auto& child : tree)
            EXPECT_FLOAT_EQ (plain (processor, child["id"].toString()), (float) (double) child["value"])
                << child["id"].toString();
    }
}

class FactoryPresetListTest : public ToolBarTest {};

TEST_F (FactoryPresetListTest, ShippedPresetsFillTheFactorySection)
{
    for (const auto& file : shippedFiles())
        ASSERT_TRUE (file.copyFileTo (factoryDir.getChildFile (file.getFileName())));

    auto& bar = makeToolBar();
    // 15 files give 22 items, and the files fill indices 7 to 21 in sorted order (21 − 7 + 1 =
    // 15).
    ASSERT_EQ (bar.presetBox->getNumItems(), 22);
    EXPECT_EQ (bar.presetBox->getItemText (7), "Bitcrushed Radio");
    EXPECT_EQ (bar.presetBox->getItemText (21), "Wide Air");

    // Selecting the last item sets stereo width to the preset's 2 and records preset id 22.
    select (idOfText ("Wide Air"));
    EXPECT_FLOAT_EQ (plain (*processor, ParameterIds::stereoWidth), 2.0f);
    EXPECT_EQ (processor->currentPresetId, 22);
}
