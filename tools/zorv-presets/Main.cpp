// zorv-presets: writes the factory presets into a directory (normally
// resources/presets), one ".zorv" file per row of the table below, with
// every one of the 65 parameters stored. Run it again after changing the
// table, and commit the files it writes.
//
//     zorv-presets resources/presets

#include "engine/PluginProcessor.h"
#include "engine/PresetFile.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <utility>
#include <vector>

namespace
{
    using Settings = std::vector<std::pair<const char*, float>>;

    // One factory preset: its name becomes the file name, and settings lists parameter IDs with
    // the values to store.
    struct FactoryPreset
    {
        // Used unchanged as the file name stem, so two rows with one name write the same file.
        const char* name;
        Settings settings;   // plain values; every other parameter at its default
    };

    // LFO k moves: 0 the high-pass cutoff, 1 the drive, 2 the Zorv amount,
    // 3 the crush, 4 the low-pass cutoff, 5 the FX Amount. Waveform 0 sine,
    // 1 square, 2 saw; tempo division 0 to 4 is 1/2 to 1/32. A stereo width
    // of 1 leaves the image as it is, 0 folds it to mono, 2 doubles the side.
    const std::vector<FactoryPreset>& factoryPresets()
    {
        // Built once on the first call and shared afterwards. Values are in each parameter's own
        // range, such as 12000 for filter_cutoff_parameter, not normalised. Rows are applied in
        // order, so an ID listed twice in one row keeps its later value, and an unknown ID stops
        // the whole run with an error.
        static const std::vector<FactoryPreset> presets {
            { "Clean Warmth",     { { "drive_parameter", 12.0f }, { "filter_cutoff_parameter", 12000.0f },
                                    { "mix_parameter", 60.0f }, { "stereo_width_parameter", 1.0f },
                                    { "oversampling_parameter", 2.0f }, { "output_volume_parameter", 0.9f } } },
            { "Tube Glow",        { { "drive_parameter", 25.0f }, { "crossfade_parameter", 0.1f },
                                    { "zorv_parameter", 5.0f }, { "local_mix2", 0.3f },
                                    { "filter_cutoff_parameter", 9000.0f }, { "filter_resonance_parameter", 0.907f },
                                    { "mix_parameter", 70.0f }, { "stereo_width_parameter", 1.1f },
                                    { "oversampling_parameter", 2.0f }, { "output_volume_parameter", 0.8f } } },
            { "Tape Drive",       { { "hp_parameter", 30.0f }, { "drive_parameter", 35.0f },
                                    { "lfo1_switch", 1.0f }, { "lfo1", 0.3f }, { "lfo1_amount", 0.2f },
                                    { "filter_cutoff_parameter", 7000.0f }, { "filter_resonance_parameter", 1.207f },
                                    { "mix_parameter", 85.0f }, { "stereo_width_parameter", 1.0f },
                                    { "oversampling_parameter", 2.0f }, { "output_volume_parameter", 0.8f } } },
            { "Saturated Bus",    { { "drive_parameter", 45.0f }, { "crossfade_parameter", 0.3f },
                                    { "filter_cutoff_parameter", 14000.0f }, { "mix_parameter", 50.0f },
                                    { "stereo_width_parameter", 1.2f }, { "oversampling_parameter", 3.0f },
                                    { "output_volume_parameter", 0.7f } } },
            { "Folded Lead",      { { "hp_parameter", 120.0f }, { "drive_parameter", 20.0f },
                                    { "zorv_parameter", 45.0f }, { "filter_cutoff_parameter", 8000.0f },
                                    { "filter_resonance_parameter", 1.507f }, { "mix_parameter", 100.0f },
                                    { "stereo_width_parameter", 1.0f }, { "oversampling_parameter", 3.0f },
                                    { "output_volume_parameter", 0.6f } } },
            { "Glass Fold",       { { "hp_parameter", 250.0f }, { "drive_parameter", 5.0f },
                                    { "zorv_parameter", 70.0f }, { "lfo2_switch", 1.0f }, { "lfo2", 0.5f },
                                    { "lfo2_amount", 0.5f }, { "filter_cutoff_parameter", 11000.0f },
                                    { "mix_parameter", 80.0f }, { "stereo_width_parameter", 1.4f },
                                    { "oversampling_parameter", 4.0f }, { "output_volume_parameter", 0.6f } } },
            { "Reflector Sweep",  { { "zorv_parameter", 60.0f }, { "filter_cutoff_parameter", 6000.0f },
                                    { "filter_resonance_parameter", 2.507f }, { "lfo4_switch", 1.0f },
                                    { "lfo4", 0.2f }, { "lfo4_amount", 0.8f }, { "mix_parameter", 100.0f },
                                    { "stereo_width_parameter", 1.2f }, { "oversampling_parameter", 3.0f },
                                    { "output_volume_parameter", 0.6f } } },
            { "Lo-Fi Sampler",    { { "hp_parameter", 80.0f }, { "drive_parameter", 10.0f },
                                    { "bit_depth_parameter", 55.0f }, { "filter_cutoff_parameter", 5000.0f },
                                    { "mix_parameter", 100.0f }, { "stereo_width_parameter", 0.8f },
                                    { "oversampling_parameter", 0.0f }, { "output_volume_parameter", 0.8f } } },
            { "Bitcrushed Radio", { { "hp_parameter", 400.0f }, { "hp_resonance_parameter", 1.407f },
                                    { "drive_parameter", 30.0f }, { "crossfade_parameter", 0.6f },
                                    { "bit_depth_parameter", 70.0f }, { "filter_cutoff_parameter", 3500.0f },
                                    { "filter_resonance_parameter", 1.607f }, { "mix_parameter", 100.0f },
                                    { "stereo_width_parameter", 0.0f }, { "oversampling_parameter", 0.0f },
                                    { "output_volume_parameter", 0.7f } } },
            { "Gated Sixteenths", { { "drive_parameter", 30.0f }, { "filter_cutoff_parameter", 10000.0f },
                                    { "lfo4_switch", 1.0f }, { "lfo4_sync", 1.0f }, { "lfo4_sub", 3.0f },
                                    { "lfo4_type", 1.0f }, { "lfo4_amount", 1.0f }, { "mix_parameter", 100.0f },
                                    { "stereo_width_parameter", 1.0f }, { "oversampling_parameter", 1.0f },
                                    { "output_volume_parameter", 0.8f } } },
            { "Trance Chop",      { { "drive_parameter", 50.0f }, { "bit_depth_parameter", 20.0f },
                                    { "filter_cutoff_parameter", 9000.0f }, { "lfo5_switch", 1.0f },
                                    { "lfo5_sync", 1.0f }, { "lfo5_sub", 2.0f }, { "lfo5_type", 1.0f },
                                    { "lfo5_amount", 1.0f }, { "mix_parameter", 100.0f },
                                    { "stereo_width_parameter", 1.5f }, { "oversampling_parameter", 1.0f },
                                    { "output_volume_parameter", 0.7f } } },
            { "Destroyed Drums",  { { "hp_parameter", 60.0f }, { "drive_parameter", 85.0f },
                                    { "crossfade_parameter", 0.8f }, { "zorv_parameter", 40.0f },
                                    { "bit_depth_parameter", 45.0f }, { "filter_cutoff_parameter", 10000.0f },
                                    { "filter_resonance_parameter", 1.307f }, { "mix_parameter", 100.0f },
                                    { "stereo_width_parameter", 1.0f }, { "oversampling_parameter", 1.0f },
                                    { "output_volume_parameter", 0.5f } } },
            { "Shred",            { { "drive_parameter", 100.0f }, { "crossfade_parameter", 1.0f },
                                    { "zorv_parameter", 85.0f }, { "bit_depth_parameter", 80.0f },
                                    { "lfo3_switch", 1.0f }, { "lfo3_sync", 1.0f }, { "lfo3_sub", 1.0f },
                                    { "lfo3_type", 2.0f }, { "lfo3_amount", 0.6f }, { "mix_parameter", 100.0f },
                                    { "stereo_width_parameter", 1.0f }, { "oversampling_parameter", 0.0f },
                                    { "output_volume_parameter", 0.4f } } },
            { "Wide Air",         { { "hp_parameter", 150.0f }, { "drive_parameter", 8.0f },
                                    { "zorv_parameter", 10.0f }, { "local_mix2", 0.4f },
                                    { "filter_cutoff_parameter", 16000.0f }, { "mix_parameter", 60.0f },
                                    { "stereo_width_parameter", 2.0f }, { "oversampling_parameter", 2.0f },
                                    { "output_volume_parameter", 0.9f } } },
            { "Stereo Smear",     { { "drive_parameter", 20.0f }, { "zorv_parameter", 30.0f },
                                    { "lfo2_switch", 1.0f }, { "lfo2", 0.1f }, { "lfo2_amount", 0.4f },
                                    { "filter_cutoff_parameter", 12000.0f }, { "mix_parameter", 75.0f },
                                    { "stereo_width_parameter", 1.8f }, { "oversampling_parameter", 2.0f },
                                    { "output_volume_parameter", 0.8f } } },
        };

        // A reference to the static table, so callers do not copy it.
        return presets;
    }

