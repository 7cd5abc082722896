#pragma once

#include "engine/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <vector>

namespace juce
{
    // The framework's own message pump, as its plug-in clients use it on Linux.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace displays
{
    struct Rgb
    {
        int r, g, b;
    };

    inline std::ostream& operator<< (std::ostream& os, const Rgb& c)
    {
        return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
    }

    // Royal blue 0xff4169e1 at brightness 0.5, 0.75 and 1 (its own is 225/255).
    constexpr Rgb royalBlueHalf { 37, 60, 128 };
    constexpr Rgb royalBlueThreeQuarters { 55, 89, 191 };
    constexpr Rgb royalBlueFull { 74, 119, 255 };
    constexpr Rgb black { 0, 0, 0 };
    constexpr Rgb strip { 0x38, 0x38, 0x38 };

    inline juce::Image render (juce::Component& component)
    {
        juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true,
                           juce::SoftwareImageType());
        juce::Graphics g (image);
        component.paintEntireComponent (g, false);
        return image;
    }

    inline Rgb pixel (const juce::Image& image, int x, int y)
    {
        const auto c = image.getPixelAt (x, y);
        return { c.getRed(), c.getGreen(), c.getBlue() };
    }

    inline bool isBlack (const juce::Image& image, int x, int y)
    {
        const auto c = pixel (image, x, y);
        return c.r == 0 && c.g == 0 && c.b == 0;
    }

    inline bool isLit (const juce::Image& image, int x, int y, int threshold = 24)
    {
        const auto c = pixel (image, x, y);
        return std::max ({ c.r, c.g, c.b }) >= threshold;
    }

    inline ::testing::AssertionResult colourNear (const juce::Image& image, int x, int y, Rgb expected,
                                                  int tolerance = 1)
    {
        const auto c = pixel (image, x, y);

        if (std::abs (c.r - expected.r) <= tolerance && std::abs (c.g - expected.g) <= tolerance
            && std::abs (c.b - expected.b) <= tolerance)
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << c
                                             << ", expected " << expected;
    }

    inline void fillRow (BRNAudioPluginProcessor& processor, size_t row, float value)
    {
        for (auto& s : processor.scopeBuffer[row])
            s.store (value);
    }

    inline void fillScope (BRNAudioPluginProcessor& processor, float value)
    {
        for (auto& row : processor.scopeBuffer)
            for (auto& s : row)
                s.store (value);
    }

    // The highest lit pixel of a pane, searched row by row from its top:
    // the tip of the spectrum's highest peak.
    inline juce::Point<int> topmostLit (const juce::Image& image, juce::Rectangle<int> pane)
    {
        for (int y = pane.getY(); y < pane.getBottom(); ++y)
            for (int x = pane.getX(); x < pane.getRight(); ++x)
                if (isLit (image, x, y, 64))
                    return { x - pane.getX(), y - pane.getY() };

        return { -1, -1 };
    }

    // How many times, in tenths, the crests of a scope pane repeat across
    // its width: the strongest component, 10 to 200 cycles, of the topmost
    // lit row of each column.
    inline double strongestRepetition (const juce::Image& image, juce::Rectangle<int> pane)
    {
        const auto width = pane.getWidth();
        std::vector<double> crest ((size_t) width, (double) pane.getHeight());

        for (int x = 0; x < width; ++x)
            for (int y = 0; y < pane.getHeight(); ++y)
                if (isLit (image, pane.getX() + x, pane.getY() + y, 64))
                {
                    crest[(size_t) x] = y;
                    break;
                }

        double mean = 0.0;
        for (auto v : crest)
            mean += v / width;

        auto best = 0.0, bestCycles = 0.0;

        for (int tenths = 100; tenths <= 2000; ++tenths)
        {
            const auto cycles = tenths / 10.0;
            std::complex<double> sum;

            for (int x = 0; x < width; ++x)
                sum += (crest[(size_t) x] - mean)
                       * std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * cycles * x / width);

            if (std::abs (sum) > best)
            {
                best = std::abs (sum);
                bestCycles = cycles;
            }
        }

        return bestCycles;
    }

    // Lets the framework's timers run, as the host's message loop would.
    inline void runMessageLoop (double milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

        while (juce::Time::getMillisecondCounterHiRes() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    // Writes the image as a PNG when ZORV_DISPLAY_PNG_DIR names a directory, for looking at.
    inline void saveForViewing (const juce::Image& image, const juce::String& name)
    {
        const auto dir = juce::SystemStats::getEnvironmentVariable ("ZORV_DISPLAY_PNG_DIR", {});

        if (dir.isEmpty())
            return;

        juce::File file (juce::File (dir).getChildFile (name + ".png"));
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}
