/*
 * Turns the host tool's argument list into a validated Options value and supplies its help text.
 * parseCommandLine walks the arguments once through an ArgumentCursor, and each option takes its
 * values from the cursor and parses them with a helper for its type. Once all arguments are read,
 * the range limits and checkConsistency run on the finished Options. Every problem is thrown as
 * UsageError with a message naming the bad text. A single-valued option given twice keeps its last
 * value, while --set and --at entries accumulate in order.
 */
#include "CommandLine.h"

#include <cmath>
#include <cstdlib>

namespace zorvhost
{
    // Only stereo takes two inputs, so mono and mono-to-stereo take one.
    int numInputChannels (Layout layout)  { return layout == Layout::stereo ? 2 : 1; }
    // Only mono has one output, so stereo and mono-to-stereo give two.
    int numOutputChannels (Layout layout) { return layout == Layout::mono ? 1 : 2; }

    namespace
    {
        // Walks the arguments left to right; every option that takes values pulls
        // them from here, so a missing value is reported against its option.
        class ArgumentCursor
        {
        public:
            // Only a reference is kept, so the array must outlive the cursor.
            explicit ArgumentCursor (const juce::StringArray& argumentsIn) : arguments (argumentsIn) {}

            bool atEnd() const { return position >= arguments.size(); }
            // Does no bounds check of its own; callers test atEnd or go through valueFor.
            juce::String next() { return arguments[position++]; }

            // For example, "--rate" as the last argument is reported as "--rate needs a value".
            juce::String valueFor (const juce::String& option)
            {
                if (atEnd())
                    throw UsageError (option.toStdString() + " needs a value");

                return next();
            }

        private:
            const juce::StringArray& arguments;
            int position = 0;
        };

        // Whole-string numbers only: "48k" or "" must not silently become 48 or 0.
        double parseNumber (const juce::String& text, const juce::String& what)
        {
            const auto trimmed = text.trim();
            const auto* start = trimmed.toRawUTF8();
            char* end = nullptr;
            // strtod stops at the first character it cannot use. For "48k", end points at 'k', so
            // the string is rejected.
            const auto value = std::strtod (start, &end);

            // The text must be non-empty, parsed up to its terminator, and finite. This rejects
            // "", "48k", and the infinities and NaNs that strtod would accept.
            if (trimmed.isEmpty() || end == start || *end != '\0' || ! std::isfinite (value))
                throw UsageError ((what + " is not a number: \"" + text + "\"").toStdString());

            return value;
        }

        juce::int64 parseCount (const juce::String& text, const juce::String& what, juce::int64 minimum)
        {
            const auto value = parseNumber (text, what);

            // The number must be whole and within minimum..1e15, which keeps the int64 conversion
            // in range: "2.5" fails, while "1e3" passes as 1000. Callers that cast the result to
            // int apply their own upper limits where they need them.
            if (value != std::floor (value) || value < (double) minimum || value > 1.0e15)
                throw UsageError ((what + " must be a whole number of at least " + juce::String (minimum)
                                   + ": \"" + text + "\"").toStdString());

            return (juce::int64) value;
        }

        double parsePositive (const juce::String& text, const juce::String& what)
        {
            const auto value = parseNumber (text, what);

            // Zero and negative values are rejected.
            if (value <= 0.0)
                throw UsageError ((what + " must be above 0: \"" + text + "\"").toStdString());

            return value;
        }

        juce::File parseFile (const juce::String& path)
        {
            if (path.isEmpty())
                throw UsageError ("an empty file name was given");

            // A relative path is resolved against the working directory at parse time.
            return juce::File::getCurrentWorkingDirectory().getChildFile (path);
        }

        Layout parseLayout (const juce::String& text)
        {
            // The names must match exactly, including case.
            if (text == "stereo")           return Layout::stereo;
            if (text == "mono")             return Layout::mono;
            if (text == "mono-to-stereo")   return Layout::monoToStereo;

            throw UsageError (("unknown layout \"" + text + "\" (stereo, mono or mono-to-stereo)").toStdString());
        }

