/*
 * Puts the hosted plug-in's editor on screen, measures it, grabs its pixels into a PNG and drives
 * open-and-close cycles while audio plays. EditorWindow is a thin handle over the nested Window
 * component, which owns the editor and keeps its own bounds equal to the editor's. The native
 * handle from Window feeds the screen-grab helpers for both the size and the snapshot, so those
 * calls need the window to be on the desktop. cycleEditor runs a separate audio thread for the
 * whole loop and opens one EditorWindow per cycle, whose scope closes it again.
 */
#include "EditorWindow.h"

#include "CommandLine.h"
#include "ScreenGrab.h"

#include <atomic>
#include <ostream>

namespace zorvhost
{
    // A bare top-level window at the screen's corner that takes the size of
    // the editor it holds, so that a snapshot shows the editor and nothing else.
    class EditorWindow::Window : public juce::Component
    {
    public:
        explicit Window (juce::AudioPluginInstance& plugin)
        {
            // The window takes ownership of the editor the plug-in creates; a null editor ends the
            // run, since nothing else here can work without one.
            editor.reset (plugin.createEditorIfNeeded());

            if (editor == nullptr)
                throw Failure ("the plug-in did not create an editor");

            setOpaque (true);
            addAndMakeVisible (*editor);
            // The window starts at the editor's own size, at the origin, so nothing but the editor
            // is in its area.
            setBounds (editor->getLocalBounds());
            // The window only gets a native peer here; nativeWindow() throws until this has
            // happened.
            addToDesktop (juce::ComponentPeer::windowIsTemporary);
            setVisible (true);
            // Raises the window without taking keyboard focus.
            toFront (false);
        }

        ~Window() override
        {
            editor.reset();
        }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

        // Follows the editor whenever it resizes itself, including after requestSize(), so the
        // snapshot keeps covering exactly the editor.
        void childBoundsChanged (juce::Component* child) override
        {
            if (child == editor.get())
                setSize (editor->getWidth(), editor->getHeight());
        }

        void requestSize (int width, int height)
        {
            // Only the editor is asked; if it accepts, childBoundsChanged() resizes the window to
            // match.
            editor->setSize (width, height);
        }

        unsigned long nativeWindow() const
        {
            auto* peer = getPeer();

            if (peer == nullptr)
                throw Failure ("the editor window is not on the screen");

            // The peer's handle goes to the screen-grab functions as a plain integer.
            return (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle();
        }

    private:
        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };

    EditorWindow::EditorWindow (juce::AudioPluginInstance& plugin)
        : window (std::make_unique<Window> (plugin))
    {
    }

    EditorWindow::~EditorWindow() = default;

    void EditorWindow::settle (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    void EditorWindow::requestSize (int width, int height)
    {
        window->requestSize (width, height);
    }

    juce::Rectangle<int> EditorWindow::pluginWindowBounds() const
    {
        const auto size = innermostWindowSize (window->nativeWindow());
        return { size.width, size.height };
    }

    void EditorWindow::writeSnapshot (const juce::File& file) const
    {
        const auto pixels = grabWindow (window->nativeWindow());
        juce::Image image (juce::Image::ARGB, pixels.width, pixels.height, false);

        {
            const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

            // The grabbed pixels are row-major; in a 400-pixel-wide grab, pixel (3, 2) is at index
            // 2 * 400 + 3 = 803.
            for (int y = 0; y < pixels.height; ++y)
                for (int x = 0; x < pixels.width; ++x)
                    bitmap.setPixelColour (x, y, juce::Colour (pixels.argb[(size_t) (y * pixels.width + x)]));
        }

        // FileOutputStream appends to a file that already exists, so an old snapshot is removed
        // first and the PNG starts at byte zero.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;

        if (! out.openedOk() || ! png.writeImageToStream (image, out))
            throw Failure (("cannot write the snapshot: " + file.getFullPathName()).toStdString());
    }

    namespace
    {
        // Plays a quiet sine through the plug-in at about the pace of real time.
        class AudioThread : public juce::Thread
        {
        public:
            // The wait per block is the block's duration, truncated: 512 samples at 48000 Hz give
            // 10 ms; 32 samples give 0.67, which the jmax raises to 1 ms.
            AudioThread (juce::AudioProcessor& processorIn, int numChannels, int blockSizeIn, double sampleRate)
                : juce::Thread ("zorv-host audio"), processor (processorIn), blockSize (blockSizeIn),
                  buffer (numChannels, blockSizeIn),
                  blockMilliseconds (juce::jmax (1, (int) (1000.0 * blockSizeIn / sampleRate))),
                  phaseStep (juce::MathConstants<double>::twoPi * 440.0 / sampleRate)
            {
            }

            void run() override
            {
                juce::MidiBuffer midi;

                while (! threadShouldExit())
                {
                    for (int i = 0; i < blockSize; ++i)
                    {
                        const auto sample = (float) (0.25 * std::sin (phase));
                        phase += phaseStep;

                        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                            buffer.setSample (channel, i, sample);
                    }

                    processor.processBlock (buffer, midi);
                    midi.clear();
                    ++blocks;
                    // Waiting rather than sleeping lets stopThread() wake the thread at once
                    // instead of after the last block's pause.
                    wait (blockMilliseconds);
                }
            }

            std::atomic<int> blocks { 0 };

        private:
            juce::AudioProcessor& processor;
            int blockSize;
            juce::AudioBuffer<float> buffer;
            int blockMilliseconds;
            double phase = 0.0, phaseStep;
        };
    }

    void cycleEditor (juce::AudioPluginInstance& plugin, int cycles, int numChannels, int blockSize, double sampleRate,
                      std::ostream& out)
    {
        AudioThread audio (plugin, numChannels, blockSize, sampleRate);
        audio.startThread();

        for (int i = 0; i < cycles; ++i)
        {
            // Each pass builds the editor and destroys it at the end of the loop body, so the
            // plug-in sees one open and one close per cycle while the audio thread keeps calling
            // processBlock.
            EditorWindow editor (plugin);
            editor.settle (40);
            const auto bounds = editor.pluginWindowBounds();
            out << "editor " << bounds.getWidth() << "x" << bounds.getHeight() << std::endl;
        }

        // Lets the last close's pending messages run before the audio thread is stopped; blocks is
        // atomic because this thread reads it while the audio thread counts.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        audio.stopThread (2000);
        out << "audio blocks " << audio.blocks.load() << std::endl;
    }
}
