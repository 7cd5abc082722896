/*
 * Hands output audio from the audio thread to a display curve on the timer's thread. process
 * copies channel 0 into fifo and, once it is full, passes the frame through fftData, with
 * nextFFTBlockReady as the handshake: the audio thread writes fftData only while the flag is
 * false, and the timer reads it only while it is true. drawNextFrameOfSpectrum windows and
 * transforms the frame, then fills scopeData scaled by levelDb.
 */
#include "engine/Spectra.h"

#include <cmath>

template <typename SampleType>
void Spectra<SampleType>::process (const juce::dsp::ProcessContextReplacing<SampleType>& context)
{
    const auto& block = context.getOutputBlock();

    if (block.getNumChannels() == 0)
        return;

    const auto* samples = block.getChannelPointer (0);

    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        if (fifoIndex == fftSize)
        {
            // A frame still waiting to be drawn keeps its place: this one is dropped.
            if (! nextFFTBlockReady.load (std::memory_order_acquire))
            {
                // The upper half must be zero because the frequency-only transform uses it as work
                // space.
                std::fill (fftData.begin(), fftData.end(), SampleType (0));
                std::copy (fifo.begin(), fifo.end(), fftData.begin());
                nextFFTBlockReady.store (true, std::memory_order_release);
            }

            fifoIndex = 0;
        }

        fifo[(size_t) fifoIndex++] = samples[i];
    }
}

template <typename SampleType>
void Spectra<SampleType>::timerCallback()
{
    if (nextFFTBlockReady.load (std::memory_order_acquire))
    {
        drawNextFrameOfSpectrum();
        // The flag is cleared only after drawing, so process never overwrites fftData during a
        // transform.
        nextFFTBlockReady.store (false, std::memory_order_release);
    }
}

template <typename SampleType>
int Spectra<SampleType>::binForPoint (int i)
{
    // For example, i = 256 gives p ≈ 0.129, which is bin 132, and i = 511 gives bin 729.
    const auto p = 1.0f - std::exp (std::log (1.0f - (float) i * (1.0f / (float) scopeSize)) * 0.2f);
    return juce::jlimit (0, fftSize / 2, (int) (p * (float) fftSize * 0.5f));
}

template <typename SampleType>
void Spectra<SampleType>::drawNextFrameOfSpectrum()
{
    window.multiplyWithWindowingTable (fftData.data(), (size_t) fftSize);
    fft.performFrequencyOnlyForwardTransform (fftData.data());

    // For 2048 points this is about 66.2 dB, which takes out the gain of the transform.
    const auto offset = juce::Decibels::gainToDecibels ((SampleType) fftSize);
    const auto db = levelDb.load (std::memory_order_relaxed);
    // Levels of -100 dB or lower blank the curve; -6 dB gives about half height.
    const auto displayGain = db > -100.0f ? std::pow (10.0f, db * 0.05f) : 0.0f;

    for (int i = 0; i < scopeSize; ++i)
    {
        const auto magnitude = fftData[(size_t) binForPoint (i)];
        const auto v = juce::jlimit (SampleType (-100), SampleType (0),
                                     juce::Decibels::gainToDecibels (magnitude, SampleType (-100)) - offset);
        const auto level = (v + SampleType (100)) / SampleType (100);
        scopeData[(size_t) i] = (SampleType) displayGain * level;
    }
}

template class Spectra<float>;
