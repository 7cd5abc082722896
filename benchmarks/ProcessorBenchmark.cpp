// Cost of processBlock per host sample at every oversampling factor, as a
// ratio to the bare oversampler (up and down with nothing between), which no
// chain running at that factor can beat.

#include "engine/PluginProcessor.h"
#include "unit/ReferenceChain.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <random>

namespace
{
    // Host sample rate given to every processor built here. The bare oversampler does not use it.
    constexpr double rate = 48000.0;

    // Order must match settingNames, since both registration and runFixedCount turn a position in
    // that array into a Setting.
    enum class Setting { defaults, heavy, ramping, tail };
    const char* const settingNames[] = { "defaults", "heavy", "ramping", "tail" };

    // Converts the plain value into the parameter's 0..1 range and sets it through the host path.
    // The id must name a parameter of valueTreeState, because the pointer is used without a check.
    void set (BRNAudioPluginProcessor& processor, const juce::String& id, float plainValue)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    // Puts each listed stage well into its range and switches on every LFO, so the heavy runs make
    // every stage work.
    void applyHeavy (BRNAudioPluginProcessor& processor)
    {
        namespace id = ParameterIds;
        set (processor, id::hpCutoff, 80.0f);
        set (processor, id::hpResonance, 3.0f);
        set (processor, id::drive, 50.0f);
        set (processor, id::crossfade, 0.5f);
        set (processor, id::zorv, 50.0f);
        set (processor, id::crush, 50.0f);
        set (processor, id::lpCutoff, 6000.0f);
        set (processor, id::lpResonance, 3.0f);
        set (processor, id::stereoWidth, 1.5f);
        set (processor, id::fxAmount, 80.0f);

        // LFO k gets rate 2 + k, so no two share a rate (k = 0 gives 2, k = 2 gives 4), and its
        // type cycles through 0, 1 and 2.
        for (int k = 0; k < id::numLfos; ++k)
        {
            set (processor, id::lfoSwitch (k), 1.0f);
            set (processor, id::lfoAmount (k), 0.5f);
            set (processor, id::lfoRate (k), 2.0f + (float) k);
            set (processor, id::lfoType (k), (float) (k % 3));
        }
    }

    // Every continuous parameter moves in every block.
    void moveEverything (BRNAudioPluginProcessor& processor, int block)
    {
        namespace id = ParameterIds;
        // Odd blocks take the first value and even blocks the second, so every listed parameter
        // gets a new target each block and starts a fresh ramp.
        const auto a = (block & 1) != 0;
        set (processor, id::hpCutoff, a ? 60.0f : 120.0f);
        set (processor, id::hpMix, a ? 0.8f : 0.9f);
        set (processor, id::hpResonance, a ? 1.707f : 2.707f);
        set (processor, id::drive, a ? 40.0f : 60.0f);
        set (processor, id::crossfade, a ? 0.3f : 0.6f);
        set (processor, id::driveMix, a ? 0.7f : 0.8f);
        set (processor, id::zorv, a ? 30.0f : 50.0f);
        set (processor, id::zorvMix, a ? 0.7f : 0.8f);
        set (processor, id::crush, a ? 30.0f : 50.0f);
        set (processor, id::crushMix, a ? 0.7f : 0.8f);
        set (processor, id::lpCutoff, a ? 5000.0f : 8000.0f);
        set (processor, id::lpResonance, a ? 1.707f : 2.707f);
        set (processor, id::lpMix, a ? 0.8f : 0.9f);
        set (processor, id::fxAmount, a ? 60.0f : 80.0f);
        set (processor, id::outputVolume, a ? 0.8f : 0.9f);
        set (processor, id::stereoWidth, a ? 1.2f : 1.6f);
    }

