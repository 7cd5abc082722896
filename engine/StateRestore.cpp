#include "engine/StateRestore.h"
#include "engine/PresetFile.h"
#include "engine/StateXml.h"

#include <vector>

namespace
{
    const juce::Identifier paramType ("PARAM");
    const juce::Identifier idProperty ("id");
    const juce::Identifier valueProperty ("value");

    // The length of what the writer writes, without keeping it: a text whose
    // line wraps would repeat a long indentation thousands of times costs no
    // more to measure than a short one.
    class ByteCounter final : public juce::OutputStream
    {
    public:
        void flush() override {}
        bool setPosition (juce::int64) override { return false; }
        juce::int64 getPosition() override { return count; }
        bool write (const void*, size_t numBytes) override { count += (juce::int64) numBytes; return true; }
        bool writeRepeatedByte (juce::uint8, size_t numTimes) override { count += (juce::int64) numTimes; return true; }

        juce::int64 count = 0;
    };

    // Every element and attribute name, as StateXml counts them.
    int namesIn (const juce::ValueTree& tree)
    {
        auto names = 1 + tree.getNumProperties();

        for (const auto& child : tree)
            names += 1 + child.getNumProperties();

        return names;
    }
}

juce::ValueTree StateRestore::prepare (juce::ValueTree tree, const juce::AudioProcessorValueTreeState& state)
{
    if (! tree.isValid())
        return {};

    // The child each parameter will be bound to: the last that names it,
    // whatever its type, as the framework binds them.
    const auto& parameters = state.processor.getParameters();
    std::vector<int> boundChild ((size_t) parameters.size(), -1);

    for (int i = 0; i < tree.getNumChildren(); ++i)
        if (auto* parameter = state.getParameter (tree.getChild (i)[idProperty].toString()))
            boundChild[(size_t) parameter->getParameterIndex()] = i;

    for (auto* p : parameters)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);

        if (parameter == nullptr || state.getParameter (parameter->paramID) != parameter)
            continue;

        auto& bound = boundChild[(size_t) parameter->getParameterIndex()];

        if (bound < 0)
        {
            juce::ValueTree child (paramType);
            child.setProperty (idProperty, parameter->paramID, nullptr);
            tree.appendChild (child, nullptr);
            bound = tree.getNumChildren() - 1;
        }

        // The tree says what will play, so every instance saves it alike: as
        // stored, a value beyond the range would stay in the tree of an
        // instance whose parameter already held the end of the range, and
        // another instance would save that end.
        auto child = tree.getChild (bound);
        const auto stored = child.hasProperty (valueProperty) ? parameter->convertTo0to1 ((float) child[valueProperty])
                                                              : parameter->getDefaultValue();
        child.setProperty (valueProperty, (double) parameter->convertFrom0to1 (stored), nullptr);
    }

    if (namesIn (tree) > StateXml::maximumNames)
        return {};

    // The flush rewrites the bound children's values as the parameters move,
    // so they are measured at their widest. A longer value can only add line
    // breaks, never take one away. Of the two saved forms the preset's is the
    // longer: the same text with line breaks and indentation around it.
    const auto xml = tree.createXml();

    if (xml == nullptr)
        return {};

    std::vector<bool> isBound ((size_t) tree.getNumChildren(), false);

    for (const auto index : boundChild)
        if (index >= 0)
            isBound[(size_t) index] = true;

    const juce::String widest (juce::String::repeatedString ("9", widestValueText));
    size_t index = 0;

    for (auto* child : xml->getChildIterator())
        if (isBound[index++])
            child->setAttribute (valueProperty, widest);

    ByteCounter presetBytes;
    PresetFile::writeText (*xml, presetBytes);

    if (presetBytes.count > (juce::int64) StateXml::maximumBytes)
        return {};

    return tree;
}
