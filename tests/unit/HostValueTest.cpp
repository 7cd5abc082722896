// A value the host hands a parameter, and what goes back to the host: a value
// that is not a number changes nothing, an infinite one lands on the end of
// the range, and neither ever comes back to the host, not even with the
// parameter tree's flush, which sets the parameter again with what it holds.

#include "support/TestHelpers.h"
#include "support/VstClient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    // The plain value the tree holds for a parameter, read as the tree reads
    // it back: the parameter's default while it holds none of its own.
    float treeValue (BRNAudioPluginProcessor& processor, const juce::RangedAudioParameter& parameter)
    {
        const auto child = processor.valueTreeState.state.getChildWithProperty ("id", parameter.paramID);
        return (float) child.getProperty ("value", parameter.convertFrom0to1 (parameter.getDefaultValue()));
    }
}

TEST (ParameterFromTheHost, ValueThatIsNotANumberChangesNothingAndNothingButNumbersGoesBackToTheHost)
{
    // The flush is the one the tree's timer runs on the message thread, called
    // here at once through copyState instead of waiting for the timer. A
    // parameter nobody has moved yet has no value in the tree, which its
    // first flush writes and reads back; one moved and flushed before has one.
    enum class Lands { whereItWas, atTheTop, atTheBottom };
    const struct { const char* name; float normalised; Lands lands; } values[] {
        { "nan", std::numeric_limits<float>::quiet_NaN(), Lands::whereItWas },
        { "+inf", std::numeric_limits<float>::infinity(), Lands::atTheTop },
        { "-inf", -std::numeric_limits<float>::infinity(), Lands::atTheBottom },
    };

    for (const auto movedBefore : { false, true })
        for (const auto& v : values)
        {
            BRNAudioPluginProcessor processor;
            test::VstClient client (processor);

            for (const auto& row : parameterTable())
            {
                SCOPED_TRACE (testing::Message() << row.id << " = " << v.name
                                                 << (movedBefore ? ", moved and flushed before" : ", never moved before"));
                auto& parameter = *processor.valueTreeState.getParameter (row.id);
                const auto& raw = *processor.valueTreeState.getRawParameterValue (row.id);

                if (movedBefore)
                {
                    client.handOver (parameter, 0.4f);
                    processor.valueTreeState.copyState();
                }

                const auto plain = v.lands == Lands::atTheTop      ? row.maximum
                                 : v.lands == Lands::atTheBottom   ? row.minimum
                                                                   : raw.load();
                const auto normalised = v.lands == Lands::whereItWas ? parameter.getValue() : parameter.convertTo0to1 (plain);
                client.sentToHost.clear();

                client.handOver (parameter, v.normalised);
                processor.valueTreeState.copyState();

                EXPECT_EQ (parameter.getValue(), normalised);
                EXPECT_EQ (raw.load(), plain);
                EXPECT_EQ (treeValue (processor, parameter), plain);
                EXPECT_EQ (client.sentToHost, std::vector<float>()) << "the host has its value already";
            }
        }
}
