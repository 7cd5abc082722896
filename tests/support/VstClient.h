#pragma once

#include "engine/PluginProcessor.h"

#include <vector>

namespace test
{
    // The plug-in's side of a VST3 host, as the framework's client does it:
    // a host's value is handed over with setValue and then told to the
    // listeners, and every change heard of outside such a hand-over goes back
    // to the host (on the message thread as the performEdit a host records as
    // automation). The client's own guard against echoing the host's value is
    // the flag here.
    class VstClient : private juce::AudioProcessorListener
    {
    public:
        explicit VstClient (juce::AudioProcessor& processorIn) : processor (processorIn) { processor.addListener (this); }
        ~VstClient() override { processor.removeListener (this); }

        void handOver (juce::AudioProcessorParameter& parameter, float normalised)
        {
            const juce::ScopedValueSetter<bool> guard (handingOver, true);
            parameter.setValue (normalised);
            parameter.sendValueChangedMessageToListeners (normalised);
        }

        std::vector<float> sentToHost;

    private:
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float value) override
        {
            if (! handingOver)
                sentToHost.push_back (value);
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        juce::AudioProcessor& processor;
        bool handingOver = false;
    };
}
