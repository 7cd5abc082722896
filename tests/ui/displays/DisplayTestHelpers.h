/*
 * Helpers shared by the display tests, which read drawn pixels without opening a window. `render`
 * paints a component and its children into a cleared software ARGB image. `colourNear` checks one
 * pixel of that image against an expected colour. `fillRow` and `fillScope` write samples straight
 * into the processor's atomic scope buffer before a view draws it. `runMessageLoop` pumps the
 * framework's message queue for a set time so the views' timers fire, and `saveForViewing` writes
 * an image to disk only when asked to.
 */
#pragma once

#include "engine/PluginProcessor.h"
#include "support/DisplayPixels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace juce
{
    // The framework's own message pump, as its plug-in clients use it on Linux.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace displays
{
    // Royal blue 0xff4169e1 at brightness 0.5, 0.75 and 1 (its own is 225/255).
    constexpr Rgb royalBlueHalf { 37, 60, 128 };
    constexpr Rgb royalBlueThreeQuarters { 55, 89, 191 };
    constexpr Rgb royalBlueFull { 74, 119, 255 };
    constexpr Rgb black { 0, 0, 0 };
    // The grey of the strips beside and between the panes, which the display-area tests check with
    // zero tolerance.
    constexpr Rgb strip { 0x38, 0x38, 0x38 };

    inline juce::Image render (juce::Component& component)
    {
        // The `true` clears the image to transparent, so anything the component leaves unpainted
        // reads as empty rather than as stale memory.
        juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true,
                           juce::SoftwareImageType());
        juce::Graphics g (image);
        component.paintEntireComponent (g, false);
        return image;
    }

    inline ::testing::AssertionResult colourNear (const juce::Image& image, int x, int y, Rgb expected,
                                                  int tolerance = 1)
    {
        const auto c = pixel (image, x, y);

        // Each channel is tested on its own, so with the default tolerance of 1 an expected (37,
        // 60, 128) also accepts (38, 59, 128), which absorbs rounding in blending and brightness
        // scaling.
        if (std::abs (c.r - expected.r) <= tolerance && std::abs (c.g - expected.g) <= tolerance
            && std::abs (c.b - expected.b) <= tolerance)
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << c
                                             << ", expected " << expected;
    }

    inline void fillRow (BRNAudioPluginProcessor& processor, size_t row, float value)
    {
        // Each sample is an atomic, written one `store` at a time, as the audio side would write
        // it.
        for (auto& s : processor.scopeBuffer[row])
            s.store (value);
    }

    inline void fillScope (BRNAudioPluginProcessor& processor, float value)
    {
        for (auto& row : processor.scopeBuffer)
            for (auto& s : row)
                s.store (value);
    }

    // Lets the framework's timers run, as the host's message loop would.
    inline void runMessageLoop (double milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

        // The loop runs until the deadline even when messages keep coming; on an empty queue it
        // sleeps 1 ms rather than spinning.
        while (juce::Time::getMillisecondCounterHiRes() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    // Writes the image as a PNG when ZORV_DISPLAY_PNG_DIR names a directory, for looking at.
    inline void saveForViewing (const juce::Image& image, const juce::String& name)
    {
        const auto dir = juce::SystemStats::getEnvironmentVariable ("ZORV_DISPLAY_PNG_DIR", {});

        // An unset or empty variable writes nothing, so ordinary test runs leave no files behind.
        if (dir.isEmpty())
            return;

        juce::File file (juce::File (dir).getChildFile (name + ".png"));
        // The old file is deleted first because the framework's file output stream starts at the
        // end of an existing file and would append to it.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}
