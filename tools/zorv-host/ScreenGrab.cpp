/*
 * Reads back what the X server holds for a window and how big its innermost child is, each call
 * through its own short-lived X connection that closes when the call returns. grabWindow copies
 * the window's image and turns each pixel into opaque 8-bit ARGB using the image's colour masks,
 * whatever the visual's bit layout. innermostWindowSize descends through first children until it
 * reaches a window that has none. defineWindowManagerAtoms works instead through one connection
 * kept open for the life of the process. Failures reach the caller as Failure exceptions.
 */
#include "ScreenGrab.h"

#include "CommandLine.h"
#include "WindowManagerAtomNames.h"

// Xlib's macros (None, Status, Bool) clash with the framework's names, so
// this file speaks to the X server on its own.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace zorvhost
{
    namespace
    {
        using DisplayPtr = std::unique_ptr<Display, decltype (&XCloseDisplay)>;

        DisplayPtr openDisplay()
        {
            DisplayPtr display (XOpenDisplay (nullptr), &XCloseDisplay);

            if (display == nullptr)
                throw Failure ("cannot open the X display (is DISPLAY set? try xvfb-run)");

            return display;
        }

        // Position of the lowest set bit, e.g. 8 for 0xff00; a zero mask gives 0 rather than
        // looping forever.
        int lowestBit (unsigned long mask)
        {
            int shift = 0;

            while (mask != 0 && (mask & 1) == 0)
            {
                mask >>= 1;
                ++shift;
            }

            return shift;
        }

        std::uint32_t channel (unsigned long pixel, unsigned long mask)
        {
            if (mask == 0)
                return 0;

            const auto shift = lowestBit (mask);
            const auto maximum = mask >> shift;
            // Scales the masked field to 0–255. Example: a 16-bit red mask 0xf800 has shift 11 and
            // maximum 31, so a field of 16 becomes 16 * 255 / 31 = 131, and 31 becomes 255.
            return (std::uint32_t) (((pixel & mask) >> shift) * 255 / maximum);
        }
    }

    void defineWindowManagerAtoms()
    {
        // Static, so it is opened on the first call only; later calls reuse it, and if that first
        // open failed, every later call returns at once.
        static DisplayPtr keeper (XOpenDisplay (nullptr), &XCloseDisplay);

        if (keeper == nullptr)
            return;

        // With False as the last argument, the server creates each atom that does not exist yet.
        for (const auto* name : windowManagerAtomNames)
            XInternAtom (keeper.get(), name, False);

        // Waits for the server to handle the requests, so the atoms exist before the framework
        // looks them up on its own connection.
        XSync (keeper.get(), False);
    }

    ScreenPixels grabWindow (unsigned long window)
    {
        auto display = openDisplay();
        XSync (display.get(), False);

        XWindowAttributes attributes {};

        if (XGetWindowAttributes (display.get(), window, &attributes) == 0)
            throw Failure ("the editor's window has gone");

        // A ZPixmap of all planes, so XGetPixel returns raw visual pixel values that the masks
        // below decode.
        auto* image = XGetImage (display.get(), window, 0, 0, (unsigned int) attributes.width,
                                 (unsigned int) attributes.height, AllPlanes, ZPixmap);

        if (image == nullptr)
            throw Failure ("cannot read the editor's window from the X server");

        ScreenPixels pixels;
        pixels.width = attributes.width;
        pixels.height = attributes.height;
        pixels.argb.reserve ((size_t) (pixels.width * pixels.height));

        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
            {
                const auto pixel = XGetPixel (image, x, y);
                // The X image carries no alpha, so every pixel is stored fully opaque.
                pixels.argb.push_back (0xff000000u
                                       | (channel (pixel, image->red_mask) << 16)
                                       | (channel (pixel, image->green_mask) << 8)
                                       | channel (pixel, image->blue_mask));
            }

        // The image is freed only on this path; the vector already holds a copy of every pixel.
        XDestroyImage (image);
        return pixels;
    }

    WindowSize innermostWindowSize (unsigned long window)
    {
        auto display = openDisplay();
        XSync (display.get(), False);

        // Each pass replaces window with its first child and stops at a window with no children.
        for (;;)
        {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;

            if (XQueryTree (display.get(), window, &root, &parent, &children, &count) == 0)
                throw Failure ("the editor's window has gone");

            // Takes the first entry of the list, which Xlib orders from the bottom of the stacking
            // order upwards.
            const auto next = count > 0 ? children[0] : 0;

            // Freed on every pass before the next query; the list can be null when there are no
            // children.
            if (children != nullptr)
                XFree (children);

            if (next == 0)
                break;

            window = next;
        }

        XWindowAttributes attributes {};

        if (XGetWindowAttributes (display.get(), window, &attributes) == 0)
            throw Failure ("the plug-in's window has gone");

        return { attributes.width, attributes.height };
    }
}
