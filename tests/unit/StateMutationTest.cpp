// Hostile projects and presets made from good ones: bytes flipped, ranges cut
// out, and pieces of markup put in at random places. Every input goes to the
// host's state block and to both preset readers, each reading with a time
// bound, so that a reading that never ends fails here with its input instead
// of stalling the run. Whatever is read must save, as a state and as a
// preset, a text that reads again to the same values and saves again as the
// same bytes; a refused preset must leave the state exactly as it was. Some
// of the good texts lie near the readers' bounds and grow when saved.

#include "engine/PresetFile.h"
#include "unit/StateTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace std::string_literals;

namespace
{
    // One reading takes milliseconds, even with the sanitizers; this only
    // tells a reading that never ends from one that does.
    constexpr auto readingBound = std::chrono::seconds (10);
    constexpr int numberOfInputs = 1500;
    constexpr unsigned seed = 20261216;

    // What goes in at a random place: one to three of these in a row.
    const std::string fragments[] {
        "<?x?>", "<?xml version=\"1.0\"?>", "<!-- c -->", "<!---->", "<![CDATA[ x ]]>", "<![CDATA[",
        "&amp;", "&lt;", "&#65;", "&#x41;", "&#0;", "&#x110000;", "&#xD800;", "&nope;", "&",
        "t", "12", " ", "\r\n", "\t",
        "<a>", "</a>", "<a/>", "<kalu>", "</kalu>", "<PARAM>", "</PARAM>",
        "<PARAM id=\"drive_parameter\" value=\"20\"/>", " value=\"1\"", " id=\"mix_parameter\"",
        "\"", "'", "=", "<", ">", "/>", "?>", "-->", "]]>", "<!DOCTYPE kalu>", "<!ENTITY e \"<a>\">",
        "1e4294967297", "nan", "\xef\xbb\xbf", "\xc0\xbc", "\xff", "\0"s,
    };

    std::string describe (const std::string& text)
    {
        std::string shown;

        for (const auto c : text)
        {
            const auto byte = (unsigned char) c;

            if (byte >= 32 && byte < 127 && byte != '\\')
                shown += c;
            else
                shown += juce::String::formatted ("\\x%02x", byte).toStdString();
        }

        return shown;
    }

    class Mutator
    {
    public:
        explicit Mutator (unsigned s) : random (s) {}

        std::string mutate (std::string text)
        {
            for (auto n = 1 + below (4); n > 0; --n)
            {
                switch (below (4))
                {
                    case 0:  flip (text); break;
                    case 1:  cut (text); break;
                    default: insert (text); break;
                }
            }

            return text;
        }

    private:
        std::mt19937 random;

        size_t below (size_t n) { return n == 0 ? 0 : (size_t) (random() % n); }

        void flip (std::string& text)
        {
            if (! text.empty())
                text[below (text.size())] ^= (char) (1u << below (8));
        }

        void cut (std::string& text)
        {
            if (text.empty())
                return;

            const auto at = below (text.size());
            text.erase (at, below (4) == 0 ? std::string::npos : 1 + below (16));
        }

        // Half the time right after a '>', where markup may stand, otherwise
        // anywhere.
        void insert (std::string& text)
        {
            auto at = below (text.size() + 1);

            if (below (2) == 0)
                if (const auto end = text.find ('>', at); end != std::string::npos)
                    at = end + 1;

            std::string piece;

            for (auto n = 1 + below (3); n > 0; --n)
                piece += fragments[below (std::size (fragments))];

            text.insert (at, piece);
        }
    };

    // Runs the reading on a thread of its own and waits for it within the
    // bound. A reading that never ends cannot be stopped, so the test reports
    // the input and ends the process: ctest then shows which test it was.
    void readWithin (const std::function<void()>& reading, const char* reader)
    {
        std::packaged_task<void()> task (reading);
        auto done = task.get_future();
        std::thread worker (std::move (task));

        if (done.wait_for (readingBound) == std::future_status::ready)
        {
            worker.join();
            done.get();
            return;
        }

        worker.detach();
        ADD_FAILURE() << "the " << reader << " did not return within "
                      << std::chrono::duration_cast<std::chrono::seconds> (readingBound).count()
                      << " s";
        std::fflush (stdout);
        std::fflush (stderr);
        std::_Exit (EXIT_FAILURE);
    }

    std::string stateText (BRNAudioPluginProcessor& processor)
    {
        const auto block = statetest::save (processor);
        return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
    }

