/*
 * Wraps one VST3 plug-in instance and the calls a test run makes on it, turning each error into a
 * Failure. The constructor finds the module's first plug-in type and creates it. prepare() and
 * release() keep a flag so that resources are released only after a prepare, however often
 * release() is called. State can come from a raw state file or from a preset file that is wrapped
 * here into the framework's VST3 state format. Most calls that change the plug-in then turn the
 * message loop briefly so that what the plug-in reports asynchronously has arrived.
 */
#include "HostedPlugin.h"
#include <string>

// The VST3 SDK headers trip these GCC and Clang warnings; they are silenced for these includes
// only.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor", "-Wextra-semi", "-Wzero-as-null-pointer-constant")
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace zorvhost
{
    namespace
    {
        juce::PluginDescription describeModule (juce::AudioPluginFormat& format, const juce::File& module)
        {
            if (! module.exists())
                throw Failure (("plug-in not found: " + module.getFullPathName()).toStdString());

            juce::OwnedArray<juce::PluginDescription> found;
            format.findAllTypesForFile (found, module.getFullPathName());

            if (found.isEmpty())
                throw Failure (("not a loadable VST3 module: " + module.getFullPathName()).toStdString());

            // A module can hold several plug-in types; only the first is hosted.
            return *found.getFirst();
        }

        juce::AudioProcessor::BusesLayout busesFor (Layout layout)
        {
            const auto channels = [] (int count)
            {
                // One channel means a mono bus and any other count a stereo bus, so a layout with
                // 1 in and 2 out gets a mono input bus and a stereo output bus.
                return count == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
            };

            juce::AudioProcessor::BusesLayout buses;
            buses.inputBuses.add (channels (numInputChannels (layout)));
            buses.outputBuses.add (channels (numOutputChannels (layout)));
            return buses;
        }

        juce::String describe (Layout layout)
        {
            return juce::String (numInputChannels (layout)) + " in, " + juce::String (numOutputChannels (layout)) + " out";
        }
    }

    HostedPlugin::HostedPlugin (const juce::File& module, double sampleRate, int blockSize)
    {
        auto* vst3 = new juce::VST3PluginFormat();
        // The format manager owns the format from here on; the same format object describes the
        // module below.
        formats.addFormat (vst3);

        const auto description = describeModule (*vst3, module);
        juce::String error;
        plugin = formats.createPluginInstance (description, sampleRate, blockSize, error);

        if (plugin == nullptr)
            throw Failure (("could not create an instance of " + description.name + ": " + error).toStdString());

        // Rendering to a file is offline work; VST3 tells the plug-in so.
        plugin->setNonRealtime (true);
    }

    HostedPlugin::~HostedPlugin()
    {
        // Resources go before the instance is deleted, and the message loop turns afterwards so
        // that calls queued during destruction are delivered while the framework is still running.
        release();
        plugin.reset();
        settleMessages();
    }

    void HostedPlugin::setLayout (Layout layout)
    {
        if (! plugin->setBusesLayout (busesFor (layout)))
            throw Failure (("the plug-in does not accept the layout " + describe (layout)).toStdString());
    }

    void HostedPlugin::prepare (double sampleRate, int blockSize)
    {
        plugin->prepareToPlay (sampleRate, blockSize);
        prepared = true;
        settleMessages();
    }

    void HostedPlugin::release()
    {
        if (prepared)
            plugin->releaseResources();

        // The flag is cleared either way, so a second release(), as from the destructor after
        // run(), does nothing.
        prepared = false;
    }

    void HostedPlugin::restoreState (const juce::File& file)
    {
        juce::MemoryBlock state;

        if (! file.existsAsFile() || ! file.loadFileAsData (state))
            throw Failure (("cannot read state file: " + file.getFullPathName()).toStdString());

        // An empty file is refused here instead of being handed to the plug-in.
        if (state.isEmpty())
            throw Failure (("state file is empty: " + file.getFullPathName()).toStdString());

        plugin->setStateInformation (state.getData(), (int) state.getSize());
        settleMessages();
    }

    void HostedPlugin::restorePreset (const juce::File& file)
    {
        // A preset file holds the XML text of the plug-in's state. The host
        // hands it over as a project would: in the plug-in's own state block,
        // which the framework's VST3 hosting carries as the processor
        // component's state inside its own wrapper. The text goes over as the
        // file holds it, up to its zero byte and without a UTF-8 byte-order
        // mark, as the editor's preset readers take it: the plug-in alone
        // decides what it can read.
        juce::MemoryBlock bytes;

        if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
            throw Failure (("cannot read preset file: " + file.getFullPathName()).toStdString());

        std::string text (static_cast<const char*> (bytes.getData()), bytes.getSize());
        // find returns npos when there is no zero byte, and substr then keeps the whole text.
        text = text.substr (0, text.find ('\0'));

        // rfind starting at position 0 only matches at the start, so this strips the three-byte
        // mark only when it is a prefix.
        if (text.rfind ("\xef\xbb\xbf", 0) == 0)
            text.erase (0, 3);

        // Only a check that the first non-blank character opens markup; an empty or all-blank file
        // has no such character and fails too.
        if (const auto first = text.find_first_not_of (" \t\r\n"); first == std::string::npos || text[first] != '<')
            throw Failure (("not a preset file: " + file.getFullPathName() + ": no XML markup").toStdString());

        juce::MemoryOutputStream componentState;
        // A four-byte tag, a length, the text and a closing zero byte: 100 bytes of text give a 4
        // + 4 + 100 + 1 = 109-byte block.
        componentState.write ("VC2!", 4);
        componentState.writeInt ((int) text.size());
        componentState.write (text.data(), text.size());
        componentState.writeByte (0);

        juce::XmlElement wrapper ("VST3PluginState");
        // The component state goes into the wrapper's IComponent element as base64 text;
        // copyXmlToBinary then packs the whole XML as the binary state block.
        wrapper.createNewChildElement ("IComponent")->addTextElement (componentState.getMemoryBlock().toBase64Encoding());

        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (wrapper, state);
        plugin->setStateInformation (state.getData(), (int) state.getSize());
        settleMessages();
    }

    void HostedPlugin::saveState (const juce::File& file)
    {
        juce::MemoryBlock state;
        plugin->getStateInformation (state);

        // An empty state fails before the file is touched, so an existing state file is not
        // replaced by nothing.
        if (state.isEmpty())
            throw Failure ("the plug-in returned an empty state");

        if (! file.replaceWithData (state.getData(), state.getSize()))
            throw Failure (("cannot write state file: " + file.getFullPathName()).toStdString());
    }

    juce::StringArray HostedPlugin::programNames() const
    {
        struct UnitInfoReader : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override
            {
                using namespace Steinberg;

                auto* component = client.getIComponentPtr();
                Vst::IUnitInfo* unitInfo = nullptr;

                // queryInterface adds a reference to unitInfo when it succeeds, which the
                // release() at the end gives back.
                if (component == nullptr
                    || component->queryInterface (Vst::IUnitInfo_iid, reinterpret_cast<void**> (&unitInfo)) != kResultOk
                    || unitInfo == nullptr)
                    throw Failure ("the plug-in has no unit information");

                // Programs of every list are appended in turn, so a name's index counts across
                // lists; a list whose info cannot be read adds nothing.
                for (int32 list = 0; list < unitInfo->getProgramListCount(); ++list)
                {
                    Vst::ProgramListInfo info {};

                    if (unitInfo->getProgramListInfo (list, info) != kResultOk)
                        continue;

                    for (int32 program = 0; program < info.programCount; ++program)
                    {
                        Vst::String128 name {};

                        // String128 holds UTF-16 text; a name that cannot be read still takes an
                        // empty entry, so later names keep their positions.
                        if (unitInfo->getProgramName (info.id, program, name) == kResultOk)
                            names.add (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))));
                        else
                            names.add ({});
                    }
                }

                unitInfo->release();
            }

            juce::StringArray names;
        };

        UnitInfoReader reader;
        plugin->getExtensions (reader);
        return reader.names;
    }

    void HostedPlugin::settleMessages()
    {
        // Long enough for the asynchronous restart request a latency change
        // makes, short enough not to slow down a test suite full of runs.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
}
