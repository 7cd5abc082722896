// Crafted projects and preset files handed to the built module: texts on
// which the framework's XML parser never returned, texts of tens of
// megabytes, a number whose exponent does not fit, numbers longer than a
// double holds, an attribute given twice, texts that would be saved beyond
// the reader's bounds and a preset saved with a byte-order mark. Each run must end (the host's
// own time bound catches one that does not) and leave the instance with
// exactly the values the text can be read as, or with those it had.

#include "HostRunner.h"

#include <string>

using namespace integration;

namespace
{
    // "VC2!", the count, the text, a zero byte: the module's own state block,
    // and the framework's VST3 hosting's block around it.
    juce::MemoryBlock stateBlock (const std::string& text)
    {
        juce::MemoryOutputStream block;
        block.write ("VC2!", 4);
        block.writeInt ((int) text.size());
        block.write (text.data(), text.size());
        block.writeByte (0);
        return block.getMemoryBlock();
    }

    // What --save-state writes: the module's block in the hosting's wrapper.
    void writeProjectState (const juce::File& file, const std::string& xml)
    {
        juce::XmlElement wrapper ("VST3PluginState");
        wrapper.createNewChildElement ("IComponent")->addTextElement (stateBlock (xml).toBase64Encoding());

        const auto state = stateBlock (wrapper.toString (juce::XmlElement::TextFormat().singleLine()).toStdString());
        ASSERT_TRUE (file.replaceWithData (state.getData(), state.getSize()));
    }

    std::string repeated (const std::string& piece, int times)
    {
        std::string text;
        text.reserve (piece.size() * (size_t) times);

        for (int i = 0; i < times; ++i)
            text += piece;

        return text;
    }

    // By the name the host shows.
    juce::String valueOf (const std::vector<ListedParameter>& listed, const juce::String& name)
    {
        for (const auto& p : listed)
            if (p.name == name)
                return p.valueText;

        return "(not listed)";
    }

    const std::string drive25 = "<PARAM id=\"drive_parameter\" value=\"25\"/>";

    struct Case
    {
        const char* what;
        std::string xml;
        // As the host lists them afterwards: nullptr for the value before the
        // text (a refused text), "(default)" for a parameter the text leaves out.
        const char* drive;
        const char* mix;
    };

    std::ostream& operator<< (std::ostream& out, const Case& c) { return out << c.what; }

    const Case cases[] {
        { "an instruction followed by text", "<kalu>" + drive25 + "<?x?>t</kalu>", "25.0", "(default)" },
        { "an instruction between children, then a reference",
          "<kalu>" + drive25 + "<?x?>&amp;<PARAM id=\"mix_parameter\" value=\"25\"/></kalu>", "25.0", "25.0000000" },
        { "a million empty children", "<kalu>" + drive25 + repeated ("<PARAM id=\"x\" value=\"1\"/>", 1000000) + "</kalu>",
          nullptr, nullptr },
        { "a million attributes", "<kalu><PARAM id=\"drive_parameter\" value=\"25\""
                                   + repeated (" a=\"\"", 1000000) + "/></kalu>", nullptr, nullptr },
        { "300,000 references in one value",
          "<kalu>" + drive25 + "<PARAM id=\"x\" value=\"" + repeated ("&lt;", 300000) + "\"/></kalu>", nullptr, nullptr },
        { "an exponent that does not fit", "<kalu><PARAM id=\"drive_parameter\" value=\"1e4294967297\"/>"
                                           "<PARAM id=\"mix_parameter\" value=\"25\"/></kalu>", "(default)", "25.0000000" },
        { "a value given twice", "<kalu><PARAM id=\"drive_parameter\" value=\"10\" value=\"20\"/></kalu>", nullptr, nullptr },
        // Within the reader's bounds as they come, beyond them as they would
        // be saved: with the entries a restore adds, or with each letter
        // written as a character reference.
        { "one value among 1,950 unknown children", "<kalu>" + drive25 + repeated ("<u/>", 1950) + "</kalu>", nullptr, nullptr },
        { "a root attribute of 43,400 letters beyond ASCII",
          "<kalu note=\"" + repeated ("\xc3\xa9", 43400) + "\">" + drive25 + "</kalu>", nullptr, nullptr },
        { "numbers with more digits than a double holds",
          "<kalu><PARAM id=\"drive_parameter\" value=\"24.99999999999999999999999\"/>"
          "<PARAM id=\"mix_parameter\" value=\"25.00000000000000000000001\"/></kalu>", "25.0", "25.0000000" },
    };

