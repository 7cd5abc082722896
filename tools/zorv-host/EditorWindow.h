#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <iosfwd>

namespace zorvhost
{
    // The plug-in's own editor in a window of the host on the X server, as a
    // DAW opens it: the module's view attached to a real native window.
    class EditorWindow
    {
    public:
        explicit EditorWindow (juce::AudioPluginInstance&);
        ~EditorWindow();

        // Turns the message loop until the plug-in has had time to paint.
        void settle (int milliseconds);

        // What a host does when the user drags the window's corner: it asks
        // the plug-in's view for the new size; a fixed-size plug-in refuses.
        void requestSize (int width, int height);

        // The size of the plug-in's own window inside the host's.
        juce::Rectangle<int> pluginWindowBounds() const;

        // What is on the screen in the window, written as a PNG file.
        void writeSnapshot (const juce::File&) const;

    private:
        class Window;
        std::unique_ptr<Window> window;
    };

    // Opens and closes the editor `cycles` times while another thread runs
    // audio blocks through the plug-in, as a user might while a song plays.
    // Prints one "editor WxH" line per opening and "audio blocks N" at the end.
    void cycleEditor (juce::AudioPluginInstance&, int cycles, int numChannels, int blockSize, double sampleRate,
                      std::ostream&);
}
