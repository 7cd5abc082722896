// Audio through the loaded module in each channel layout the plug-in offers,
// at several rates and block sizes.

#include "HostRunner.h"

using namespace integration;

namespace
{
    // One render configuration; outputs is the channel count the written file must have, so
    // mono-to-stereo expects 2 even though only one input channel is fed.
    struct LayoutCase
    {
        const char* layout;
        int outputs;
        double sampleRate;
        int blockSize;
    };

    // Gives gtest a readable description of the case to print when a parameterised test fails,
    // instead of a raw byte dump.
    std::ostream& operator<< (std::ostream& out, const LayoutCase& c)
    {
        return out << c.layout << " at " << c.sampleRate << " Hz, blocks of " << c.blockSize;
    }

    class Processing : public HostTest, public ::testing::WithParamInterface<LayoutCase> {};
}

TEST_P (Processing, SineComesOutFiniteAndAudibleOnEveryFedChannel)
{
    const auto& c = GetParam();
    const auto out = path ("out.wav");

    // The generated sine is 440 Hz, 0.5 s long and 0.5 in amplitude, which is where the -9 dB RMS
    // below comes from (0.5 / sqrt 2 is about 0.354).
    const auto run = runZorv ({ "--layout", c.layout, "--rate", juce::String (c.sampleRate), "--block", juce::String (c.blockSize),
                                "--generate", "sine:440:0.5:0.5", "--output", out });
    ASSERT_EQ (run.exitCode, 0) << run.err.joinIntoString ("\n");

    const auto wav = readWav (juce::File (out));
    ASSERT_EQ (wav.samples.getNumChannels(), c.outputs);
    EXPECT_EQ (wav.sampleRate, c.sampleRate);
    // The file must hold exactly the generated half second, for example 22050 samples at 44.1 kHz
    // or 48000 at 96 kHz, whatever the block size.
    EXPECT_EQ (wav.samples.getNumSamples(), juce::roundToInt (0.5 * c.sampleRate));
    EXPECT_TRUE (allFinite (wav.samples));

    // A -9 dB RMS sine at the default settings, once the chain has faded in.
    const auto settled = juce::roundToInt (0.25 * c.sampleRate);
    // The -30 dB floor leaves about 21 dB of margin under the -9 dB sine, so only a silent or
    // badly broken channel fails.
    EXPECT_GT (rmsDb (wav.samples, 0, settled), -30.0f);

    // Only stereo checks channel 1 for level here; mono has no second channel, and mono-to-stereo
    // gets the stricter check below.
    if (juce::String (c.layout) == "stereo")
    {
        EXPECT_GT (rmsDb (wav.samples, 1, settled), -30.0f);
    }

    // One input feeding two outputs: both speakers play the processed mono signal.
    if (juce::String (c.layout) == "mono-to-stereo")
    {
        // Exact equality, not a tolerance: both outputs must carry the same samples, and ASSERT
        // stops at the first mismatch so one failure does not flood the log.
        for (int i = 0; i < wav.samples.getNumSamples(); ++i)
            ASSERT_EQ (wav.samples.getSample (1, i), wav.samples.getSample (0, i)) << "sample " << i;
    }
}

// The cases mix three rates with block sizes from 64 to 4096, including 1000.
INSTANTIATE_TEST_SUITE_P (Layouts, Processing,
                          ::testing::Values (LayoutCase { "stereo",         2, 48000.0, 512 },
                                             LayoutCase { "mono",           1, 48000.0, 512 },
                                             LayoutCase { "mono-to-stereo", 2, 48000.0, 512 },
                                             LayoutCase { "stereo",         2, 44100.0, 64 },
                                             LayoutCase { "mono",           1, 96000.0, 1000 },
                                             LayoutCase { "mono-to-stereo", 2, 44100.0, 4096 }));

class Rendering : public HostTest {};

TEST_F (Rendering, InputFileIsProcessedAtItsOwnRate)
{
    const auto in = path ("in.wav"), out = path ("out.wav");
    // Half a second of 220 Hz in two channels, written at 44.1 kHz.
    writeWav (juce::File (in), sine (220.0, 44100.0, 22050, 2, 0.5f), 44100.0);

    // No --rate is given, so the 44.1 kHz output shows the host took its rate from the input file.
    const auto run = runZorv ({ "--input", in, "--output", out });
    ASSERT_EQ (run.exitCode, 0) << run.err.joinIntoString ("\n");

    const auto wav = readWav (juce::File (out));
    EXPECT_EQ (wav.sampleRate, 44100.0);
    EXPECT_EQ (wav.samples.getNumSamples(), 22050);
    EXPECT_TRUE (allFinite (wav.samples));
    // 11025 is a quarter second at 44.1 kHz, past the fade-in.
    EXPECT_GT (rmsDb (wav.samples, 0, 11025), -30.0f);
}

TEST_F (Rendering, SameSettingsRenderTheSameSamples)
{
    const juce::StringArray settings { "--generate", "sine:100:0.4:0.8", "--set", "drive_parameter=60",
                                       "--set", "zorv_parameter=30", "--set", "bit_depth_parameter=20",
                                       "--set", "oversampling_parameter=2", "--tempo", "133" };
    // Each run gets its own copy of the shared settings, so the two renders differ only in their
    // output file.
    auto first = settings, second = settings;
    first.addArray ({ "--output", path ("a.wav") });
    second.addArray ({ "--output", path ("b.wav") });

    ASSERT_EQ (runZorv (first).exitCode, 0);
    ASSERT_EQ (runZorv (second).exitCode, 0);

    const auto a = readWav (file ("a.wav")), b = readWav (file ("b.wav"));
    ASSERT_EQ (a.samples.getNumSamples(), b.samples.getNumSamples());

    // Exact sample equality over both channels means nothing random or carried between processes
    // changes the sound.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.samples.getNumSamples(); ++i)
            ASSERT_EQ (a.samples.getSample (ch, i), b.samples.getSample (ch, i)) << "channel " << ch << " sample " << i;
}
