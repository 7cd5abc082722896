// zorv-host: a minimal command-line VST3 host, used to check the built
// plug-in module from the outside, exactly as a DAW would load it.

#include "AudioFiles.h"
#include "CommandLine.h"
#include "EditorWindow.h"
#include "HostedPlugin.h"
#include "Parameters.h"
#include "Render.h"
#include "ScreenGrab.h"
#include "TransportPlayHead.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <iostream>

namespace zorvhost
{
    namespace
    {
        constexpr double defaultSampleRate = 48000.0;

        std::optional<Audio> loadInput (const Options& options, double sampleRate)
        {
            const auto channels = numInputChannels (options.layout);

            if (options.generated)
                return generateSignal (*options.generated, sampleRate, channels);

            if (options.input)
                return readWav (*options.input, channels);

            return std::nullopt;
        }

        // The input file decides the rate unless one is asked for; a mismatch
        // would silently change the pitch of everything, so it is an error.
        double chooseSampleRate (const Options& options, const std::optional<Audio>& input)
        {
            if (input && options.input)
            {
                if (options.sampleRate && *options.sampleRate != input->sampleRate)
                    throw Failure (("the input file runs at " + juce::String (input->sampleRate)
                                    + " Hz, not at the --rate given").toStdString());

                return input->sampleRate;
            }

            return options.sampleRate.value_or (defaultSampleRate);
        }

        std::vector<ResolvedChange> resolveAll (juce::AudioProcessor& processor, const std::vector<ParameterChange>& changes)
        {
            std::vector<ResolvedChange> resolved;

            for (const auto& change : changes)
                resolved.push_back (resolve (processor, change));

            return resolved;
        }

        void checkAutomationFits (const std::vector<ResolvedChange>& automation, const Audio& input)
        {
            for (const auto& change : automation)
                if (change.sample >= input.samples.getNumSamples())
                    throw UsageError (("automation at sample " + juce::String (change.sample) + " lies past the end of the "
                                       + juce::String (input.samples.getNumSamples()) + "-sample input").toStdString());
        }

        void renderToFile (HostedPlugin& plugin, const Options& options, const Audio& input,
                           std::vector<ResolvedChange> automation)
        {
            checkAutomationFits (automation, input);

            std::optional<TransportPlayHead> playHead;

            if (options.playHead)
                playHead.emplace (*options.playHead, input.sampleRate);

            // Before a snapshot the sound plays as in a DAW, so that the
            // analyser, which takes a new frame only once its timer has drawn
            // the last, ends on the sound's last moments, not its first.
            const auto output = render (plugin.instance(), input, numOutputChannels (options.layout), options.blockSize,
                                        std::move (automation), playHead ? &*playHead : nullptr,
                                        options.editorSnapshot.has_value());
            writeWav (*options.output, output);
        }

        // Restored state first, then the settings on top of it, as a host
        // opening a project and then touching a knob.
        void setUp (HostedPlugin& plugin, const Options& options)
        {
            plugin.setLayout (options.layout);

            if (options.loadState)
                plugin.restoreState (*options.loadState);

            if (options.loadPreset)
                plugin.restorePreset (*options.loadPreset);

            for (const auto& change : resolveAll (plugin.instance(), options.settings))
                apply (change);
        }

        void runAudio (HostedPlugin& plugin, const Options& options, const std::optional<Audio>& input,
                       std::vector<ResolvedChange> automation)
        {
            if (input)
            {
                renderToFile (plugin, options, *input, std::move (automation));
            }
            else if (options.reportLatency)
            {
                // A VST3 processor takes parameter changes with its next block, so
                // without a render one silent block brings them in; only then is
                // the latency of, say, a new oversampling factor known.
                const auto channels = juce::jmax (numInputChannels (options.layout), numOutputChannels (options.layout));
                runSilentBlock (plugin.instance(), channels, options.blockSize);
            }

            HostedPlugin::settleMessages();
        }

        // What a plug-in tells its host through the edit controller: a value
        // change (performEdit) or a gesture's start or end (beginEdit, endEdit).
        // The framework's hosting turns each into a call here, on the thread
        // the plug-in made it on.
        struct EditCounter : juce::AudioProcessorListener
        {
            std::atomic<int> edits { 0 }, gestures { 0 };

            void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++edits; }
            void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
            void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
            void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestures; }
        };

        // After the render, as a user opens the window of a plug-in that is
        // already playing.
        void runEditor (HostedPlugin& plugin, const Options& options, double sampleRate)
        {
            EditCounter counter;

            if (options.reportEditorEdits)
                plugin.instance().addListener (&counter);

            if (options.editorSnapshot)
            {
                EditorWindow editor (plugin.instance());
                editor.settle (1000);

                if (options.editorSize)
                {
                    editor.requestSize (options.editorSize->width, options.editorSize->height);
                    editor.settle (500);
                }

                const auto bounds = editor.pluginWindowBounds();
                std::cout << "editor " << bounds.getWidth() << "x" << bounds.getHeight() << std::endl;
                editor.writeSnapshot (*options.editorSnapshot);
            }

            if (options.editorCycles > 0)
            {
                const auto channels = juce::jmax (numInputChannels (options.layout), numOutputChannels (options.layout));
                cycleEditor (plugin.instance(), options.editorCycles, channels, options.blockSize, sampleRate, std::cout);
            }

            HostedPlugin::settleMessages();

            if (options.reportEditorEdits)
            {
                plugin.instance().removeListener (&counter);
                std::cout << "editor edits " << counter.edits.load() << std::endl;
                std::cout << "editor gestures " << counter.gestures.load() << std::endl;
            }
        }

        void report (HostedPlugin& plugin, const Options& options)
        {
            if (options.listParameters)
                printParameterList (plugin.instance(), std::cout);

            if (options.reportLatency)
                std::cout << "latency " << plugin.latencySamples() << std::endl;

            if (options.listPrograms)
            {
                const auto names = plugin.programNames();

                for (int i = 0; i < names.size(); ++i)
                    std::cout << "program " << i << "\t" << names[i] << std::endl;
            }
        }

        int run (const Options& options)
        {
            if (options.showHelp)
            {
                std::cout << usageText();
                return 0;
            }

            // Input problems are found before the module is even loaded.
            const auto input = loadInput (options, options.sampleRate.value_or (defaultSampleRate));
            const auto sampleRate = chooseSampleRate (options, input);

            HostedPlugin plugin (options.plugin, sampleRate, options.blockSize);
            setUp (plugin, options);
            auto automation = resolveAll (plugin.instance(), options.automation);

            plugin.prepare (sampleRate, options.blockSize);
            runAudio (plugin, options, input, std::move (automation));
            runEditor (plugin, options, sampleRate);
            report (plugin, options);
            plugin.release();

            if (options.saveState)
                plugin.saveState (*options.saveState);

            return 0;
        }

        void printError (const char* message)
        {
            std::cout.flush();
            std::cerr << "zorv-host: error: " << message << std::endl;
        }
    }
}

int main (int argc, char* argv[])
{
    // Before the framework (and later the plug-in) connect to the display.
    zorvhost::defineWindowManagerAtoms();

    // The hosted plug-in's timers and asynchronous calls run on this thread's
    // message loop, as they would on a DAW's user-interface thread.
    juce::ScopedJuceInitialiser_GUI framework;

    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    using namespace zorvhost;

    try
    {
        return run (parseCommandLine (arguments));
    }
    catch (const UsageError& e)
    {
        printError (e.what());
        return 2;
    }
    catch (const std::exception& e)
    {
        printError (e.what());
        return 1;
    }
}
