// The editor tests put windows on a bare X server (Xvfb without a window
// manager), which lacks the WM_* and _NET_WM_* atoms a desktop defines; the
// framework would then set window properties with atom 0, which the server
// rejects. They are defined here, before main() and so before the framework
// connects, and the connection stays open so that the server cannot reset
// them away. Between two test processes it can, and a process that connects
// while it does is refused: the tests run on a server started with -noreset.
// libX11 is opened at run time, as the framework itself does.

#include "tools/zorv-host/WindowManagerAtomNames.h"

#include <dlfcn.h>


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

            for (const auto* name : zorvhost::windowManagerAtomNames)
                internAtom (display, name, 0);

            sync (display, 0);
        }

        // Left open on purpose until the process ends (see above).
        void* library = nullptr;
        void* display = nullptr;
    };

    const WindowManagerAtoms atoms;
}
