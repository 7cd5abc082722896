/*
 * Produces and stores the host's audio as Audio values, each a buffer paired with its sample rate.
 * generateSignal builds a test signal from a parsed GeneratedSignal, readWav loads a WAV file into
 * a chosen channel count, and writeWav saves a buffer as a 32-bit WAV. Problems with lengths are
 * thrown as UsageError, and file problems as Failure carrying the full path.
 */
#include "AudioFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>

namespace zorvhost
{
    namespace
    {
        int lengthInSamples (double seconds, double sampleRate)
        {
            // The length is rounded to whole samples. For example, 0.5 s at 48000 Hz gives 24000,
            // while 0.00001 s gives 0.48, which rounds to 0 and is rejected.
            const auto length = std::round (seconds * sampleRate);

            if (length < 1.0 || length > (double) std::numeric_limits<int>::max())
                throw UsageError ("the signal length gives no usable number of samples");

            return (int) length;
        }

        void fillSignal (const GeneratedSignal& signal, double sampleRate, float* samples, int numSamples)
        {
            switch (signal.kind)
            {
                // At 1000 Hz and 48000 Hz, one period spans 48 samples.
                case GeneratedSignal::Kind::sine:
                    // Phase computed per sample in double precision, so a long
                    // render has no drift that a test would have to allow for.
                    for (int i = 0; i < numSamples; ++i)
                        samples[i] = signal.gain * (float) std::sin (juce::MathConstants<double>::twoPi
                                                                     * signal.frequency * i / sampleRate);
                    break;

                case GeneratedSignal::Kind::impulse:
                    // Only sample 0 is written; the rest stay as the caller left them.
                    samples[0] = signal.gain;
                    break;

                case GeneratedSignal::Kind::silence:
                    break;
            }
        }
    }

    Audio generateSignal (const GeneratedSignal& signal, double sampleRate, int numChannels)
    {
        const auto numSamples = lengthInSamples (signal.seconds, sampleRate);
        // Every channel is the same length, and the rate given is kept with the buffer.
        Audio audio { juce::AudioBuffer<float> (numChannels, numSamples), sampleRate };
        // The clear supplies the zeros for impulse and silence, which fillSignal leaves unwritten
        // (all samples, or all but the first).
        audio.samples.clear();
        fillSignal (signal, sampleRate, audio.samples.getWritePointer (0), numSamples);

        // Channel 0 is filled once and copied to the others.
        for (int ch = 1; ch < numChannels; ++ch)
            audio.samples.copyFrom (ch, 0, audio.samples, 0, 0, numSamples);

        return audio;
    }

    Audio readWav (const juce::File& file, int numChannels)
    {
        if (! file.existsAsFile())
            throw Failure (("input file not found: " + file.getFullPathName()).toStdString());

        juce::WavAudioFormat wav;
        // The reader is given the raw stream, and with it ownership.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

        if (reader == nullptr)
            throw Failure (("not a readable WAV file: " + file.getFullPathName()).toStdString());

        // The sample count is bounded so that it fits the int the buffers use.
        if (reader->lengthInSamples < 1 || reader->lengthInSamples > std::numeric_limits<int>::max())
            throw Failure (("WAV file has no usable length: " + file.getFullPathName()).toStdString());

        const auto numSamples = (int) reader->lengthInSamples;
        const auto fileChannels = (int) reader->numChannels;
        juce::AudioBuffer<float> fromFile (fileChannels, numSamples);
        reader->read (&fromFile, 0, numSamples, 0, true, true);

        Audio audio { juce::AudioBuffer<float> (numChannels, numSamples), reader->sampleRate };

        // Output channel ch reads file channel min (ch, fileChannels - 1). A mono file feeds every
        // channel from its one channel, and a stereo file read into 1 channel keeps only its
        // first.
        for (int ch = 0; ch < numChannels; ++ch)
            audio.samples.copyFrom (ch, 0, fromFile, juce::jmin (ch, fileChannels - 1), 0, numSamples);

        return audio;
    }

    void writeWav (const juce::File& file, const Audio& audio)
    {
        // The old file is deleted first so that the new WAV data is not appended to content
        // already there.
        file.deleteFile();
        auto stream = file.createOutputStream();

        if (stream == nullptr)
            throw Failure (("cannot write output file: " + file.getFullPathName()).toStdString());

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), audio.sampleRate,
                                                                              (unsigned int) audio.samples.getNumChannels(),
                                                                              32, {}, 0));
        if (writer == nullptr)
            throw Failure (("cannot write a WAV file with these settings: " + file.getFullPathName()).toStdString());

        // If createWriterFor failed, the unique_ptr still owned the stream and deleted it when the
        // exception was thrown; from here on only the writer holds it.
        stream.release(); // the writer owns the stream now

        if (! writer->writeFromAudioSampleBuffer (audio.samples, 0, audio.samples.getNumSamples()))
            throw Failure (("writing failed: " + file.getFullPathName()).toStdString());
    }
}
