// The parameter tree's flush against a host that moves a parameter at that
// very moment. The flush (the framework's timer on the message thread, run
// here at once through copyState) writes a parameter's value into its entry
// in the tree; a listener on that entry, which hears of the write before the
// tree does, makes the host's change right there. Whatever the tree then does
// with the value it wrote, the host's change must stand, the next block must
// play it and nothing may go back to the host as the plug-in's own edit.
// Deterministic: the interleaving is forced, never waited for.

#include "engine/PresetFile.h"
#include "support/VstClient.h"
#include "ui/toolbar/BuiltInPresets.h"
#include "unit/StateTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
    const juce::Identifier valueProperty ("value");

    // Runs once, when the flush writes a value into the entry it listens to.
    class WriteInterceptor : private juce::ValueTree::Listener
    {
    public:
        WriteInterceptor (juce::ValueTree entryIn, std::function<void()> actionIn)
            : entry (std::move (entryIn)), action (std::move (actionIn))
        {
            entry.addListener (this);
        }

        ~WriteInterceptor() override { entry.removeListener (this); }

        bool ran = false;

    private:
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
        {
            if (! ran && tree == entry && property == valueProperty)
            {
                ran = true;
                action();
            }
        }

        juce::ValueTree entry;
        std::function<void()> action;
    };

    // The entry the framework binds a parameter to: the last that names it.
    juce::ValueTree entryOf (BRNAudioPluginProcessor& processor, const juce::String& id)
    {
        juce::ValueTree found;

        for (const auto& child : processor.valueTreeState.state)
            if (child["id"].toString() == id)
                found = child;

        return found;
    }

    std::string everyParameter (const std::function<std::string (const std::string& id)>& entry)
    {
        std::string children;

        for (const auto& row : parameterTable())
            children += entry (row.id.toStdString());

        return children;
    }

    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

    std::string stateXml (const std::string& children)
    {
        return declaration + " <kalu>" + children + "</kalu>";
    }

    struct Setup
    {
        std::string what;
        std::function<void (BRNAudioPluginProcessor&, const juce::File&)> run;
    };

    std::function<void (BRNAudioPluginProcessor&, const juce::File&)> asState (std::string xml)
    {
        return [xml] (BRNAudioPluginProcessor& p, const juce::File&) { statetest::restore (p, statetest::block (xml)); };
    }

    std::function<void (BRNAudioPluginProcessor&, const juce::File&)> asPreset (std::string xml, bool listed)
    {
        return [xml, listed] (BRNAudioPluginProcessor& p, const juce::File& file)
        {
            ASSERT_TRUE (file.replaceWithData (xml.data(), xml.size()));
            ASSERT_TRUE (listed ? PresetFile::loadListedFile (p.valueTreeState, file)
                                : PresetFile::loadChosenFile (p.valueTreeState, file));
        };
    }

    std::vector<Setup> setups()
    {
        const auto onlyFxAmount = stateXml ("<PARAM id=\"mix_parameter\" value=\"20\"/>");
        const auto noValues = stateXml (everyParameter ([] (const std::string& id) { return "<PARAM id=\"" + id + "\"/>"; }));
        const auto notNumbers = stateXml (everyParameter ([] (const std::string& id)
                                                          { return "<PARAM id=\"" + id + "\" value=\"nan\"/>"; }));
        const auto otherType = stateXml (everyParameter ([] (const std::string& id)
                                                         { return "<param id=\"" + id + "\"/>"; }));
        const auto unknownAndRepeated = stateXml ("<PARAM id=\"later_version_parameter\" value=\"3\"/>"
                                                  "<PARAM id=\"drive_parameter\" value=\"70\"/><a b=\"c\"/>"
                                                  "<PARAM id=\"drive_parameter\"/>");

        std::vector<Setup> list {
            { "a new instance", [] (BRNAudioPluginProcessor&, const juce::File&) {} },
            { "a new instance's own state", [] (BRNAudioPluginProcessor& p, const juce::File&)
              {
                  BRNAudioPluginProcessor fresh;
                  statetest::restore (p, statetest::save (fresh));
              } },
        };

        const struct { const char* what; std::string xml; } texts[] {
            { "entries missing", onlyFxAmount },
            { "entries without a value", noValues },
            { "values that are not numbers", notNumbers },
            { "entries of another type", otherType },
            { "an unknown entry and one repeated without a value", unknownAndRepeated },
        };

        for (const auto& t : texts)
        {
            list.push_back ({ std::string ("a state with ") + t.what, asState (t.xml) });
            list.push_back ({ std::string ("a chosen preset with ") + t.what, asPreset (t.xml, false) });
            list.push_back ({ std::string ("a listed preset with ") + t.what, asPreset (t.xml, true) });
        }

        for (int id = 1; id <= BuiltInPresets::count; ++id)
            list.push_back ({ "the built-in preset " + BuiltInPresets::names()[id - 1].toStdString(),
                              [id] (BRNAudioPluginProcessor& p, const juce::File&) { BuiltInPresets::apply (id, p.valueTreeState); } });

        return list;
    }
}

