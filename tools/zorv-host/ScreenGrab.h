#pragma once

#include "CommandLine.h"

#include <cstdint>
#include <vector>

namespace zorvhost
{
    // What the X server shows of a window (children included), read back
    // with a connection of its own, so that it sees what a user would.
    struct ScreenPixels
    {
        int width = 0, height = 0;
        std::vector<std::uint32_t> argb;   // row by row, opaque
    };

    // A bare X server (Xvfb, no window manager) lacks the WM_* and _NET_WM_*
    // atoms a desktop defines, and the framework then sets window properties
    // with atom 0, which the server rejects. Defines them, and keeps a
    // connection open so that the server does not reset them away while this
    // process runs. Does nothing without a display.
    void defineWindowManagerAtoms();

    ScreenPixels grabWindow (unsigned long window);

    // The size of the deepest first-child window below this one: where a
    // plug-in puts its own window inside the one the host gave it.
    WindowSize innermostWindowSize (unsigned long window);
}