        // "P=V": split at the last '=', because names such as "Hard/Soft XFade"
        // contain no '=' but a value never does either.
        ParameterChange parseChange (const juce::String& text, bool normalised)
        {
            // split <= 0 catches both a missing '=' (-1) and an empty name ("=3"); the next test
            // catches an empty value ("Gain="). With "A=B=C", the name is "A=B" and the value is
            // "C".
            const auto split = text.lastIndexOfChar ('=');

            if (split <= 0 || split == text.length() - 1)
                throw UsageError (("expected PARAMETER=VALUE, got \"" + text + "\"").toStdString());

            ParameterChange change;
            change.parameter = text.substring (0, split).trim();
            change.value = text.substring (split + 1).trim();
            change.normalised = normalised;

            // Only normalised values are checked as numbers here; a plain value stays as its
            // trimmed text.
            if (normalised)
            {
                const auto v = parseNumber (change.value, "normalised value");

                if (v < 0.0 || v > 1.0)
                    throw UsageError (("normalised value must lie in 0..1: \"" + change.value + "\"").toStdString());
            }

            return change;
        }

        // "sine:HZ:SECONDS[:GAIN]", "impulse:SECONDS[:GAIN]", "silence:SECONDS".
        GeneratedSignal parseSignal (const juce::String& text)
        {
            // The kind is the first field. For example, "sine:440:2" gives three fields, so the
            // gain defaults to 1.
            const auto fields = juce::StringArray::fromTokens (text, ":", "");
            const auto kind = fields[0];
            GeneratedSignal signal;

            const auto expectFields = [&] (int minimum, int maximum)
            {
                if (fields.size() < minimum || fields.size() > maximum)
                    throw UsageError (("malformed signal \"" + text
                                       + "\" (sine:HZ:SECONDS[:GAIN], impulse:SECONDS[:GAIN] or silence:SECONDS)").toStdString());
            };

            if (kind == "sine")
            {
                expectFields (3, 4);
                signal.kind = GeneratedSignal::Kind::sine;
                signal.frequency = parsePositive (fields[1], "sine frequency");
                signal.seconds = parsePositive (fields[2], "signal length");
                // The gain may be any finite number, including zero or a negative one.
                signal.gain = fields.size() > 3 ? (float) parseNumber (fields[3], "signal gain") : 1.0f;
            }
            else if (kind == "impulse")
            {
                expectFields (2, 3);
                signal.kind = GeneratedSignal::Kind::impulse;
                signal.seconds = parsePositive (fields[1], "signal length");
                signal.gain = fields.size() > 2 ? (float) parseNumber (fields[2], "signal gain") : 1.0f;
            }
            else if (kind == "silence")
            {
                // Silence takes exactly its length, with no gain field.
                expectFields (2, 2);
                signal.kind = GeneratedSignal::Kind::silence;
                signal.seconds = parsePositive (fields[1], "signal length");
            }
            else
            {
                throw UsageError (("unknown signal \"" + text + "\" (sine, impulse or silence)").toStdString());
            }

            return signal;
        }

        WindowSize parseSize (const juce::String& text)
        {
            // The lowercase 'x' is required. "x700" (index 0) and a text with no 'x' (-1) are both
            // rejected.
            const auto x = text.indexOfChar ('x');

            if (x <= 0)
                throw UsageError (("size must look like 1000x700: \"" + text + "\"").toStdString());

            // Both sides must be whole numbers of at least 1.
            return { (int) parseCount (text.substring (0, x), "width", 1), (int) parseCount (text.substring (x + 1), "height", 1) };
        }

        void parseTimeSignature (const juce::String& text, PlayHeadSettings& playHead)
        {
            const auto slash = text.indexOfChar ('/');

            // A missing or leading '/' is rejected in the same way.
            if (slash <= 0)
                throw UsageError (("time signature must look like 4/4: \"" + text + "\"").toStdString());

            // 0 is allowed on purpose: a host may report a zero numerator or
            // denominator, and the plug-in has to cope with it.
            playHead.numerator = (int) parseCount (text.substring (0, slash), "time signature numerator", 0);
            playHead.denominator = (int) parseCount (text.substring (slash + 1), "time signature denominator", 0);
        }