    // Uniform noise within plus or minus level fills every channel in turn. Because every caller
    // seeds with 7, each run sees the same input.
    void fillNoise (juce::AudioBuffer<float>& buffer, std::mt19937& random, float level)
    {
        std::uniform_real_distribution<float> noise (-level, level);

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, noise (random));
    }

    // Input and output get the same channel count. The layout, rate and block size are set before
    // prepareToPlay so that it sees them. The oversampling index is set last, and its change is
    // absorbed by the settling blocks.
    std::unique_ptr<BRNAudioPluginProcessor> makeProcessor (int channels, int factor, int blockSize)
    {
        auto processor = std::make_unique<BRNAudioPluginProcessor>();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (channels));
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (channels));
        processor->setBusesLayout (layout);
        processor->setRateAndBufferSizeDetails (rate, blockSize);
        processor->prepareToPlay (rate, blockSize);
        set (*processor, ParameterIds::oversampling, (float) factor);
        return processor;
    }

    void processorBenchmark (benchmark::State& state, Setting setting, int channels)
    {
        // range(0) is the oversampling index from 0 to 4, which the reporter prints as x1 to x16.
        // range(1) is the block size, 64 or 512.
        const auto factor = (int) state.range (0);
        const auto blockSize = (int) state.range (1);
        auto processor = makeProcessor (channels, factor, blockSize);

        if (setting == Setting::heavy)
            applyHeavy (*processor);

        // input keeps the fixed noise. buffer is refilled from it each block because processBlock
        // overwrites it in place.
        juce::AudioBuffer<float> input (channels, blockSize), buffer (channels, blockSize);
        std::mt19937 random (7u);
        fillNoise (input, random, 0.5f);
        juce::MidiBuffer midi;

        // Settle: the factor change, the first fade-in and the LFO tables.
        for (int i = 0; i < 64; ++i)
        {
            buffer.makeCopyOf (input, true);
            processor->processBlock (buffer, midi);
        }

        // Counts timed blocks only. The ramping setting uses its parity and the tail setting its
        // multiples of 200.
        int block = 0;

        for (auto _ : state)
        {
            // Parameter changes happen inside the timed loop, so their cost is part of the
            // measurement.
            if (setting == Setting::ramping)
                moveEverything (*processor, block);

            // Blocks 0, 200, 400 and so on carry noise, and the 199 blocks between them are
            // silence, so most timed blocks process what the chain leaves after a burst.
            if (setting == Setting::tail && block % 200 != 0)
                buffer.clear();
            else
                buffer.makeCopyOf (input, true);

            processor->processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            ++block;
        }

        // The reporter divides each median time by this value: 25600 ns for a block of 512 gives
        // 50 ns per host sample.
        state.counters["samples"] = blockSize;
    }

    void floorBenchmark (benchmark::State& state, int channels)
    {
        // The oversampler takes the number of 2x stages, so index 3 runs at 8 times the rate.
        const auto factor = (size_t) state.range (0);
        const auto blockSize = (int) state.range (1);
        // Half-band polyphase IIR filters with maximum quality and no integer-latency adjustment.
        juce::dsp::Oversampling<float> oversampler ((size_t) channels, factor,
                                                    juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
        oversampler.initProcessing ((size_t) blockSize);

        juce::AudioBuffer<float> buffer (channels, blockSize);
        std::mt19937 random (7u);
        fillNoise (buffer, random, 0.5f);
        juce::dsp::AudioBlock<float> block (buffer);

        for (auto _ : state)
        {
            // Flushes denormals inside each iteration, so filter states decaying toward zero do
            // not slow the measurement.
            juce::ScopedNoDenormals noDenormals;
            // Nothing touches the upsampled block. DoNotOptimize keeps the up pass from being
            // dropped.
            auto up = oversampler.processSamplesUp (block);
            benchmark::DoNotOptimize (up.getChannelPointer (0));
            // The down pass writes back into buffer, which is never refilled, so after the first
            // iteration each input is the previous output.
            oversampler.processSamplesDown (block);
        }

        state.counters["samples"] = blockSize;
    }

    // The plain chain of the accuracy test at x1 with the heavy settings: what
    // the stages cost written straight from their formulas.
    void referenceBenchmark (benchmark::State& state, int channels)
    {
        const auto blockSize = (int) state.range (1);
        // Index 0 means x1, which is the only factor the reference chain is compared at.
        auto processor = makeProcessor (channels, 0, blockSize);
        applyHeavy (*processor);
        juce::AudioBuffer<float> input (channels, blockSize), buffer (channels, blockSize);
        std::mt19937 random (7u);
        fillNoise (input, random, 0.5f);
        juce::MidiBuffer midi;

        for (int i = 0; i < 64; ++i)
        {
            buffer.makeCopyOf (input, true);
            processor->processBlock (buffer, midi);
        }

        // The reference chain is built only after the processor has run its 64 settling blocks
        // with the heavy settings.
        ReferenceChain plain (*processor);
        plain.takeTargets (*processor);

        for (auto _ : state)
        {
            buffer.makeCopyOf (input, true);
            plain.process (buffer);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        state.counters["samples"] = blockSize;
    }

    void registerAll()
    {
        // Gives each benchmark 5 factors times 2 block sizes, 10 runs in all. The names
        // factor:N/block:M are the ones the reporter rebuilds as keys.
        const auto addArgs = [] (benchmark::internal::Benchmark* b)
        {
            for (int factor = 0; factor <= 4; ++factor)
                for (const auto block : { 64, 512 })
                    b->Args ({ factor, block });

            b->ArgNames ({ "factor", "block" });
            // CPU time of this thread: other work on a loaded machine does not count.
            b->MeasureProcessCPUTime();
        };

        // Each layout gets a floor, a reference and four setting benchmarks, named for example
        // defaults/stereo. Together with the arguments this becomes the key
        // defaults/stereo/factor:2/block:512.
        for (const auto channels : { 2, 1 })
        {
            const std::string layout = channels == 2 ? "stereo" : "mono";
            addArgs (benchmark::RegisterBenchmark (("floor/" + layout).c_str(), floorBenchmark, channels));
            // The reference runs only at index 0, with both block sizes, which are the keys that
            // the x1 ratios look up.
            benchmark::RegisterBenchmark (("reference/" + layout).c_str(), referenceBenchmark, channels)
                ->Args ({ 0, 64 })->Args ({ 0, 512 })->ArgNames ({ "factor", "block" })->MeasureProcessCPUTime();

            for (int s = 0; s < 4; ++s)
                addArgs (benchmark::RegisterBenchmark ((std::string (settingNames[s]) + "/" + layout).c_str(),
                                                       processorBenchmark, (Setting) s, channels));
        }
    }

    // Prints the usual console output, then one table of ns per host sample
    // and the ratio to the floor at the same factor, layout and block size.
    class RatioReporter : public benchmark::ConsoleReporter
    {
    public:
        // Keeps only the successful median aggregates. Each CPU time is turned into nanoseconds
        // per host sample: a median of 12.8 in microseconds at block 512 gives 12800 / 512 = 25
        // ns.
        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);

            for (const auto& run : runs)
            {
                if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median" || run.error_occurred)
                    continue;

                // Without a samples counter the time is divided by 1 and stays per iteration.
                const auto samples = run.counters.count ("samples") != 0 ? (double) run.counters.at ("samples") : 1.0;
                const auto nanoseconds = run.GetAdjustedCPUTime() * nanosecondsPer (run.time_unit);
                medians[run.run_name.function_name + "/" + run.run_name.args] = nanoseconds / samples;
            }
        }

        // Runs after all benchmarks. It walks every combination in a fixed order and skips any
        // whose own or floor median is missing, for example when a filter left it out. A ratio of
        // 50 over 10 prints as 5.00, and index 4 prints as x16.
        void Finalize() override
        {
            ConsoleReporter::Finalize();
            std::printf ("\nCPU time, machine: %s\n", machineName().c_str());
            std::printf ("%-10s %-7s %-7s %-6s %14s %10s\n", "setting", "layout", "factor", "block", "ns/sample", "ratio");

            for (const auto* layout : { "stereo", "mono" })
                for (int s = 0; s < 4; ++s)
                    for (int factor = 0; factor <= 4; ++factor)
                        for (const auto block : { 64, 512 })
                        {
                            const auto args = "factor:" + std::to_string (factor) + "/block:" + std::to_string (block);
                            const auto key = std::string (settingNames[s]) + "/" + layout + "/" + args;
                            // x1 has no oversampler to speak of: its ratio is to the plain chain.
                            const auto floorKey = std::string (factor == 0 ? "reference/" : "floor/") + layout + "/" + args;

                            if (medians.count (key) == 0 || medians.count (floorKey) == 0)
                                continue;

                            std::printf ("%-10s %-7s x%-6d %-6d %14.2f %10.2f\n", settingNames[s], layout, 1 << factor,
                                         block, medians[key], medians[key] / medians[floorKey]);
                        }

            // The README's table: stereo, blocks of 512.
            std::printf ("\n| setting | x1 (to the plain chain) | x2 | x4 | x8 | x16 |\n|---|---|---|---|---|---|\n");

            for (int s = 0; s < 4; ++s)
            {
                std::printf ("| %s |", settingNames[s]);

                for (int factor = 0; factor <= 4; ++factor)
                {
                    const auto args = "factor:" + std::to_string (factor) + "/block:512";
                    const auto key = std::string (settingNames[s]) + "/stereo/" + args;
                    const auto floorKey = std::string (factor == 0 ? "reference/" : "floor/") + "stereo/" + args;
                    // When either median is missing, the cell reads - and the extra argument goes
                    // unused.
                    const auto known = medians.count (key) != 0 && medians.count (floorKey) != 0;
                    std::printf (known ? " %.2f |" : " - |", known ? medians[key] / medians[floorKey] : 0.0);
                }

                std::printf ("\n");
            }
        }

    private:
        // Returns the text after the colon and space of the first model name line. Where the file
        // cannot be read or has no such line, the result is unknown.
        static std::string machineName()
        {
            std::ifstream cpuinfo ("/proc/cpuinfo");
            std::string line;

            while (std::getline (cpuinfo, line))
                if (line.rfind ("model name", 0) == 0)
                    return line.substr (line.find (':') + 2);

            return "unknown";
        }

        // Multiplier from the library's time unit to nanoseconds. Any other unit counts as
        // nanoseconds.
        static double nanosecondsPer (benchmark::TimeUnit unit)
        {
            switch (unit)
            {
                case benchmark::kSecond:      return 1.0e9;
                case benchmark::kMillisecond: return 1.0e6;
                case benchmark::kMicrosecond: return 1.0e3;
                case benchmark::kNanosecond:  return 1.0;
                default:                      return 1.0;
            }
        }

        // Key is the function name and arguments, value is nanoseconds per host sample. ReportRuns
        // fills it and Finalize reads it, each only after checking the key exists.
        std::map<std::string, double> medians;
    };
}

