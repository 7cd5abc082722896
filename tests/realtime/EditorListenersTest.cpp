// The editor open while the host automates from its audio thread: the
// editor's own parameter listeners run on that thread and must neither lock
// nor allocate. The framework's attachments hear the same changes; what they
// take is counted separately and only reported.

#include "realtime/AllocationProbe.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <random>
#include <thread>

namespace juce
{
    // The framework's own message pump step (Linux).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    // The parameter tree calls its listeners in the reverse order of their
    // registration, all under its own lock: a listener registered after the
    // editor's hears a change first, one registered before them hears it
    // last. Between the two run exactly the listeners registered in between,
    // and only their work is counted.
    class Bracket : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        Bracket (bool opensToUse, probe::Counts& totalToUse) : opens (opensToUse), total (totalToUse) {}

        void parameterChanged (const juce::String&, float) override
        {
            if (opens)
            {
                probe::arm();
                return;
            }

            const auto counts = probe::disarm();
            total.allocations += counts.allocations;
            total.locks += counts.locks;
            ++calls;
        }

        int calls = 0;

    private:
        bool opens;
        probe::Counts& total;
    };

    juce::StringArray allParameterIds (BRNAudioPluginProcessor& processor)
    {
        juce::StringArray ids;

        for (auto* parameter : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                ids.add (withId->paramID);

        return ids;
    }

    void pumpMessages (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

        while (juce::Time::getMillisecondCounterHiRes() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    // Moves every parameter to new random values, rounds times, from a thread
    // of its own as a host's audio thread would, while this thread turns the
    // message loop (the editor's timers and the attachments' updates run).
    // With arm, each whole change is counted as well.
    probe::Counts automateFromAnotherThread (BRNAudioPluginProcessor& processor, int rounds, bool countWholeChanges)
    {
        std::atomic<bool> done { false };
        probe::Counts whole;

        std::thread audio ([&]
        {
            std::mt19937 random (99u);
            std::uniform_real_distribution<float> unit (0.0f, 1.0f);

            for (int round = 0; round < rounds; ++round)
            {
                for (auto* parameter : processor.getParameters())
                {
                    const auto value = unit (random);

                    if (countWholeChanges)
                        probe::arm();

                    parameter->setValueNotifyingHost (value);

                    if (countWholeChanges)
                    {
                        const auto counts = probe::disarm();
                        whole.allocations += counts.allocations;
                        whole.locks += counts.locks;
                    }
                }

                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }

            done = true;
        });

        while (! done.load())
            pumpMessages (5);

        audio.join();
        pumpMessages (50);
        return whole;
    }

    struct EditorCase
    {
        const char* name;
        test::Layout layout;
    };

    class EditorOpen : public ::testing::TestWithParam<EditorCase> {};
}

TEST_P (EditorOpen, ItsListenersTakeNoLockAndAllocateNothingOnTheAudioThread)
{
    auto processor = test::makeProcessor (48000.0, 256, GetParam().layout);
    auto& state = processor->valueTreeState;
    const auto ids = allParameterIds (*processor);

    probe::Counts editorListeners;
    Bracket last (false, editorListeners), first (true, editorListeners);

    for (const auto& id : ids)
        state.addParameterListener (id, &last);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    pumpMessages (50);

    for (const auto& id : ids)
        state.addParameterListener (id, &first);

    constexpr int rounds = 40;
    automateFromAnotherThread (*processor, rounds, false);

    for (const auto& id : ids)
    {
        state.removeParameterListener (id, &first);
        state.removeParameterListener (id, &last);
    }

    EXPECT_GT (last.calls, (rounds * ids.size()) / 2) << "the changes reached the listeners";
    EXPECT_EQ (editorListeners.locks, 0u);
    EXPECT_EQ (editorListeners.allocations, 0u);

    // For the record: the whole of each change, with the editor open and
    // without it. The difference is the framework's attachments handing the
    // changes over to the message thread; the rest is the tree's own lock
    // around its listeners.
    const auto withEditor = automateFromAnotherThread (*processor, rounds, true);
    editor.reset();
    pumpMessages (20);
    const auto withoutEditor = automateFromAnotherThread (*processor, rounds, true);
    const auto changes = rounds * processor->getParameters().size();

    std::cout << "[ framework ] " << changes << " changes from the audio thread, with the editor open: "
              << withEditor.locks << " locks, " << withEditor.allocations << " allocations; without it: "
              << withoutEditor.locks << " locks, " << withoutEditor.allocations << " allocations; "
              << "in the editor's own listeners: " << editorListeners.locks << " locks, "
              << editorListeners.allocations << " allocations" << std::endl;
}

INSTANTIATE_TEST_SUITE_P (StereoAndMono, EditorOpen,
                          ::testing::Values (EditorCase { "stereo", test::Layout::stereo },
                                             EditorCase { "mono", test::Layout::mono }),
                          [] (const auto& info) { return std::string (info.param.name); });

// The bracket must see what it is meant to catch: a listener registered
// between its two halves that locks and allocates.
TEST (EditorListenerBracket, SeesAListenerBetweenItsHalves)
{
    auto processor = test::makeProcessor (48000.0, 256);
    auto& state = processor->valueTreeState;

    struct Greedy : juce::AudioProcessorValueTreeState::Listener
    {
        juce::CriticalSection mutex;
        std::vector<float> kept;

        void parameterChanged (const juce::String&, float value) override
        {
            const juce::ScopedLock lock (mutex);
            kept.push_back (value);
        }
    } greedy;

    probe::Counts counted;
    Bracket last (false, counted), first (true, counted);
    state.addParameterListener (ParameterIds::drive, &last);
    state.addParameterListener (ParameterIds::drive, &greedy);
    state.addParameterListener (ParameterIds::drive, &first);

    std::thread audio ([&] { test::setParameter (*processor, ParameterIds::drive, 42.0f); });
    audio.join();

    state.removeParameterListener (ParameterIds::drive, &first);
    state.removeParameterListener (ParameterIds::drive, &greedy);
    state.removeParameterListener (ParameterIds::drive, &last);

    EXPECT_EQ (last.calls, 1);
    EXPECT_EQ (counted.locks, 1u);
    EXPECT_GE (counted.allocations, 1u);
}
