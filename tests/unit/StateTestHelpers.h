#pragma once

// Helpers for the saved-state and preset tests: all 65 parameter values in
// table order, two sets of non-default values that differ everywhere, and
// state blocks built by hand.

#include "engine/PresetFile.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace statetest
{
    inline std::vector<float> values (BRNAudioPluginProcessor& processor)
    {
        std::vector<float> result;

        for (const auto& definition : parameterTable())
            result.push_back (processor.valueTreeState.getRawParameterValue (definition.id)->load());

        return result;
    }

    // The plain defaults as the parameters themselves hold them (snapped).
    inline std::vector<float> defaults (BRNAudioPluginProcessor& processor)
    {
        std::vector<float> result;

        for (const auto& definition : parameterTable())
        {
            auto* parameter = processor.valueTreeState.getParameter (definition.id);
            result.push_back (parameter->convertFrom0to1 (parameter->getDefaultValue()));
        }

        return result;
    }

    // Variant 0: every parameter away from its default. Variant 1: every
    // parameter away from variant 0 (and from the default where the
    // parameter has more than two values), so restoring one over the other
    // shows in all 65 values.
    inline void setDistinctValues (BRNAudioPluginProcessor& processor, int variant)
    {
        static const float candidates[] = { 0.7f, 0.9f, 0.3f, 0.4f, 0.2f, 0.95f, 0.6f, 1.0f, 0.0f };

        for (const auto& definition : parameterTable())
        {
            auto* parameter = processor.valueTreeState.getParameter (definition.id);
            const auto plain = [parameter] (float n) { return parameter->convertFrom0to1 (n); };
            const auto fallback = plain (parameter->getDefaultValue());

            float first = -1.0f;

            for (auto n : candidates)
                if (plain (n) != fallback) { first = n; break; }

            float chosen = first;

            if (variant == 1)
            {
                chosen = parameter->getDefaultValue();

                for (auto n : candidates)
                    if (plain (n) != fallback && plain (n) != plain (first)) { chosen = n; break; }
            }

            parameter->setValueNotifyingHost (chosen);
        }
    }

    inline void expectNear (const std::vector<float>& actual, const std::vector<float>& expected, const char* what)
    {
        ASSERT_EQ (actual.size(), expected.size());

        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR (actual[i], expected[i], 1.0e-5f * std::max (1.0f, std::abs (expected[i])))
                << what << ": " << parameterTable()[i].id;
    }

    // "VC2!", the little-endian count, the bytes of the text, one zero byte.
    inline juce::MemoryBlock block (const std::string& text, juce::int64 count = -1)
    {
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        out.writeInt ((int) (juce::uint32) (count < 0 ? (juce::int64) text.size() : count));
        out.write (text.data(), text.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    inline std::string text (const juce::MemoryBlock& data)
    {
        return std::string (static_cast<const char*> (data.getData()), data.getSize());
    }

    inline juce::MemoryBlock save (BRNAudioPluginProcessor& processor)
    {
        juce::MemoryBlock data;
        processor.getStateInformation (data);
        return data;
    }

    inline void restore (BRNAudioPluginProcessor& processor, const juce::MemoryBlock& data)
    {
        processor.setStateInformation (data.getData(), (int) data.getSize());
    }

    // The XML of the state block, parsed the way the host's block is read.
    inline std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& data)
    {
        return juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (data.getData()) + 8,
                                                       (int) data.getSize() - 9));
    }

    inline std::string repeated (const std::string& piece, size_t times)
    {
        std::string text;
        text.reserve (piece.size() * times);

        while (times-- > 0)
            text += piece;

        return text;
    }

    inline std::string presetText (BRNAudioPluginProcessor& processor)
    {
        juce::MemoryOutputStream out;
        PresetFile::writeText (processor.valueTreeState.copyState(), out);
        return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
    }

    // What the player plays, saved as the host's state and as a preset, reads
    // again in the other instances to the same 65 values and saves there as
    // the same bytes. The scratch file takes the preset.
    inline void expectReadsBackAsSaved (BRNAudioPluginProcessor& player, BRNAudioPluginProcessor& stateReader,
                                        BRNAudioPluginProcessor& presetReader, const juce::File& scratch)
    {
        const auto played = values (player);
        const auto state = save (player);
        const auto preset = presetText (player);

        const auto treeBefore = stateReader.valueTreeState.state;
        restore (stateReader, state);
        ASSERT_FALSE (stateReader.valueTreeState.state == treeBefore) << "the saved state is refused";
        ASSERT_EQ (values (stateReader), played) << "the saved state plays other values";
        ASSERT_EQ (text (save (stateReader)), text (state)) << "the saved state saves as another";

        ASSERT_TRUE (scratch.replaceWithData (preset.data(), preset.size()));
        ASSERT_TRUE (PresetFile::loadChosenFile (presetReader.valueTreeState, scratch)) << "the saved preset is refused";
        ASSERT_EQ (values (presetReader), played) << "the saved preset plays other values";
        ASSERT_EQ (presetText (presetReader), preset) << "the saved preset saves as another";
    }
}