namespace
{
    // A fixed number of blocks without the benchmark library, for instruction
    // counts under callgrind, which are repeatable on a busy machine:
    //   zorv_benchmarks --blocks <setting|floor> <stereo|mono> <factor> <block> <count>
    int runFixedCount (char** argv)
    {
        // Arguments are positional, and main has already checked there are seven. Anything other
        // than mono means stereo, and atoi gives 0 for text that is not a number.
        const std::string setting = argv[2];
        const auto channels = std::string (argv[3]) == "mono" ? 1 : 2;
        const auto factor = std::atoi (argv[4]);
        const auto blockSize = std::atoi (argv[5]);
        const auto count = std::atoi (argv[6]);

        juce::AudioBuffer<float> input (channels, blockSize), buffer (channels, blockSize);
        std::mt19937 random (7u);
        fillNoise (input, random, 0.5f);
        juce::MidiBuffer midi;

        // Unlike floorBenchmark, this path restores the input before each block.
        if (setting == "floor")
        {
            juce::dsp::Oversampling<float> oversampler ((size_t) channels, (size_t) factor,
                                                        juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
            oversampler.initProcessing ((size_t) blockSize);
            juce::dsp::AudioBlock<float> block (buffer);

            for (int i = 0; i < count; ++i)
            {
                buffer.makeCopyOf (input, true);
                juce::ScopedNoDenormals noDenormals;
                oversampler.processSamplesUp (block);
                oversampler.processSamplesDown (block);
            }

            return 0;
        }

        auto processor = makeProcessor (channels, factor, blockSize);
        // Turns the name into its position in settingNames. A name found nowhere gives 4, which
        // matches no branch below, so the run behaves like defaults.
        const auto s = (Setting) (std::find (std::begin (settingNames), std::end (settingNames), setting) - std::begin (settingNames));

        if (s == Setting::heavy)
            applyHeavy (*processor);

        // The 64 settling blocks run in the same loop as the counted ones, so they are part of the
        // instruction count. Parameters already move and silence already starts during settling.
        for (int i = 0; i < 64 + count; ++i)
        {
            if (s == Setting::ramping)
                moveEverything (*processor, i);

            buffer.makeCopyOf (input, true);

            if (s == Setting::tail && i % 200 != 0)
                buffer.clear();

            processor->processBlock (buffer, midi);
        }

        return 0;
    }
}

// Initialises JUCE for the whole of main, before any processor is created.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;

    // Fixed-count mode skips the benchmark library entirely.
    if (argc == 7 && std::string (argv[1]) == "--blocks")
        return runFixedCount (argv);

    // Medians of five repetitions unless told otherwise.
    std::vector<char*> args (argv, argv + argc);
    // These strings must outlive Initialize, because args holds pointers into their buffers.
    std::string repetitions = "--benchmark_repetitions=5";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    args.push_back (repetitions.data());
    args.push_back (aggregates.data());
    // Initialize removes the flags it recognises and lowers count to match.
    auto count = (int) args.size();

    benchmark::Initialize (&count, args.data());
    // Benchmarks are registered after the flags are parsed and run through the reporter, which
    // adds the ratio tables at the end.
    registerAll();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
