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

    // The exact bytes of a preset file for the given tree.
    static void writeText (const juce::ValueTree& tree, juce::OutputStream& output);

    // The tree held by a preset file, or an invalid tree when the file cannot
    // be read, does not parse or holds a tree of a type other than
    // requiredType (compared with letter case).
    static juce::ValueTree read (const juce::File& file, const juce::Identifier& requiredType);

    // The Load button's file and a preset list entry's file. Both replace the
    // whole state and return true when the file is a preset; otherwise the
    // state is left exactly as it was.
    static bool loadChosenFile (juce::AudioProcessorValueTreeState& state, const juce::File& file);
    static bool loadListedFile (juce::AudioProcessorValueTreeState& state, const juce::File& file);

    // Removes every "value" that is not a complete, finite decimal number
    // ("abc", "", "1.5x", "inf", NaN) from the parameter children, so that
    // those parameters take their defaults instead of whatever a lenient
    // conversion makes of the text (0, which for the output volume is silence).
    static void removeValuesThatAreNotNumbers (juce::ValueTree& tree);

    // Stored state is a root with one level of children. The framework's XML
    // parser recurses once per level, so a damaged project nested deeper must
    // never reach it: the text is first read without recursion, the way the
    // parser reads it, and anything whose reading is not certain (a document
    // type, markup inside a tag, an unknown entity, bytes that are not UTF-8)
    // is refused along with anything deeper than the format.
    static constexpr int maximumNesting = 2;
    static bool isSafeToParse (const juce::String& xmlText);

    // The XML text as the file holds it, stopping at the first zero byte.
    static juce::String readText (const juce::File& file);

private:
    static bool load (juce::AudioProcessorValueTreeState& state, const juce::File& file);
};