TEST (ParameterTree, EveryParameterHasItsValueInTheTreeAndAHostChangeDuringTheFlushStands)
{
    const juce::TemporaryFile file (".zorv");
    juce::AudioBuffer<float> buffer (2, 64);

    for (const auto& setup : setups())
    {
        SCOPED_TRACE ("after " + setup.what);
        const auto instance = test::makeProcessor (48000.0, buffer.getNumSamples());
        auto& processor = *instance;
        setup.run (processor, file.getFile());
        test::VstClient client (processor);

        for (const auto& row : parameterTable())
        {
            SCOPED_TRACE (row.id);
            auto& parameter = *processor.valueTreeState.getParameter (row.id);
            const auto& raw = *processor.valueTreeState.getRawParameterValue (row.id);
            const auto entry = entryOf (processor, row.id);

            ASSERT_TRUE (entry.isValid());
            ASSERT_TRUE (entry.hasProperty (valueProperty)) << "an entry without its value";

            // The host's first change of the parameter, then its second one
            // just as the flush writes the first into the tree (a switch,
            // having no middle, goes back to where it was).
            const auto first = parameter.getValue() < 0.5f ? 1.0f : 0.0f;
            const auto second = parameter.convertFrom0to1 (0.5f) != parameter.convertFrom0to1 (first) ? 0.5f : 1.0f - first;
            const auto secondPlain = parameter.convertFrom0to1 (second);
            client.handOver (parameter, first);

            WriteInterceptor hostMovesAgain (entry, [&] { client.handOver (parameter, second); });
            processor.valueTreeState.copyState();
            ASSERT_TRUE (hostMovesAgain.ran) << "the flush never wrote the host's first change";

            EXPECT_EQ (raw.load(), secondPlain) << "the tree set the parameter back";
            EXPECT_EQ (client.sentToHost, std::vector<float>()) << "the plug-in sent an edit of its own";

            processor.valueTreeState.copyState();
            EXPECT_EQ ((float) entryOf (processor, row.id)[valueProperty], secondPlain) << "the next flush lost the change";
            client.sentToHost.clear();
        }

        // What the blocks then play: the drive reaches its stage as the host
        // set it. The host also chose a new oversampling factor, which takes
        // a block of its own before the other values follow.
        for (int block = 0; block < 2; ++block)
        {
            buffer.clear();
            test::processBlock (processor, buffer);
        }

        const auto drive = processor.valueTreeState.getParameter (ParameterIds::drive)->convertFrom0to1 (0.5f);
        ASSERT_EQ (drive, 25.0f);
        EXPECT_EQ (test::getParameter (processor, ParameterIds::drive), drive);
        EXPECT_EQ (processor.distortion.drive.getTargetValue(), drive);
    }
}