    // Texts near the readers' bounds whose saved form is longer than they
    // are: what the tree keeps of them, with what a restore adds, spelt as
    // the writer spells it.
    std::vector<std::string> textsThatGrowWhenSaved (const std::string& ownState)
    {
        const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        const auto ownChildren = ownState.substr (ownState.find ("<kalu>") + 6, ownState.rfind ("</kalu>") - ownState.find ("<kalu>") - 6);
        std::string attributes;

        for (int i = 0; i < 1848; ++i)
            attributes += " a" + std::to_string (i) + "=\"\"";

        return {
            // One parameter and unknown children: the entries a restore adds
            // take the names beyond the bound.
            declaration + "<kalu><PARAM id=\"mix_parameter\" value=\"20\"/>" + statetest::repeated ("<u/>", 1950) + "</kalu>",
            // Letters beyond ASCII, written as character references.
            declaration + "<kalu note=\"" + statetest::repeated ("\xc3\xa9", 43400) + "\">" + ownChildren + "</kalu>",
            // Every parameter, and unknown attributes near the name bound.
            declaration + "<kalu" + attributes + ">" + ownChildren + "</kalu>",
            // Tabs, line breaks, quotes and ampersands, all written as references.
            declaration + "<kalu>" + ownChildren + "<PARAM id=\"later_parameter\" note='" + statetest::repeated ("\t\r\n\"&amp;<>", 9000) + "'/></kalu>",
        };
    }

    // The plug-in's own states and presets, as a new instance and as one with
    // every parameter moved, and the shipped factory presets.
    std::vector<std::string> goodTexts()
    {
        std::vector<std::string> texts;
        BRNAudioPluginProcessor processor;
        texts.push_back (stateText (processor));
        texts.push_back (statetest::presetText (processor));
        statetest::setDistinctValues (processor, 0);
        texts.push_back (stateText (processor));
        texts.push_back (statetest::presetText (processor));

        for (auto& text : textsThatGrowWhenSaved (texts[2]))
            texts.push_back (std::move (text));

        const auto presets = juce::File (ZORV_SOURCE_DIR).getChildFile ("resources/presets")
                                 .findChildFiles (juce::File::findFiles, false, "*.zorv");

        for (const auto& file : presets)
        {
            juce::MemoryBlock data;
            file.loadFileAsData (data);
            texts.emplace_back (static_cast<const char*> (data.getData()), data.getSize());
        }

        return texts;
    }

    bool allFinite (const std::vector<float>& values)
    {
        return std::all_of (values.begin(), values.end(), [] (float v) { return std::isfinite (v); });
    }
}

TEST (StateMutation, NoHostileStateOrPresetHangsCrashesOrPlaysOtherThanItSaves)
{
    const auto texts = goodTexts();
    ASSERT_EQ (texts.size(), 4u + 4u + 15u) << "the factory presets in " << ZORV_SOURCE_DIR;

    BRNAudioPluginProcessor player, stateReader, presetReader;
    const juce::TemporaryFile preset (".zorv"), saved (".zorv");
    Mutator mutator (seed);
    int refusedPresets = 0, readStates = 0;

    for (int input = 0; input < numberOfInputs; ++input)
    {
        const auto text = mutator.mutate (texts[(size_t) input % texts.size()]);
        const auto trace = "input " + std::to_string (input) + ": \"" + describe (text.substr (0, 2000))
                           + (text.size() > 2000 ? "...\" (" + std::to_string (text.size()) + " bytes)" : "\"");
        SCOPED_TRACE (trace);
        // A trace holds for its own thread only: the readings run on others.
        const auto readsBackAsSaved = [&]
        {
            SCOPED_TRACE (trace);
            statetest::expectReadsBackAsSaved (player, stateReader, presetReader, saved.getFile());
        };

        // The host's state block: what it plays, it must also save, as a
        // state and as a preset that read again and save as the same bytes.
        const auto treeBefore = player.valueTreeState.state;
        readWithin ([&] { statetest::restore (player, statetest::block (text)); }, "state block");
        ASSERT_TRUE (allFinite (statetest::values (player)));

        if (! (player.valueTreeState.state == treeBefore))
        {
            ++readStates;
            readWithin (readsBackAsSaved, "saved state or preset");

            if (HasFatalFailure())
                return;
        }

        // Both preset readers: a refusal changes nothing, and what is read
        // saves as it reads.
        ASSERT_TRUE (preset.getFile().replaceWithData (text.data(), text.size()));

        for (const auto listed : { false, true })
        {
            const auto before = player.valueTreeState.copyState().toXmlString();
            bool taken = false;
            readWithin ([&] { taken = listed ? PresetFile::loadListedFile (player.valueTreeState, preset.getFile())
                                             : PresetFile::loadChosenFile (player.valueTreeState, preset.getFile()); },
                        listed ? "listed preset reader" : "chosen preset reader");

            ASSERT_TRUE (allFinite (statetest::values (player)));

            if (! taken)
            {
                ++refusedPresets;
                ASSERT_EQ (player.valueTreeState.copyState().toXmlString(), before) << "a refused preset changed the state";
            }
            else if (! listed)
            {
                readWithin (readsBackAsSaved, "saved state or preset");

                if (HasFatalFailure())
                    return;
            }
        }
    }

    // The mutations must reach both sides of the readers' decisions.
    EXPECT_GT (refusedPresets, numberOfInputs / 4);
    EXPECT_LT (refusedPresets, 2 * numberOfInputs - numberOfInputs / 4);
    EXPECT_GT (readStates, numberOfInputs / 10);
}