    class HostileState : public HostTest, public ::testing::WithParamInterface<Case> {};
}

TEST_P (HostileState, ReturnsAndReadsOnlyWhatTheTextHolds)
{
    const auto& c = GetParam();
    const auto defaults = parseParameterList (runZorv ({ "--list" }).out);
    ASSERT_EQ (defaults.size(), 66u);

    // The preset route starts from a project of other values, which a refused
    // preset must leave as they are.
    writeProjectState (file ("before.state"), "<kalu><PARAM id=\"drive_parameter\" value=\"40\"/>"
                                              "<PARAM id=\"mix_parameter\" value=\"70\"/></kalu>");
    writeProjectState (file ("hostile.state"), c.xml);
    ASSERT_TRUE (file ("hostile.zorv").replaceWithData (c.xml.data(), c.xml.size()));

    struct Route { const char* name; juce::StringArray arguments; juce::String drive, mix; };
    const Route routes[] {
        { "project state", { "--load-state", path ("hostile.state"), "--list" },
          valueOf (defaults, "Drive"), valueOf (defaults, "FX Amount") },
        { "preset file", { "--load-state", path ("before.state"), "--load-preset", path ("hostile.zorv"), "--list" },
          "40.0", "70.0000000" },
    };

    for (const auto& route : routes)
    {
        SCOPED_TRACE (route.name);
        const auto run = runZorv (route.arguments);
        ASSERT_EQ (run.exitCode, 0) << run.err.joinIntoString ("\n");

        const auto listed = parseParameterList (run.out);
        ASSERT_EQ (listed.size(), 66u);

        const auto expected = [&] (const char* value, const juce::String& name, const juce::String& before)
        {
            if (value == nullptr)
                return before;

            if (juce::String (value) == "(default)")
                return valueOf (defaults, name);

            return juce::String (value);
        };

        EXPECT_EQ (valueOf (listed, "Drive"), expected (c.drive, "Drive", route.drive));
        EXPECT_EQ (valueOf (listed, "FX Amount"), expected (c.mix, "FX Amount", route.mix));

        // Everything else keeps its default in both routes.
        for (size_t i = 0; i < listed.size(); ++i)
        {
            if (listed[i].name != "Drive" && listed[i].name != "FX Amount")
                EXPECT_EQ (listed[i].valueText, defaults[i].valueText) << listed[i].name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Crafted, HostileState, ::testing::ValuesIn (cases),
                          [] (const ::testing::TestParamInfo<Case>& caseInfo)
                          {
                              return juce::String (caseInfo.param.what).retainCharacters ("abcdefghijklmnopqrstuvwxyz")
                                         .toStdString();
                          });

TEST_F (HostTest, StateReadNearTheBoundsSavesAsAStateThatReadsAgainAndSavesAlike)
{
    // 1,800 unknown children and a root attribute of 30,000 letters beyond
    // ASCII: read, and saved with the 64 entries the text lacks and every
    // letter as a character reference, a text still within the bounds.
    writeProjectState (file ("crafted.state"), "<kalu note=\"" + repeated ("\xc3\xa9", 30000) + "\">" + drive25
                                               + repeated ("<u/>", 1800) + "</kalu>");

    const auto first = runZorv ({ "--load-state", path ("crafted.state"), "--save-state", path ("first.state") });
    ASSERT_EQ (first.exitCode, 0) << first.err.joinIntoString ("\n");
    const auto second = runZorv ({ "--load-state", path ("first.state"), "--save-state", path ("second.state"), "--list" });
    ASSERT_EQ (second.exitCode, 0) << second.err.joinIntoString ("\n");

    EXPECT_EQ (valueOf (parseParameterList (second.out), "Drive"), "25.0");
    EXPECT_GT (file ("first.state").getSize(), 200000);
    EXPECT_TRUE (file ("first.state").hasIdenticalContentTo (file ("second.state")));
}

TEST_F (HostTest, PresetSavedWithAByteOrderMarkLoads)
{
    const std::string text = "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<kalu>\r\n  " + drive25
                             + "\r\n</kalu>\r\n" + std::string (1, '\0');
    ASSERT_TRUE (file ("marked.zorv").replaceWithData (text.data(), text.size()));

    const auto run = runZorv ({ "--load-preset", path ("marked.zorv"), "--list" });
    ASSERT_EQ (run.exitCode, 0) << run.err.joinIntoString ("\n");
    EXPECT_EQ (valueOf (parseParameterList (run.out), "Drive"), "25.0");
}
