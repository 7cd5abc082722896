#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The analyser runs a timer, which needs the framework's message manager.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    ::testing::InitGoogleTest (&argc, argv);
    const auto result = RUN_ALL_TESTS();
    juce::MessageManager::deleteInstance();
    return result;
}