    // Looks the parameter up by its string ID, converts the plain value to 0..1 through that
    // parameter's own range, and sets it as a host would see it.
    void setPlain (juce::AudioProcessorValueTreeState& state, const juce::String& id, float value)
    {
        auto* parameter = state.getParameter (id);

        // Caught in main, which prints the message and exits with 1; files written for earlier
        // presets stay in place.
        if (parameter == nullptr)
            throw std::runtime_error (("no parameter " + id).toStdString());

        // Going through setValueNotifyingHost makes the change count as a move of the parameter,
        // which the write in writeAll depends on.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // Returns the process exit code: 0 after every preset is written, 1 at the first failure,
    // which stops the run.
    int writeAll (const juce::File& directory)
    {
        // Also succeeds when the directory already exists, so running the tool again writes over
        // the same set of names.
        if (! directory.createDirectory())
        {
            std::cerr << "cannot create " << directory.getFullPathName() << std::endl;
            return 1;
        }

        for (const auto& preset : factoryPresets())
        {
            // A fresh instance for each preset, so no value set for the previous preset carries
            // over.
            BRNAudioPluginProcessor processor;
            auto& state = processor.valueTreeState;

            // Every parameter is stored, so a preset sounds the same whatever
            // came before it. The framework writes a value only for a
            // parameter that has changed, so each one moves away first.
            for (const auto& row : parameterTable())
            {
                // Moves to the end of the range farthest from the default and then back. Example:
                // default 0 in 0..100 goes to 100 and back to 0; a default equal to the maximum
                // goes to the minimum instead.
                setPlain (state, row.id, row.defaultValue == row.maximum ? row.minimum : row.maximum);
                setPlain (state, row.id, row.defaultValue);
            }

            // Applied after the defaults, so these values override them and every parameter not
            // listed stays at its default.
            for (const auto& [id, value] : preset.settings)
                setPlain (state, id, value);

            // The path is the preset name plus the preset extension, inside the given directory.
            const auto file = directory.getChildFile (juce::String (preset.name) + PresetFile::fileExtension);
            const auto result = PresetFile::write (state, file);

            // Only the first write error is reported; the presets after it are not written.
            if (result.failed())
            {
                std::cerr << result.getErrorMessage() << std::endl;
                return 1;
            }

            // Prints each file path as it is written, so the output lists what the run produced.
            std::cout << file.getFullPathName() << std::endl;
        }

        return 0;
    }
}

// Exit codes: 2 for wrong usage, 1 for any failure, 0 when every preset was written.
int main (int argc, char** argv)
{
    // Exactly one argument, the target directory.
    if (argc != 2)
    {
        std::cerr << "usage: zorv-presets DIRECTORY" << std::endl;
        return 2;
    }

    // The processor's analyser runs a timer, which needs the message manager.
    juce::ScopedJuceInitialiser_GUI framework;

    try
    {
        // A relative path is resolved against the current directory; an absolute path is used as
        // it is.
        return writeAll (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    }
    catch (const std::exception& e)
    {
        // Any exception escaping writeAll, such as an unknown parameter ID from setPlain, ends the
        // run here.
        std::cerr << e.what() << std::endl;
        return 1;
    }
}
