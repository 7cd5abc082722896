// The editor tests put windows on a bare X server (Xvfb without a window
// manager), which lacks the WM_* and _NET_WM_* atoms a desktop defines; the
// framework would then set window properties with atom 0, which the server
// rejects. They are defined here, before main() and so before the framework
// connects, and the connection stays open so that the server cannot reset
// them away. libX11 is opened at run time, as the framework itself does.

#include <dlfcn.h>

#include <initializer_list>

namespace
{
    struct WindowManagerAtoms
    {
        WindowManagerAtoms()
        {
            library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

            if (library == nullptr)
                return;

            using OpenDisplay = void* (*) (const char*);
            using InternAtom = unsigned long (*) (void*, const char*, int);
            using Sync = int (*) (void*, int);

            const auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
            const auto internAtom = reinterpret_cast<InternAtom> (dlsym (library, "XInternAtom"));
            const auto sync = reinterpret_cast<Sync> (dlsym (library, "XSync"));

            if (openDisplay == nullptr || internAtom == nullptr || sync == nullptr)
                return;

            display = openDisplay (nullptr);

            if (display == nullptr)
                return;

            for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                                      "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                                      "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_STATE_SKIP_TASKBAR",
                                      "_NET_WM_STATE_ABOVE", "_NET_WM_WINDOW_TYPE_TOOLTIP", "_NET_WM_WINDOW_TYPE_COMBO",
                                      "_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", "_MOTIF_WM_HINTS" })
                internAtom (display, name, 0);

            sync (display, 0);
        }

        // Left open on purpose until the process ends (see above).
        void* library = nullptr;
        void* display = nullptr;
    };

    const WindowManagerAtoms atoms;
}
