#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Reads and writes the preset files that the tool bar saves and loads: the
// parameter state tree as indented XML text followed by one zero byte. All of
// it runs on the message thread; the tree itself is only ever touched under
// the parameter state's own lock (copyState and replaceState).
class PresetFile
{
public:
    static constexpr const char* fileExtension = ".zorv";
    static constexpr size_t outputBufferSize = 16384;

    // Writes the current state to the file. The new text goes to a temporary
    // file beside it first, so an existing preset survives any failure.
    static juce::Result write (juce::AudioProcessorValueTreeState& state, const juce::File& file);

    // The exact bytes of a preset file for the given tree, or its XML.
    static void writeText (const juce::ValueTree& tree, juce::OutputStream& output);
    static void writeText (const juce::XmlElement& xml, juce::OutputStream& output);

    // The tree held by a preset file (read by StateXml), or an invalid tree
    // when the file cannot be read, is refused by the reader or holds a tree
    // of a type other than requiredType (compared with letter case). Not yet
    // completed: the loaders do that (StateRestore).
    static juce::ValueTree read (const juce::File& file, const juce::Identifier& requiredType);

    // The Load button's file and a preset list entry's file. Both replace the
    // whole state and return true when the file is a preset; otherwise the
    // state is left exactly as it was.
    static bool loadChosenFile (juce::AudioProcessorValueTreeState& state, const juce::File& file);
    static bool loadListedFile (juce::AudioProcessorValueTreeState& state, const juce::File& file);

private:
    static bool load (juce::AudioProcessorValueTreeState& state, const juce::File& file);

    // The file's bytes, without a UTF-8 byte-order mark; false for a file
    // that cannot be read or holds more than the state reader takes.
    static bool readText (const juce::File& file, juce::MemoryBlock& text);
};
