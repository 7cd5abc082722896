#pragma once

#include "engine/PluginProcessor.h"
#include "support/TestHelpers.h"
#include "ui/controlrow/ControlPanel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace juce
{
    // The framework's own message pump step (Linux), for running the message
    // loop in small slices without modal loops.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace rowtest
{
    // Runs the message loop (timers, posted updates, async slider notices).
    inline void pump (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

        while (juce::Time::getMillisecondCounterHiRes() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    // Delivers everything already posted (attachment updates, hand-overs,
    // async slider notices), however slowly the machine runs; a timer runs
    // here only if its own thread has posted its call by then.
    inline void runPending()
    {
        for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
    }

    inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 2000)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

        while (juce::Time::getMillisecondCounterHiRes() < end)
        {
            if (done())
                return true;

            pump (1);
        }

        return done();
    }

    // Collects the framework's assertion messages (a build with assertions
    // logs each failed jassert through the current logger), among them the
    // message-manager checks that every component change makes.
    class AssertionRecorder : public juce::Logger
    {
    public:
        AssertionRecorder()  { juce::Logger::setCurrentLogger (this); }
        ~AssertionRecorder() override { juce::Logger::setCurrentLogger (nullptr); }

        void logMessage (const juce::String& message) override
        {
            if (message.startsWith ("JUCE Assertion failure"))
            {
                const std::lock_guard<std::mutex> lock (mutex);
                failures.push_back (message.toStdString());
            }
        }

        std::vector<std::string> get()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return failures;
        }

        static constexpr bool active()
        {
           #if JUCE_DEBUG || JUCE_LOG_ASSERTIONS
            return true;
           #else
            return false;
           #endif
        }

    private:
        std::mutex mutex;
        std::vector<std::string> failures;
    };

    template <typename Type = juce::Component>
    Type* find (juce::Component& root, const juce::String& name)
    {
        for (auto* child : root.getChildren())
        {
            if (child->getName() == name)
                if (auto* typed = dynamic_cast<Type*> (child))
                    return typed;

            if (auto* deeper = find<Type> (*child, name))
                return deeper;
        }

        return nullptr;
    }

    // Mouse events through the window's own peer, as the windowing system
    // would deliver them: the framework tracks the pressed button and the
    // component under it exactly as for a user.
    class Mouse
    {
    public:
        explicit Mouse (juce::Component& windowToUse) : window (windowToUse) {}

        void down (juce::Component& target, juce::Point<float> offset = {})
        {
            position = centreOf (target) + offset;
            send (juce::ModifierKeys::leftButtonModifier);
        }

        void moveBy (float dx, float dy)
        {
            position += { dx, dy };
            send (juce::ModifierKeys::leftButtonModifier);
        }

        void up()
        {
            send (0);
        }

        void click (juce::Component& target)
        {
            down (target);
            up();
        }

    private:
        juce::Point<float> centreOf (juce::Component& target) const
        {
            return window.getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
        }

        void send (int buttons)
        {
            const juce::ModifierKeys mods (buttons);
            juce::ModifierKeys::currentModifiers = mods;
            auto* peer = window.getPeer();
            ASSERT_NE (peer, nullptr);
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
        }

        juce::Component& window;
        juce::Point<float> position;
    };

    // A prepared processor and its control row, shown in a window of its own
    // so that the framework's on-screen checks apply.
    class RowTest : public ::testing::Test
    {
    protected:
        void SetUp() override { processor = test::makeProcessor (48000.0, 512); }

        void TearDown() override
        {
            closeRow();
            pump (5);
            processor.reset();
        }

        void openRow()
        {
            row = std::make_unique<ControlPanel> (*processor, processor->valueTreeState);
            row->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            row->setVisible (true);
        }

        void closeRow() { row.reset(); }

        void set (const juce::String& id, float plainValue) { test::setParameter (*processor, id, plainValue); }
        float get (const juce::String& id) { return test::getParameter (*processor, id); }

        template <typename Type = juce::Component>
        Type& widget (const juce::String& panel, const juce::String& name)
        {
            auto* parent = find (*row, panel);
            EXPECT_NE (parent, nullptr) << panel;
            auto* found = parent != nullptr ? find<Type> (*parent, name) : nullptr;

            if (found == nullptr)
                throw std::runtime_error ((panel + "/" + name + " missing").toStdString());

            return *found;
        }

        void processBlocks (int count)
        {
            juce::AudioBuffer<float> buffer (2, 512);

            for (int b = 0; b < count; ++b)
            {
                buffer.clear();
                test::processBlock (*processor, buffer);
            }
        }

        std::unique_ptr<BRNAudioPluginProcessor> processor;
        std::unique_ptr<ControlPanel> row;
    };

    // Sets parameters from a thread of its own, as host automation does.
    class Automation
    {
    public:
        explicit Automation (std::function<void (int)> step)
            : thread ([this, step] { for (int i = 0; ! stop.load(); ++i) { step (i); ++rounds; std::this_thread::yield(); } })
        {
        }

        ~Automation() { finish(); }

        void finish()
        {
            stop = true;

            if (thread.joinable())
                thread.join();
        }

        std::atomic<int> rounds { 0 };

    private:
        std::atomic<bool> stop { false };
        std::thread thread;
    };

    // Runs one call on a thread of its own and waits for it.
    inline void onWorker (const std::function<void()>& call)
    {
        std::thread worker (call);
        worker.join();
    }
}
