// The saved state: the parameter tree written for the host, and read back only
// once the text is known to be safe to parse.

#include "engine/PluginProcessor.h"
#include "engine/PresetFile.h"

void BRNAudioPluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = valueTreeState.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void BRNAudioPluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr)
        return;

    // The framework's own reading of a state block, with the text checked
    // before its recursive parser sees it.
    if (sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != 0x21324356)
        return;

    const auto count = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (count <= 0)
        return;

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (data) + 8, juce::jmin (sizeInBytes - 8, count));

    if (! PresetFile::isSafeToParse (text))
        return;

    const auto xml = juce::parseXML (text);

    if (xml == nullptr || ! xml->hasTagName (valueTreeState.state.getType()))
        return;

    // The root may differ in letter case only; the tree keeps its own type so
    // that presets saved afterwards still carry the right root.
    juce::ValueTree restored (valueTreeState.state.getType());
    restored.copyPropertiesAndChildrenFrom (juce::ValueTree::fromXml (*xml), nullptr);

    PresetFile::removeValuesThatAreNotNumbers (restored);
    valueTreeState.replaceState (restored);
}
