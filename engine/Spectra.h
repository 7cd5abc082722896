#pragma once

#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>

// Spectrum analyser of the output. The audio thread only collects channel 0
// into a fifo and hands over one frame at a time; the window, the transform
// and the 512-point log-frequency curve are computed on the message thread
// every 33 ms, with or without an editor.
template <typename SampleType>
class Spectra : private juce::Timer
{
public:
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int scopeSize = 512;

    Spectra() { startTimer (33); }
    ~Spectra() override { stopTimer(); }

    void process (const juce::dsp::ProcessContextReplacing<SampleType>& context);
    void drawNextFrameOfSpectrum();
    void timerCallback() override;

    // Spectrum bin shown at curve point i: low frequencies get more points.
    static int binForPoint (int i);

    std::atomic<float> levelDb { 0.0f };
    juce::dsp::FFT fft { fftOrder };
    juce::dsp::WindowingFunction<SampleType> window { (size_t) fftSize, juce::dsp::WindowingFunction<SampleType>::hann };
    std::array<SampleType, fftSize> fifo {};
    std::array<SampleType, 2 * fftSize> fftData {};
    int fifoIndex = 0;
    std::atomic<bool> nextFFTBlockReady { false };
    std::array<SampleType, scopeSize> scopeData {};
};