        // The first play-head option creates default settings, and later ones change that same
        // object. Without any such option, the play head stays unset.
        PlayHeadSettings& playHeadOf (Options& options)
        {
            if (! options.playHead)
                options.playHead.emplace();

            return *options.playHead;
        }

        void checkConsistency (const Options& options)
        {
            // --help skips every requirement, so it works on its own.
            if (options.showHelp)
                return;

            // A default-constructed File means --plugin was never given.
            if (options.plugin == juce::File())
                throw UsageError ("no plug-in given (--plugin PATH)");

            if (options.input && options.generated)
                throw UsageError ("give either --input or --generate, not both");

            // An output needs a source, and the next check needs an output for any source, so a
            // render is either fully specified or absent.
            if (options.output && ! options.input && ! options.generated)
                throw UsageError ("--output needs an input (--input FILE or --generate SIGNAL)");

            if ((options.input || options.generated) && ! options.output)
                throw UsageError ("an input was given but no --output to render it to");

            // Edits are counted only while an editor opens, which only these two options do.
            if (options.reportEditorEdits && ! options.editorSnapshot && options.editorCycles == 0)
                throw UsageError ("--editor-edits acts only with --editor-snapshot or --editor-cycles");

            if (options.editorSize && ! options.editorSnapshot)
                throw UsageError ("--editor-size acts only with --editor-snapshot");

            // Automation is timed by rendered samples, so it needs a render.
            if (! options.automation.empty() && ! options.output)
                throw UsageError ("--at only acts during a render (--output)");
        }
    }

    Options parseCommandLine (const juce::StringArray& arguments)
    {
        Options options;
        ArgumentCursor cursor (arguments);

        while (! cursor.atEnd())
        {
            const auto option = cursor.next();

            if (option == "--help" || option == "-h")          options.showHelp = true;
            else if (option == "--plugin")                     options.plugin = parseFile (cursor.valueFor (option));
            else if (option == "--load-state")                 options.loadState = parseFile (cursor.valueFor (option));
            else if (option == "--save-state")                 options.saveState = parseFile (cursor.valueFor (option));
            else if (option == "--load-preset")                options.loadPreset = parseFile (cursor.valueFor (option));
            else if (option == "--input")                      options.input = parseFile (cursor.valueFor (option));
            else if (option == "--output")                     options.output = parseFile (cursor.valueFor (option));
            else if (option == "--generate")                   options.generated = parseSignal (cursor.valueFor (option));
            else if (option == "--rate")                       options.sampleRate = parsePositive (cursor.valueFor (option), "sample rate");
            else if (option == "--block")                      options.blockSize = (int) parseCount (cursor.valueFor (option), "block size", 1);
            else if (option == "--layout")                     options.layout = parseLayout (cursor.valueFor (option));
            else if (option == "--set")                        options.settings.push_back (parseChange (cursor.valueFor (option), false));
            else if (option == "--set-normalised")             options.settings.push_back (parseChange (cursor.valueFor (option), true));
            else if (option == "--at" || option == "--at-normalised")
            {
                // The sample position comes first and the P=V text second, so "--at 4800 Gain=0"
                // sets Gain at sample 4800.
                const auto sample = parseCount (cursor.valueFor (option), "automation sample", 0);
                auto change = parseChange (cursor.valueFor (option), option == "--at-normalised");
                change.sample = sample;
                options.automation.push_back (change);
            }
            else if (option == "--tempo")                      playHeadOf (options).bpm = parsePositive (cursor.valueFor (option), "tempo");
            else if (option == "--time-signature")             parseTimeSignature (cursor.valueFor (option), playHeadOf (options));
            else if (option == "--start-ppq")                  playHeadOf (options).startPpq = parseNumber (cursor.valueFor (option), "start position");
            else if (option == "--playing")                    playHeadOf (options).playing = true;
            else if (option == "--stopped")                    playHeadOf (options).playing = false;
            else if (option == "--editor-snapshot")            options.editorSnapshot = parseFile (cursor.valueFor (option));
            else if (option == "--editor-size")                options.editorSize = parseSize (cursor.valueFor (option));
            else if (option == "--editor-cycles")              options.editorCycles = (int) parseCount (cursor.valueFor (option), "editor cycles", 1);
            else if (option == "--list")                       options.listParameters = true;
            else if (option == "--latency")                    options.reportLatency = true;
            else if (option == "--programs")                   options.listPrograms = true;
            else if (option == "--editor-edits")               options.reportEditorEdits = true;
            else
                throw UsageError (("unknown argument \"" + option + "\"").toStdString());
        }

        // These limits run after the loop, so they apply to the last value given.
        if (options.editorCycles > 100000)
            throw UsageError ("editor cycles must not exceed 100000");

        if (options.blockSize > 65536)
            throw UsageError ("block size must not exceed 65536");

        // The checks run once every argument is read, so the order of the options on the command
        // line does not matter to them.
        checkConsistency (options);
        return options;
    }

