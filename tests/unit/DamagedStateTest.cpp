// Damaged projects and presets: text nested far deeper than the format can
// be, which the framework's recursive parser would run off the stack with,
// and stored values that are not numbers.

#include "engine/PresetFile.h"
#include "unit/StateTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

    std::string stateXml (const std::string& children)
    {
        return declaration + " <kalu>" + children + "</kalu>";
    }

    // The root with its children, each of them opening the next, levels deep.
    std::string nested (int levels)
    {
        std::string text = declaration + "<kalu><PARAM id=\"output_volume_parameter\" value=\"0.2\"/>";
        text.reserve (text.size() + (size_t) levels * 8);

        for (int i = 0; i < levels; ++i)
            text += "<PARAM>";

        for (int i = 0; i < levels; ++i)
            text += "</PARAM>";

        return text + "</kalu>";
    }

    // Runs the work on a thread with a small stack, as some hosts give their
    // message or loading threads; returns false if it did not finish.
    bool runOnSmallStack (std::function<void()> work)
    {
        struct Worker : juce::Thread
        {
            explicit Worker (std::function<void()> w) : juce::Thread ("small stack", 256 * 1024), job (std::move (w)) {}
            void run() override { job(); }
            std::function<void()> job;
        };

        Worker worker (std::move (work));

        if (! worker.startThread())
            return false;

        return worker.waitForThreadToExit (20000);
    }

    // The three ways stored text reaches the state: the host's state block and
    // the two preset readers. Each returns whether the text was taken.
    struct Reader
    {
        const char* name;
        std::function<bool (BRNAudioPluginProcessor&, const std::string&, const juce::File&)> load;
    };

    const Reader readers[] {
        { "state block", [] (BRNAudioPluginProcessor& p, const std::string& xml, const juce::File&)
          {
              const auto before = p.valueTreeState.copyState().toXmlString();
              statetest::restore (p, statetest::block (xml));
              return p.valueTreeState.copyState().toXmlString() != before;
          } },
        { "chosen preset", [] (BRNAudioPluginProcessor& p, const std::string& xml, const juce::File& file)
          {
              file.replaceWithData (xml.data(), xml.size());
              return PresetFile::loadChosenFile (p.valueTreeState, file);
          } },
        { "listed preset", [] (BRNAudioPluginProcessor& p, const std::string& xml, const juce::File& file)
          {
              file.replaceWithData (xml.data(), xml.size());
              return PresetFile::loadListedFile (p.valueTreeState, file);
          } },
    };

    struct DamagedState : ::testing::Test
    {
        juce::TemporaryFile file { ".zorv" };
    };
}

TEST_F (DamagedState, DeeplyNestedTextIsRefusedOnASmallStackAndChangesNothing)
{
    const auto text = nested (100000);

    for (const auto& reader : readers)
    {
        SCOPED_TRACE (reader.name);
        BRNAudioPluginProcessor processor;
        test::setParameter (processor, ParameterIds::outputVolume, 0.7f);
        const auto before = statetest::values (processor);
        bool taken = true;

        ASSERT_TRUE (runOnSmallStack ([&] { taken = reader.load (processor, text, file.getFile()); }));

        EXPECT_FALSE (taken);
        statetest::expectNear (statetest::values (processor), before, "after the nested text");
    }
}

TEST_F (DamagedState, TextAsDeepAsTheFormatIsStillRead)
{
    // A child written with an end tag of its own is as deep as the format goes.
    const auto text = stateXml ("<PARAM id=\"output_volume_parameter\" value=\"0.3\"></PARAM>");

    for (const auto& reader : readers)
    {
        SCOPED_TRACE (reader.name);
        BRNAudioPluginProcessor processor;
        EXPECT_TRUE (reader.load (processor, text, file.getFile()));
        EXPECT_NEAR (test::getParameter (processor, ParameterIds::outputVolume), 0.3f, 1.0e-6f);
    }
}

TEST_F (DamagedState, ValueThatIsNotACompleteFiniteNumberCountsAsMissing)
{
    // FX Amount (default 50, 0 to 100, no step) shows what a lenient reading
    // makes of the text; the output volume (default 1) read as 0 would be silence.
    struct Case { const char* stored; bool valid; float fxAmount; };
    const Case cases[] {
        { "abc", false, 0 }, { "", false, 0 }, { "1.5x", false, 0 }, { "inf", false, 0 }, { "-inf", false, 0 },
        { "nan", false, 0 }, { "1e999", false, 0 }, { "0x10", false, 0 }, { ".", false, 0 }, { "1e", false, 0 },
        { "20 30", false, 0 }, { "--5", false, 0 },
        { "12.5", true, 12.5f }, { "+.5", true, 0.5f }, { "3e1", true, 30.0f }, { " 20 ", true, 20.0f },
        { "0", true, 0.0f }, { "-0", true, 0.0f }, { "7.", true, 7.0f },
    };

    for (const auto& reader : readers)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (reader.name) + ", stored \"" + c.stored + "\"");
            BRNAudioPluginProcessor processor;
            test::setParameter (processor, ParameterIds::fxAmount, 70.0f);
            test::setParameter (processor, ParameterIds::outputVolume, 0.7f);

            const auto value = std::string ("\" value=\"") + c.stored + "\"/>";
            const auto text = stateXml ("<PARAM id=\"mix_parameter" + value
                                        + (c.valid ? std::string() : "<PARAM id=\"output_volume_parameter" + value)
                                        + "<PARAM id=\"drive_parameter\" value=\"12.5\"/>");
            EXPECT_TRUE (reader.load (processor, text, file.getFile()));
            EXPECT_NEAR (test::getParameter (processor, ParameterIds::fxAmount), c.valid ? c.fxAmount : 50.0f, 1.0e-4f);
            EXPECT_EQ (test::getParameter (processor, ParameterIds::outputVolume), 1.0f);
            EXPECT_NEAR (test::getParameter (processor, ParameterIds::drive), 12.5f, 1.0e-4f);
        }
}
