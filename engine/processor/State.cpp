// The saved state: the parameter tree written for the host, and read back by
// the plug-in's own reader of that one format.

#include "engine/PluginProcessor.h"
#include "engine/StateRestore.h"
#include "engine/StateXml.h"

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

    // The framework's own layout of a state block, read by our own reader.
    if (sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != 0x21324356)
        return;

    const auto count = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (count <= 0)
        return;

    // The text runs to the count or the end of the data, whichever comes
    // first, and stops at a zero byte; it is measured before it is read.
    const auto* text = static_cast<const char*> (data) + 8;
    const auto length = (size_t) juce::jmin (sizeInBytes - 8, count);

    if (length > StateXml::maximumBytes)
        return;

    const auto stored = StateXml::read (text, length);

    if (! stored.isValid()
        || ! stored.getType().toString().equalsIgnoreCase (valueTreeState.state.getType().toString()))
        return;

    // The root may differ in letter case only; the tree keeps its own type so
    // that presets saved afterwards still carry the right root.
    juce::ValueTree restored (valueTreeState.state.getType());
    restored.copyPropertiesAndChildrenFrom (stored, nullptr);
    restored = StateRestore::prepare (restored, valueTreeState);

    if (restored.isValid())
        valueTreeState.replaceState (restored);
}
