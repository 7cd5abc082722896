#include "engine/PresetFile.h"
#include "engine/StateRestore.h"
#include "engine/StateXml.h"

#include <cstring>

juce::Result PresetFile::write (juce::AudioProcessorValueTreeState& state, const juce::File& file)
{
    // copyState brings every "value" up to date under the tree's lock, so a
    // parameter set a moment ago is saved with its new value.
    const auto tree = state.copyState();
    const auto path = file.getFullPathName();

    // Replacing a directory would delete it if it happened to be empty.
    if (file.isDirectory())
        return juce::Result::fail ("Could not save the preset " + path + ": a directory of that name exists");

    // Hidden and without the preset extension, so that a temporary file left
    // behind by a crash never shows up in the preset list.
    const juce::TemporaryFile temporary (file, file.getParentDirectory()
                                                   .getNonexistentChildFile ("." + file.getFileName(), ".part", false));
    juce::int64 bytesWritten = 0;

    {
        juce::FileOutputStream output (temporary.getFile(), outputBufferSize);

        if (! output.openedOk())
            return juce::Result::fail ("Could not create a file to save the preset " + path + ": "
                                       + output.getStatus().getErrorMessage());

        writeText (tree, output);
        output.flush();

        if (output.getStatus().failed())
            return juce::Result::fail ("Could not write the preset " + path + ": "
                                       + output.getStatus().getErrorMessage());

        bytesWritten = output.getPosition();
    }

    // The stream does not report a short write (a full disk, a file size
    // limit): only the size that reached the file shows it.
    if (temporary.getFile().getSize() != bytesWritten)
        return juce::Result::fail ("Could not write the whole preset " + path + ": the disk may be full");

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("Could not replace the preset " + path);

    return juce::Result::ok();
}

void PresetFile::writeText (const juce::ValueTree& tree, juce::OutputStream& output)
{
    if (const auto xml = tree.createXml())
        writeText (*xml, output);
    else
        output.writeByte (0);
}

void PresetFile::writeText (const juce::XmlElement& xml, juce::OutputStream& output)
{
    xml.writeTo (output, juce::XmlElement::TextFormat {});
    output.writeByte (0);
}

juce::ValueTree PresetFile::read (const juce::File& file, const juce::Identifier& requiredType)
{
    juce::MemoryBlock text;

    if (! readText (file, text))
        return {};

    // The text stops at the first zero byte and the reader treats CR LF and
    // LF alike as white space, so files with or without the final zero byte
    // and with either line break read the same.
    auto tree = StateXml::read (static_cast<const char*> (text.getData()), text.getSize());

    // Unlike the host's state block, a preset must carry the type exactly.
    if (! tree.isValid() || tree.getType() != requiredType)
        return {};

    return tree;
}

bool PresetFile::loadChosenFile (juce::AudioProcessorValueTreeState& state, const juce::File& file)
{
    return load (state, file);
}

bool PresetFile::loadListedFile (juce::AudioProcessorValueTreeState& state, const juce::File& file)
{
    return load (state, file);
}

bool PresetFile::load (juce::AudioProcessorValueTreeState& state, const juce::File& file)
{
    // Everything is checked, and the tree completed, on a tree of our own
    // before the state is touched.
    const auto tree = StateRestore::prepare (read (file, state.state.getType()), state);

    if (! tree.isValid())
        return false;

    state.replaceState (tree);
    return true;
}

bool PresetFile::readText (const juce::File& file, juce::MemoryBlock& text)
{
    // The size is known before a byte is read, so a huge file costs nothing.
    if (! file.existsAsFile() || file.getSize() > (juce::int64) StateXml::maximumBytes)
        return false;

    juce::FileInputStream input (file);

    if (! input.openedOk())
        return false;

    // The file may have grown since its size was taken.
    input.readIntoMemoryBlock (text, (juce::pointer_sized_int) StateXml::maximumBytes + 1);

    if (text.getSize() > StateXml::maximumBytes)
        return false;

    // A UTF-8 byte-order mark, which some text editors write, adds nothing.
    // UTF-16 is not UTF-8: its mark and its zero bytes refuse the file like
    // any other bytes that are not.
    if (text.getSize() >= 3 && std::memcmp (text.getData(), "\xef\xbb\xbf", 3) == 0)
        text.removeSection (0, 3);

    return true;
}
