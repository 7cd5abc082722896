#pragma once

// Reading the display area's drawing back from an image: the colour of a
// pixel, the tip of the spectrum, how often the scope's crests repeat. Only
// pixels, so the same probes serve a view drawn in-process and a snapshot of
// the hosted editor.

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <complex>
#include <ostream>
#include <vector>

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
}
