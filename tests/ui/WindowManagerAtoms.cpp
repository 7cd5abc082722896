#include <dlfcn.h>
#include <initializer_list>

// A bare virtual X server has no window manager, so the window-manager atoms
// that the framework only looks up (never creates) are missing, and it then
// sets a property named by atom 0 on every new window, which the server
// rejects fatally. Intern them once, before the framework opens its display,
// and keep the connection to the end, so that the server does not reset and
// forget them.
namespace
{
    struct WindowManagerAtoms
    {
        WindowManagerAtoms()
        {
            auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

            if (x11 == nullptr)
                return;

            using OpenDisplay = void* (*) (const char*);
            using InternAtom = unsigned long (*) (void*, const char*, int);
            auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
            auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));

            if (openDisplay == nullptr || internAtom == nullptr)
                return;

            closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));
            display = openDisplay (nullptr);

            if (display == nullptr)
                return;

            for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                      "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                      "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE_NORMAL" })
                internAtom (display, name, 0);
        }

        ~WindowManagerAtoms()
        {
            if (display != nullptr && closeDisplay != nullptr)
                closeDisplay (display);
        }

        using CloseDisplay = int (*) (void*);
        CloseDisplay closeDisplay = nullptr;
        void* display = nullptr;
    };

    const WindowManagerAtoms atoms;
}
