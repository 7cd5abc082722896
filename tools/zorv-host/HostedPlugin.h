#pragma once

#include "CommandLine.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zorvhost
{
    // One instance of a VST3 plug-in, created through the framework's plug-in
    // hosting exactly as a DAW would create it. Every failure is a Failure.
    class HostedPlugin
    {
    public:
        HostedPlugin (const juce::File& module, double sampleRate, int blockSize);
        ~HostedPlugin();

        juce::AudioPluginInstance& instance() { return *plugin; }

        void setLayout (Layout);
        void prepare (double sampleRate, int blockSize);
        void release();

        void restoreState (const juce::File&);
        void restorePreset (const juce::File&);
        void saveState (const juce::File&);

        // What the host has been told; see settleMessages().
        int latencySamples() const { return plugin->getLatencySamples(); }

        // The names in the module's program list, read from its unit
        // information as a VST3 host reads them. The framework's own hosting
        // lists programs only when there is a program-change parameter, which
        // a module with a single program does not have.
        juce::StringArray programNames() const;

        // A VST3 plug-in reports latency changes and runs its timers through the
        // host's message loop, so the host must turn that loop before it can
        // trust what it was told.
        static void settleMessages();

    private:
        juce::AudioPluginFormatManager formats;
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        bool prepared = false;
    };
}
