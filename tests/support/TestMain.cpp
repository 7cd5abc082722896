#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The analyser runs a timer, which needs the framework's message manager. The
// initialiser's end shuts the framework down in its own order: the timer
// thread, which posts to the message queue, stops before the queue goes.
int main (int argc, char** argv)
{
    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI framework;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    return result;
}
