// The factory presets that ship with the plug-in, each restored into the
// built module as a host would restore a project: every stored value arrives,
// and the sound that comes out is finite and not silent.

#include "HostRunner.h"

#include <cmath>
#include <map>

using namespace integration;

namespace
{
    std::vector<juce::File> shippedPresets()
    {
        const auto directory = juce::File (__FILE__).getParentDirectory().getParentDirectory().getParentDirectory()
                                   .getChildFile ("resources/presets");
        auto files = directory.findChildFiles (juce::File::findFiles, false, "*.zorv");
        files.sort();
        return { files.begin(), files.end() };
    }

    // What the host lists as a parameter's id: the framework's VST3 client
    // hashes the string ID and clears the top bit.
    juce::String vst3Id (const juce::String& stringId)
    {
        return juce::String ((juce::uint32) stringId.hashCode() & 0x7fffffffu);
    }

    // The stored plain values, by the id the host lists.
    std::map<juce::String, double> storedValues (const juce::File& preset)
    {
        std::map<juce::String, double> values;

        if (const auto xml = juce::XmlDocument::parse (preset))
            for (const auto* child : xml->getChildWithTagNameIterator ("PARAM"))
                values[vst3Id (child->getStringAttribute ("id"))] = child->getDoubleAttribute ("value");

        return values;
    }
}

class FactoryPreset : public HostTest, public ::testing::WithParamInterface<juce::File> {};

TEST_P (FactoryPreset, SetsEveryStoredValueAndRendersFiniteSound)
{
    const auto preset = GetParam();
    const auto stored = storedValues (preset);
    ASSERT_EQ (stored.size(), 65u) << preset.getFullPathName();

    const auto run = runZorv ({ "--load-preset", preset.getFullPathName(), "--list",
                                "--generate", "sine:220:1:0.5", "--rate", "48000", "--tempo", "124",
                                "--output", path ("out.wav") });
    ASSERT_EQ (run.exitCode, 0) << run.err.joinIntoString ("\n");

    const auto listed = parseParameterList (run.out);
    ASSERT_EQ (listed.size(), 66u);
    int checked = 0;

    for (const auto& p : listed)
    {
        const auto found = stored.find (p.id);

        if (found == stored.end())
            continue;

        // The host shows values rounded to their steps.
        const auto shown = p.valueText.getDoubleValue();
        EXPECT_NEAR (shown, found->second, 0.051 + 1e-4 * std::abs (found->second)) << p.id;
        ++checked;
    }

    EXPECT_EQ (checked, 65);

    const auto out = readWav (file ("out.wav"));
    ASSERT_EQ (out.samples.getNumChannels(), 2);
    ASSERT_EQ (out.samples.getNumSamples(), 48000);
    EXPECT_TRUE (allFinite (out.samples));

    // After the first tenth of a second the ramps have settled.
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_GT (rmsDb (out.samples, channel, 4800), -50.0f) << "channel " << channel;
}

INSTANTIATE_TEST_SUITE_P (Shipped, FactoryPreset, ::testing::ValuesIn (shippedPresets()),
                          [] (const ::testing::TestParamInfo<juce::File>& presetInfo)
                          {
                              return presetInfo.param.getFileNameWithoutExtension().removeCharacters (" -").toStdString();
                          });

TEST_F (HostTest, PresetOptionRejectsAFileThatIsNotXml)
{
    file ("broken.zorv").replaceWithText ("no XML here");
    const auto run = runZorv ({ "--load-preset", path ("broken.zorv"), "--list" });
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.err.joinIntoString ("\n").contains ("not a preset file")) << run.err.joinIntoString ("\n");
}
