#include "ControlRowTestSupport.h"

using rowtest::pump;

namespace
{
    const float values[] = { 0.0f, 0.5f, 0.7f, 1.0f };

    // Every parameter whose listener or attachment in the row can be reached
    // from the host's thread, with the values that round differently.
    juce::StringArray automatedIds()
    {
        juce::StringArray ids { ParameterIds::latch, ParameterIds::envelopeFollower, ParameterIds::driveOn,
                                ParameterIds::zorvOn, ParameterIds::crushOn, ParameterIds::lpOn,
                                ParameterIds::drive, ParameterIds::zorv };

        for (int k = 0; k < ParameterIds::numLfos; ++k)
            ids.addArray ({ ParameterIds::lfoSwitch (k), ParameterIds::lfoSync (k), ParameterIds::lfoType (k),
                            ParameterIds::lfoReset (k) });

        return ids;
    }
}

class RowThreads : public rowtest::RowTest
{
protected:
    // Host automation plus audio blocks, on one thread as a host's audio
    // thread would run them.
    std::unique_ptr<rowtest::Automation> startAutomation()
    {
        ids = automatedIds();

        return std::make_unique<rowtest::Automation> ([this] (int i)
        {
            const auto& id = ids[i % ids.size()];
            auto* parameter = processor->valueTreeState.getParameter (id);
            const auto value = values[(i / ids.size()) % 4] * (parameter->getNormalisableRange().end > 1.0f ? 50.0f : 1.0f);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));

            if (i % 16 == 0)
            {
                juce::AudioBuffer<float> buffer (2, 64);
                buffer.clear();
                test::processBlock (*processor, buffer);
            }
        });
    }

    void expectNoOffThreadComponentUse (rowtest::AssertionRecorder& recorder)
    {
        const auto failures = recorder.get();
        EXPECT_TRUE (failures.empty()) << failures.size() << " framework assertions, first: " << (failures.empty() ? std::string() : failures.front());
    }

    juce::StringArray ids;
};

// The check itself: a component touched from another thread while on screen
// is reported (in a build whose framework asserts).
TEST_F (RowThreads, DetectsAComponentTouchedOffTheMessageThread)
{
    if (! rowtest::AssertionRecorder::active())
        GTEST_SKIP() << "this build's framework makes no assertions";

    openRow();
    rowtest::AssertionRecorder recorder;
    auto& led = widget<juce::Button> ("fx_lfo", "lfo_sine_button");
    rowtest::onWorker ([&] { led.setToggleState (! led.getToggleState(), juce::dontSendNotification); });
    EXPECT_FALSE (recorder.get().empty());
}

TEST_F (RowThreads, AutomationWhileTheRowIsOpen)
{
    openRow();
    rowtest::AssertionRecorder recorder;
    auto automation = startAutomation();

    // Meanwhile the user clicks the buttons whose attachments click back
    // into the row's own handlers.
    rowtest::Mouse mouse (*row);
    juce::Component* const clicked[] = { rowtest::find (*row, "latch_mode"), &widget ("fx_panel", "env_button"),
                                         &widget ("zorv_lfo", "lfo_reset_button"), &widget ("fx_lfo", "lfo_square_button"),
                                         &widget ("crush_panel", "crush_switch") };
    // A fixed amount of work on both sides rather than a fixed time: a loaded
    // machine gives the host's thread fewer rounds per second, not fewer in all.
    for (int i = 0; i < 400 || automation->rounds.load() < 1000; ++i)
    {
        mouse.click (*clicked[i % 5]);
        pump (3);
    }

    automation->finish();
    EXPECT_GE (automation->rounds.load(), 1000);

    // Last word from the host's thread; the row must end up showing it.
    rowtest::onWorker ([this]
    {
        for (const auto& id : ids)
            test::setParameter (*processor, id, id.endsWith ("_reset") || id.endsWith ("_type") ? 0.0f : 1.0f);
    });
    pump (50);
    rowtest::runPending();

    // The strips show the sync switch from their timer, whose thread a
    // loaded machine may not have let run yet: one tick each, by hand.
    for (const auto* strip : { "hp_lfo", "distortion_lfo", "zorv_lfo", "crush_lfo", "filter_lfo", "fx_lfo" })
        rowtest::find<LFOComponent> (*row, strip)->timerCallback();

    expectNoOffThreadComponentUse (recorder);

    EXPECT_TRUE (rowtest::find<juce::Button> (*row, "latch_mode")->getToggleState());
    EXPECT_EQ (processor->latchOn.load(), 1);
    EXPECT_TRUE (widget<juce::Button> ("fx_panel", "env_button").getToggleState());
    EXPECT_TRUE (processor->envelopeFollowerOn.load());
    EXPECT_FALSE (widget<juce::Slider> ("fx_panel", "mix_slider").isEnabled());

    for (const auto& [panel, name] : { std::pair { "distortion_panel", "drive_switch" }, { "zorv_panel", "zorv_switch" },
                                        { "crush_panel", "crush_switch" }, { "filter_panel", "low_pass_switch" } })
        EXPECT_TRUE (widget<juce::Button> (panel, name).getToggleState()) << name;

    for (const auto* strip : { "hp_lfo", "distortion_lfo", "zorv_lfo", "crush_lfo", "filter_lfo", "fx_lfo" })
    {
        EXPECT_TRUE (widget<juce::Button> (strip, "lfo_switch_button").getToggleState()) << strip;
        EXPECT_TRUE (widget<juce::Button> (strip, "lfo_sync_button").getToggleState()) << strip;
        EXPECT_TRUE (widget<juce::Button> (strip, "lfo_sine_button").getToggleState()) << strip;
        EXPECT_FALSE (widget<juce::Button> (strip, "lfo_reset_button").getToggleState()) << strip;
        EXPECT_TRUE (widget<juce::Slider> (strip, "lfo_sub_slider").isVisible()) << strip;
    }
}

