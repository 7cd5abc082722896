/*
 * Runs the command-line host as a child process through the shell, sends its stdout and stderr to
 * temporary files, and reads them back as non-empty lines. The wait status becomes a single
 * integer in which a signal shows as its negated number. Helpers parse the host's tab-separated
 * parameter listing and its "latency N" line, read WAV files and write 32-bit ones, and build or
 * measure test audio. HostTest gives each test a fresh scratch directory in SetUp and deletes it
 * in TearDown, so files named through it never clash between tests.
 */
#include "HostRunner.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstdlib>
#include <sys/wait.h>

namespace integration
{
    // Both paths come from preprocessor definitions, so the test binary only builds when
    // ZORV_HOST_PATH and ZORV_VST3_PATH are defined.
    juce::File hostExecutable() { return juce::File (ZORV_HOST_PATH); }
    juce::File zorvModule()     { return juce::File (ZORV_VST3_PATH); }

    namespace
    {
        // Each embedded quote becomes '\'' (close, escaped quote, reopen), so it's turns into
        // 'it'\''s', and spaces or $ in paths reach the host literally.
        juce::String shellQuoted (const juce::String& argument)
        {
            return "'" + argument.replace ("'", "'\\''") + "'";
        }

        juce::StringArray linesOf (const juce::File& file)
        {
            juce::StringArray lines;
            lines.addLines (file.loadFileAsString());
            // Passing false drops only truly empty lines and keeps lines made of whitespace; a
            // missing or empty file yields no lines.
            lines.removeEmptyStrings (false);
            return lines;
        }

        // std::system and not juce::ChildProcess: the test needs stdout and
        // stderr apart, and must tell a crash (a signal) from an exit code.
        int exitCodeOf (int status)
        {
            // std::system gives -1 when no child could be started; -1000 lies outside both the
            // 0..255 exit range and the small negated signal numbers, and crashed() still reports
            // it.
            if (status == -1)
                return -1000;

            // For example, a segmentation fault (SIGSEGV, 11) becomes -11.
            if (WIFSIGNALED (status))
                return -WTERMSIG (status);

            return WIFEXITED (status) ? WEXITSTATUS (status) : -1001;
        }
    }

    HostRun runHost (const juce::StringArray& arguments)
    {
        // TemporaryFile removes its file on destruction, so both outputs are read into the result
        // before this function returns.
        const juce::TemporaryFile out (".out"), err (".err");
        auto command = shellQuoted (hostExecutable().getFullPathName());

        for (const auto& argument : arguments)
            command << " " << shellQuoted (argument);

        // Input comes from /dev/null so the host can never wait on the test runner's stdin.
        command << " >" << shellQuoted (out.getFile().getFullPathName())
                << " 2>" << shellQuoted (err.getFile().getFullPathName()) << " </dev/null";

        HostRun run;
        // std::system blocks until the shell and host have ended, so both files are complete when
        // they are read on the next lines.
        run.exitCode = exitCodeOf (std::system (command.toRawUTF8()));
        run.out = linesOf (out.getFile());
        run.err = linesOf (err.getFile());

        // A debug build of the framework (the sanitizer build's) announces its
        // version on stderr when it starts, in the host and in the module;
        // that line says nothing about the run.
        for (int i = run.err.size(); --i >= 0;)
            if (run.err[i] == juce::SystemStats::getJUCEVersion())
                run.err.remove (i);

        return run;
    }

    HostRun runZorv (const juce::StringArray& arguments)
    {
        juce::StringArray all { "--plugin", zorvModule().getFullPathName() };
        all.addArray (arguments);
        return runHost (all);
    }

    std::vector<ListedParameter> parseParameterList (const juce::StringArray& lines)
    {
        std::vector<ListedParameter> parameters;

        for (const auto& line : lines)
        {
            // There are no quote characters, so quotes inside a parameter name are kept as text.
            const auto f = juce::StringArray::fromTokens (line, "\t", "");

            // Any other output, or a line whose name itself holds a tab, does not have exactly ten
            // fields and is skipped.
            if (f.size() != 10)
                continue;

            // The field order follows ListedParameter's members; a non-numeric field reads as 0
            // through getIntValue or getDoubleValue.
            parameters.push_back ({ f[0].getIntValue(), f[1], f[2], f[3], f[4], f[5].getIntValue(),
                                    f[6].getDoubleValue(), f[7], f[8].getDoubleValue(), f[9] });
        }

        return parameters;
    }