    juce::String usageText()
    {
        // The raw string keeps the layout as printed; blank lines and indentation are part of the
        // output.
        return R"(usage: zorv-host --plugin MODULE.vst3 [options]

Loads a VST3 module the way a host does, then, in this order: restores a
state, sets parameters, prepares, renders, opens the editor, reports and saves
a state.

  --plugin PATH             VST3 module (bundle directory) to load
  --load-state FILE         restore a state written by --save-state
  --save-state FILE         write the plug-in's state at the end of the run
  --load-preset FILE        restore a preset file (.zorv) as the state, after
                            --load-state and before --set

  --set P=V                 set parameter P to the plain value V before audio runs
  --set-normalised P=V      the same with V normalised to 0..1
  --at N P=V                automation: set P to V when the render reaches sample N
  --at-normalised N P=V

      P is an index (0, 1, ...), a parameter ID (hp_parameter), a VST3
      parameter id as --list shows it, written vst3:ID, or a display name
      that only one parameter has; "index:", "id:" or "name:" in front
      forces that reading. The host's own bypass is the parameter
      "Bypass" (the last one), so --at N Bypass=On bypasses the plug-in
      from sample N and --at N Bypass=Off ends it.

  --input FILE.wav          audio to render, at the file's own rate
  --generate SIGNAL         sine:HZ:SECONDS[:GAIN], impulse:SECONDS[:GAIN]
                            or silence:SECONDS
  --output FILE.wav         render into a 32-bit float WAV file
  --rate HZ                 sample rate (default 48000)
  --block N                 block size (default 512)
  --layout L                stereo, mono or mono-to-stereo (default stereo)

  --tempo BPM               give the plug-in a play head (default 120 bpm,
  --time-signature N/D      4/4, position 0, playing) that advances with the
  --start-ppq Q             rendered samples; Q is in quarter notes
  --playing | --stopped

  --editor-snapshot FILE    open the plug-in's editor in a window on the X
                            display, after the render, let it paint for a
                            second, and write what the screen shows of it as
                            a PNG file; prints "editor WxH", the size of the
                            plug-in's own window. A render before it plays in
                            real time with the message loop turning, as in a
                            DAW, so that the displays show its end
  --editor-size WxH         before the snapshot, ask for this window size as
                            a user dragging the window's corner would
  --editor-cycles N         open and close the editor N times while another
                            thread runs audio blocks; prints "editor WxH" for
                            every opening and "audio blocks N" at the end
  --editor-edits            while the editor is open, closed and opened
                            again, count what the plug-in tells the host:
                            prints "editor edits N" (parameter changes) and
                            "editor gestures N" (gesture starts and ends)

  --list                    print the parameters, one per line, tab-separated:
                            index, id, name, min text, max text, steps,
                            default (normalised), default text, value
                            (normalised), value text
  --latency                 print "latency N" (samples) as the host sees it;
                            without a render, one silent block runs first so
                            that the parameters have reached the plug-in
  --programs                print the module's program list as a VST3 host
                            reads it, one "program N<TAB>NAME" line each
)";
    }
}