// The editor opens and closes while the host keeps automating: hand-overs
// on their way when a row goes must be dropped, and no listener may outlive
// its component.
TEST_F (RowThreads, AutomationWhileTheRowComesAndGoes)
{
    rowtest::AssertionRecorder recorder;
    auto automation = startAutomation();
    juce::Random random (7);

    for (int round = 0; round < 40; ++round)
    {
        openRow();
        pump (random.nextInt (12));
        closeRow();

        // Sometimes nothing at all runs between closing and the next open.
        if (random.nextBool())
            pump (1);
    }

    automation->finish();
    pump (20);
    expectNoOffThreadComponentUse (recorder);
}

// State loads from the host's thread and fast automation of both amounts
// with the latch on: no crash, and once it stops the two sides agree.
TEST_F (RowThreads, StateLoadsAndAmountAutomationWithTheLatchOn)
{
    set (ParameterIds::latch, 1.0f);
    openRow();
    rowtest::AssertionRecorder recorder;

    juce::MemoryBlock state;
    set (ParameterIds::drive, 25.0f);
    set (ParameterIds::zorv, 75.0f);
    processor->getStateInformation (state);
    pump (50);

    rowtest::Automation loads ([&] (int i)
    {
        if (i % 8 == 0)
            processor->setStateInformation (state.getData(), (int) state.getSize());
        else
            test::setParameter (*processor, i % 2 == 0 ? ParameterIds::drive : ParameterIds::zorv, (float) (i % 100));
    });

    pump (500);
    loads.finish();

    rowtest::onWorker ([&] { processor->setStateInformation (state.getData(), (int) state.getSize()); });

    // The last load settles both knobs on one value, however long a loaded
    // machine keeps the message loop waiting.
    EXPECT_TRUE (rowtest::pumpUntil ([&]
    {
        return get (ParameterIds::drive) == get (ParameterIds::zorv)
            && (float) widget<juce::Slider> ("zorv_panel", "zorv_slider").getValue() == get (ParameterIds::drive)
            && (float) widget<juce::Slider> ("distortion_panel", "drive_slider").getValue() == get (ParameterIds::drive);
    }));
    pump (50);
    expectNoOffThreadComponentUse (recorder);

    const auto drive = get (ParameterIds::drive);
    EXPECT_EQ (drive, get (ParameterIds::zorv));
    EXPECT_EQ ((float) widget<juce::Slider> ("distortion_panel", "drive_slider").getValue(), drive);
    EXPECT_EQ ((float) widget<juce::Slider> ("zorv_panel", "zorv_slider").getValue(), drive);
    EXPECT_EQ (processor->latchOn.load(), 1);
}
