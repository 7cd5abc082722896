#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <stdexcept>
#include <vector>

namespace zorvhost
{
    // Anything that stops a run. main() prints it as one line and exits non-zero;
    // nothing is allowed to escape as a crash.
    struct Failure : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    // The command line itself is wrong (exit code 2 rather than 1).
    struct UsageError : Failure
    {
        using Failure::Failure;
    };

    enum class Layout { stereo, mono, monoToStereo };

    int numInputChannels (Layout);
    int numOutputChannels (Layout);

    // One parameter change as typed: "P=V", optionally at a sample of the render.
    struct ParameterChange
    {
        juce::String parameter;   // index, string ID, VST3 id or display name
        juce::String value;       // plain text as the plug-in shows it, or a normalised number
        bool normalised = false;
        juce::int64 sample = 0;
    };

    // Test input made by the host, so that a test needs no input files.
    struct GeneratedSignal
    {
        enum class Kind { sine, impulse, silence };

        Kind kind = Kind::silence;
        double frequency = 0.0;
        double seconds = 0.0;
        float gain = 1.0f;
    };

    struct PlayHeadSettings
    {
        double bpm = 120.0;
        int numerator = 4;
        int denominator = 4;
        double startPpq = 0.0;
        bool playing = true;
    };

    struct WindowSize
    {
        int width = 0, height = 0;
    };

    struct Options
    {
        juce::File plugin;
        std::optional<juce::File> loadState, saveState;
        std::optional<juce::File> loadPreset;   // a ".zorv" preset file, restored as the state
        std::optional<juce::File> input, output;
        std::optional<GeneratedSignal> generated;
        std::optional<double> sampleRate;
        int blockSize = 512;
        Layout layout = Layout::stereo;
        std::vector<ParameterChange> settings;     // before any audio
        std::vector<ParameterChange> automation;   // during the render, by sample
        std::optional<PlayHeadSettings> playHead;
        std::optional<juce::File> editorSnapshot;
        std::optional<WindowSize> editorSize;   // asked for before the snapshot
        int editorCycles = 0;
        bool listParameters = false;
        bool reportLatency = false;
        bool listPrograms = false;
        bool reportEditorEdits = false;
        bool showHelp = false;
    };

    // Throws UsageError with a message naming the offending argument.
    Options parseCommandLine (const juce::StringArray& arguments);

    juce::String usageText();
}
