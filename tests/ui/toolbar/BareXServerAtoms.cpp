// A bare virtual X server (no window manager) has never heard of the window
// manager's atoms, and the framework's X11 layer sets WM_PROTOCOLS on every
// window it opens without checking it exists, which is a fatal X error. One
// client that names these atoms, and stays connected so the server keeps
// them, lets the tests open real dialog and message-box windows.

#include <gtest/gtest.h>

#if defined (__linux__)
 #include <dlfcn.h>
 #include <cstdlib>

namespace
{
    class BareXServerAtoms : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            if (std::getenv ("DISPLAY") == nullptr)
                return;

            library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

            if (library == nullptr)
                return;

            using OpenDisplay = void* (*) (const char*);
            using InternAtom = unsigned long (*) (void*, const char*, int);
            using Flush = int (*) (void*);

            const auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
            const auto internAtom = reinterpret_cast<InternAtom> (dlsym (library, "XInternAtom"));
            const auto flush = reinterpret_cast<Flush> (dlsym (library, "XFlush"));

            if (openDisplay == nullptr || internAtom == nullptr || flush == nullptr)
                return;

            display = openDisplay (nullptr);

            if (display == nullptr)
                return;

            for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                      "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                      "_NET_WM_STATE_HIDDEN" })
                internAtom (display, name, 0);

            flush (display);
        }

        // The connection stays open to the end of the process: closing the
        // last client would reset the server and forget the atoms again.

    private:
        void* library = nullptr;
        void* display = nullptr;
    };

    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new BareXServerAtoms);
}
#endif
