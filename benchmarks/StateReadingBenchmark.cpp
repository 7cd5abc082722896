// What the worst project state or preset file costs to read, whole: from the
// host's call (or the preset reader's file) to the parameters holding the new
// values. Each text lies at a bound of the reader or tries to cost more than
// its length, where the framework's parser looped for ever, recursed or took
// seconds, or grows when saved, which a restore measures before it accepts
// it; the plug-in's own state is the baseline. Last, 200 states whose names
// no other text used: each new name grows the framework's identifier pool.
//
//   build/benchmarks/zorv_state_benchmarks

#include "engine/PluginProcessor.h"
#include "engine/PresetFile.h"
#include "engine/StateXml.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

    std::string repeated (const std::string& piece, size_t bytes)
    {
        std::string text;
        text.reserve (bytes + piece.size());

        while (text.size() + piece.size() <= bytes)
            text += piece;

        return text;
    }

    std::string numbered (const std::function<std::string (int)>& piece, int count)
    {
        std::string text;

        for (int i = 0; i < count; ++i)
            text += piece (i);

        return text;
    }

    std::string ownState()
    {
        BRNAudioPluginProcessor processor;
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
    }

    std::string withOwnChildren (const std::string& rootAttributes, const std::string& moreChildren)
    {
        const auto own = ownState();
        const auto begin = own.find ("<kalu>") + 6;
        return "<kalu" + rootAttributes + ">" + own.substr (begin, own.rfind ("</kalu>") - begin) + moreChildren + "</kalu>";
    }

    // A child with a long tag and long attributes: each line break the preset
    // writer puts between two of them repeats the tag's width.
    std::string wideChild (int attributes)
    {
        return "<" + std::string (2000, 'c')
               + numbered ([] (int i) { return " a" + std::to_string (i) + "=\"" + std::string (62, 'v') + "\""; }, attributes)
               + "/>";
    }

    // Room left in the text once the root's tags are in.
    constexpr size_t room = StateXml::maximumBytes - 64;
    constexpr int names = StateXml::maximumNames;

    struct Case
    {
        const char* name;
        std::function<std::string()> make;
    };

    const Case cases[] {
        { "own_state", ownState },
        { "instruction_then_text", [] { return std::string ("<kalu><?x?>t</kalu>"); } },
        { "empty_children_at_the_name_bound", [] { return "<kalu>" + repeated ("<a/>", (size_t) (names - 1) * 4) + "</kalu>"; } },
        { "empty_children_beyond_the_name_bound", [] { return "<kalu>" + repeated ("<a/>", room) + "</kalu>"; } },
        { "unique_names_at_the_bound", []
          { return "<kalu>" + numbered ([] (int i) { return "<c" + std::to_string (i) + " a" + std::to_string (i) + "=\"\"/>"; },
                                        (names - 1) / 2) + "</kalu>"; } },
        { "attributes_of_one_element_at_the_bound", []
          { return "<kalu><PARAM" + numbered ([] (int i) { return " a" + std::to_string (i) + "=\"\""; }, names - 2)
                   + "/></kalu>"; } },
        { "references_in_one_value", []
          { return "<kalu><PARAM id=\"x\" value=\"" + repeated ("&lt;", room - 64) + "\"/></kalu>"; } },
        { "long_values_at_the_name_bound", []
          { return "<kalu>" + numbered ([] (int i) { return "<PARAM id=\"p" + std::to_string (i) + "\" value=\""
                                                            + std::string (room / (names / 3) - 40, '7') + "\"/>"; },
                                        (names - 1) / 3) + "</kalu>"; } },
        { "text_comments_and_instructions", []
          { return "<kalu>" + repeated ("t <!-- c --> <?x?> &amp; <![CDATA[ x ]]>", room) + "</kalu>"; } },
        { "one_number_with_a_long_mantissa", []
          { return "<kalu><PARAM id=\"drive_parameter\" value=\"0." + std::string (room - 64, '0') + "1\"/></kalu>"; } },
        { "nested_to_the_size_bound", [] { return "<kalu>" + repeated ("<a>", room); } },
        { "over_the_size_bound", [] { return "<kalu>" + repeated ("<a/>", StateXml::maximumBytes) + "</kalu>"; } },
        { "unknown_children_within_the_saved_bound", [] { return withOwnChildren ("", repeated ("<u/>", 1800 * 4)); } },
        { "escaped_letters_within_the_saved_bound", []
          { return withOwnChildren (" note=\"" + repeated ("\xc3\xa9", 40000 * 2) + "\"", ""); } },
        { "escaped_letters_beyond_the_saved_bound", []
          { return withOwnChildren (" note=\"" + repeated ("\xc3\xa9", 43400 * 2) + "\"", ""); } },
        { "line_breaks_within_the_saved_bound", [] { return withOwnChildren ("", wideChild (110)); } },
        { "line_breaks_beyond_the_saved_bound", [] { return withOwnChildren ("", wideChild (130)); } },
    };

    juce::MemoryBlock stateBlock (const std::string& xml)
    {
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        out.writeInt ((int) xml.size());
        out.write (xml.data(), xml.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    void readState (benchmark::State& state, const std::string& xml)
    {
        BRNAudioPluginProcessor processor;
        const auto block = stateBlock (xml);

        for (auto _ : state)
            processor.setStateInformation (block.getData(), (int) block.getSize());

        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) block.getSize());
    }

    // One pass of 200 states, each with 1023 children of its own tag and
    // attribute name (about 22 KB): the first and the last load's time.
    void readDistinctStates (benchmark::State& state)
    {
        BRNAudioPluginProcessor processor;
        constexpr int numStates = 200;
        static int pass = 0;

        for (auto _ : state)
        {
            std::vector<double> milliseconds;
            ++pass;

            for (int k = 0; k < numStates; ++k)
            {
                const auto prefix = "p" + std::to_string (pass) + "s" + std::to_string (k) + "n";
                const auto block = stateBlock ("<kalu>" + numbered ([&prefix] (int i)
                                               { return "<c" + prefix + std::to_string (i) + " a" + prefix + std::to_string (i) + "=\"\"/>"; },
                                               (names - 1) / 2) + "</kalu>");
                const auto start = std::chrono::steady_clock::now();
                processor.setStateInformation (block.getData(), (int) block.getSize());
                milliseconds.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
            }

            state.counters["first_ms"] = milliseconds.front();
            state.counters["last_ms"] = milliseconds.back();
        }
    }

    void readPreset (benchmark::State& state, const std::string& xml)
    {
        BRNAudioPluginProcessor processor;
        const juce::TemporaryFile file (".zorv");
        file.getFile().replaceWithData (xml.data(), xml.size());

        for (auto _ : state)
            benchmark::DoNotOptimize (PresetFile::loadChosenFile (processor.valueTreeState, file.getFile()));

        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) xml.size());
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;

    std::vector<std::string> texts;

    for (const auto& c : cases)
        texts.push_back (c.make());

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        benchmark::RegisterBenchmark ((std::string ("state/") + cases[i].name).c_str(), readState, texts[i])
            ->Unit (benchmark::kMillisecond);
        benchmark::RegisterBenchmark ((std::string ("preset/") + cases[i].name).c_str(), readPreset, texts[i])
            ->Unit (benchmark::kMillisecond);
    }

    benchmark::RegisterBenchmark ("state/200_distinct_states_of_new_names", readDistinctStates)
        ->Unit (benchmark::kMillisecond)->Iterations (1);

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
