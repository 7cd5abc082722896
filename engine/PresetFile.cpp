#include "engine/PresetFile.h"

#include <cmath>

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
        xml->writeTo (output, juce::XmlElement::TextFormat {});

    output.writeByte (0);
}

juce::ValueTree PresetFile::read (const juce::File& file, const juce::Identifier& requiredType)
{
    if (! file.existsAsFile())
        return {};

    // The document reader stops at the first zero byte and treats CR LF and
    // LF alike as white space, so files with or without the final zero byte
    // and with either line break read the same.
    juce::XmlDocument document (file);
    const auto xml = document.getDocumentElement();

    if (xml == nullptr)
        return {};

    auto tree = juce::ValueTree::fromXml (*xml);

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
    // Everything is checked on a tree of our own before the state is touched.
    auto tree = read (file, state.state.getType());

    if (! tree.isValid())
        return false;

    removeValuesThatAreNotNumbers (tree);
    state.replaceState (tree);
    return true;
}

void PresetFile::removeValuesThatAreNotNumbers (juce::ValueTree& tree)
{
    static const juce::Identifier valueId ("value");

    for (auto child : tree)
        if (const auto* value = child.getPropertyPointer (valueId))
            if (std::isnan ((double) *value))
                child.removeProperty (valueId, nullptr);
}