    std::optional<int> parseLatency (const juce::StringArray& lines)
    {
        for (const auto& line : lines)
            if (line.startsWith ("latency "))
                return line.fromFirstOccurrenceOf (" ", false, false).getIntValue();

        // An absent line gives nullopt, so a test can tell "not reported" from a latency of 0.
        return std::nullopt;
    }

    Wav readWav (const juce::File& file)
    {
        juce::WavAudioFormat format;
        // The reader takes ownership of the released stream; a missing file gives no stream and so
        // no reader.
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));

        if (reader == nullptr)
        {
            ADD_FAILURE() << "cannot read " << file.getFullPathName();
            // ADD_FAILURE does not stop the test, so callers then get a Wav with no channels and a
            // rate of 0.
            return {};
        }

        Wav wav { juce::AudioBuffer<float> ((int) reader->numChannels, (int) reader->lengthInSamples), reader->sampleRate };
        // The two trailing flags fill a mono file's samples into both requested reader channels
        // the same way; here the buffer has exactly the file's channels.
        reader->read (&wav.samples, 0, wav.samples.getNumSamples(), 0, true, true);
        return wav;
    }

    void writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate)
    {
        juce::WavAudioFormat format;
        // A FileOutputStream on an existing file writes at its end, so the old file is removed
        // first to start fresh.
        file.deleteFile();
        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate,
                                                                                 (unsigned int) samples.getNumChannels(),
                                                                                 32, {}, 0));
        // On failure this returns from writeWav while the stream is still owned by the unique_ptr,
        // so nothing leaks.
        ASSERT_NE (writer, nullptr);
        // The stream is released only after the writer exists, because the writer now deletes it.
        stream.release();
        // The writer finishes the file when its unique_ptr is destroyed at the end of this
        // function.
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()));
    }

    int oversamplerLatency (int factorExponent)
    {
        using Oversampler = juce::dsp::Oversampling<float>;
        // This uses two channels, 2^k oversampling via k stages, maximum quality, and no
        // integer-latency rounding; the fractional latency is truncated by the cast below.
        const Oversampler oversampler (2, (size_t) factorExponent, Oversampler::filterHalfBandPolyphaseIIR, true, false);
        return (int) oversampler.getLatencyInSamples();
    }

    juce::AudioBuffer<float> sine (double frequency, double sampleRate, int numSamples, int numChannels, float gain)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int i = 0; i < numSamples; ++i)
            for (int ch = 0; ch < numChannels; ++ch)
                buffer.setSample (ch, i, gain * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));

        return buffer;
    }

    // An empty buffer counts as all finite.
    bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    return false;

        return true;
    }

    float rmsDb (const juce::AudioBuffer<float>& buffer, int channel, int startSample)
    {
        // The RMS covers startSample up to the buffer's end, so startSample must lie inside the
        // buffer.
        const auto rms = buffer.getRMSLevel (channel, startSample, buffer.getNumSamples() - startSample);
        // Silence reads as -300 dB rather than minus infinity, so comparisons stay finite.
        return juce::Decibels::gainToDecibels (rms, -300.0f);
    }

    void HostTest::SetUp()
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The name is built from suite and test names made legal for the file system;
        // getNonexistentChildFile adds a number when that name already exists, so repeated runs
        // get distinct directories.
        scratch = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile (juce::File::createLegalFileName (juce::String ("zorv-") + test->test_suite_name()
                                                                                     + "-" + test->name()),
                                                "");
        // An ASSERT in SetUp stops the test before its body runs.
        ASSERT_TRUE (scratch.createDirectory());
    }

    void HostTest::TearDown()
    {
        scratch.deleteRecursively();
    }
}
