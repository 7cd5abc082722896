/*
 * Tests drive strip 3 of the control row's LFO strips with simulated mouse clicks, parameter sets
 * from the message thread or a worker, and state save and restore. They then check the strip's
 * buttons, knobs and LED against the processor's parameters and its lfoType, pendingLfoResets and
 * lfoTick fields. Each test opens the row first and pumps the message loop (pump, pumpUntil) so
 * that updates posted from other threads reach the widgets before they are read. Reset requests
 * show up as bit 1u << k in pendingLfoResets, which processing a block clears.
 */
#include "ControlRowTestSupport.h"

using rowtest::pump;
using rowtest::pumpUntil;

namespace
{
    // A strip's position in this list is its LFO index, and a wave button's position in waveNames
    // is the lfoType value it selects (sine 0, square 1, saw 2), since the tests use t for both.
    const char* const stripNames[] = { "hp_lfo", "distortion_lfo", "zorv_lfo", "crush_lfo", "filter_lfo", "fx_lfo" };
    const char* const waveNames[] = { "lfo_sine_button", "lfo_square_button", "lfo_saw_button" };
}

class LfoStrip : public rowtest::RowTest
{
protected:
    // Strip 3 is crush_lfo, so the reset bit checked below is 1u << 3 = 8, and strip 2 serves as
    // an untouched neighbour.
    static constexpr int k = 3;

    // Finds a widget by name inside strip k; sliders are asked for as part<juce::Slider>.
    template <typename Type = juce::Button>
    Type& part (const char* name) { return widget<Type> (stripNames[k], name); }

    juce::Button& wave (int t) { return part (waveNames[t]); }
    juce::Button& reset() { return part ("lfo_reset_button"); }

    // Returns the index of the one lit wave button, -1 when none is lit and -2 when several are.
    // Either failure can never equal a valid index 0 to 2, so a comparison against an index fails
    // on it.
    int selectedWaveform()
    {
        int selected = -1;

        for (int t = 0; t < 3; ++t)
        {
            if (wave (t).getToggleState())
            {
                if (selected >= 0)
                    return -2; // more than one lit
                selected = t;
            }
        }

        return selected;
    }

    juce::uint32 pendingResets() { return processor->pendingLfoResets.load(); }
};

TEST_F (LfoStrip, WaveformButtonsSetTheTypeAndTheParameter)
{
    openRow();
    EXPECT_EQ (selectedWaveform(), 0);
    rowtest::Mouse mouse (*row);

    // The last two clicks both hit sine, which is already selected after the third, so the loop
    // also covers a click that changes nothing on screen.
    for (const int t : { 1, 2, 0, 0 })
    {
        processor->lfoType[k] = 7; // shows that the click writes it, also for the selected one
        mouse.click (wave (t));
        EXPECT_EQ (processor->lfoType[k].load(), t);
        EXPECT_EQ (get (ParameterIds::lfoType (k)), (float) t);
        EXPECT_EQ (selectedWaveform(), t);
    }

    // The other strips stay as they were.
    EXPECT_EQ (processor->lfoType[2].load(), 0);
    EXPECT_EQ (get (ParameterIds::lfoType (2)), 0.0f);
}

TEST_F (LfoStrip, HostWaveformSelectsTheButtonWithoutTouchingLfoType)
{
    openRow();
    processor->lfoType[k] = 1;

    // The host path moves only the parameter and the button; lfoType keeps the 1 written just
    // before, so the strip must not write it back.
    rowtest::onWorker ([this] { set (ParameterIds::lfoType (k), 2.0f); });
    EXPECT_TRUE (pumpUntil ([this] { return selectedWaveform() == 2; }));
    EXPECT_EQ (processor->lfoType[k].load(), 1);

    set (ParameterIds::lfoType (k), 1.5f); // truncated: square
    EXPECT_EQ (selectedWaveform(), 1);
    // Setting back to 0 on the message thread shows the button follows at once, without pumping.
    set (ParameterIds::lfoType (k), 0.0f);
    EXPECT_EQ (selectedWaveform(), 0);
}

// A project restored while the host is stopped: no block has refreshed
// lfoType, so the reopened strip must show the restored parameter.
TEST_F (LfoStrip, ReopenedAfterARestoreShowsTheRestoredWaveform)
{
    set (ParameterIds::lfoType (k), 2.0f);
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    set (ParameterIds::lfoType (k), 0.0f);
    processor->lfoType[k] = 0;

    // The restored state carries lfoType parameter 2 while the lfoType field stays 0, so only
    // reading the parameter on open can light saw.
    processor->setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_EQ (processor->lfoType[k].load(), 0);
    openRow();
    EXPECT_EQ (selectedWaveform(), 2);
}

TEST_F (LfoStrip, ResetClickRequestsOneResetAndActsAsAPushButton)
{
    openRow();
    // Cleared so that only this click's bit is counted.
    processor->pendingLfoResets = 0;
    rowtest::Mouse mouse (*row);

    mouse.click (reset());
    // One click requests exactly one reset (bit 8 for strip 3), while the parameter and toggle are
    // already back at 0.
    EXPECT_EQ (pendingResets(), 1u << k);
    EXPECT_EQ (get (ParameterIds::lfoReset (k)), 0.0f);
    EXPECT_FALSE (reset().getToggleState());

    processBlocks (1);
    EXPECT_EQ (pendingResets(), 0u) << "carried out at the start of the block";
    pump (10);
    EXPECT_EQ (pendingResets(), 0u);
    EXPECT_FALSE (reset().getToggleState());
}

// The host sets the reset on its thread and, before the message thread has
// caught up, back to 0 on the message thread (a preset, say): the strip's
// late hand-over must show the value of now, not relight the toggle or
// click it once more.
TEST_F (LfoStrip, LateResetHandOverShowsTheCurrentValue)
{
    openRow();

    // Repeated five times because the late hand-over races the message loop.
    for (int round = 0; round < 5; ++round)
    {
        processor->pendingLfoResets = 0;
        // The worker's set raises the bit before returning, so it is cleared by hand before the
        // message-thread set to 0, and any bit seen after pumping comes from the late hand-over.
        rowtest::onWorker ([this] { set (ParameterIds::lfoReset (k), 1.0f); });
        EXPECT_EQ (pendingResets(), 1u << k) << "the host's reset is requested at once";

        processor->pendingLfoResets = 0;
        set (ParameterIds::lfoReset (k), 0.0f);
        pump (20);

        EXPECT_FALSE (reset().getToggleState()) << round;
        EXPECT_EQ (get (ParameterIds::lfoReset (k)), 0.0f) << round;
        EXPECT_EQ (pendingResets(), 0u) << "no second reset, round " << round;
    }
}

class ResetValues : public LfoStrip, public ::testing::WithParamInterface<std::tuple<float, bool>> {};

TEST_P (ResetValues, ToggleShowsTheParameterAndResetsOnlyOnOne)
{
    const auto [value, fromWorker] = GetParam();
    openRow();

    for (int round = 0; round < 3; ++round)
    {
        processor->pendingLfoResets = 0;
        const auto setReset = [this, value = value] { set (ParameterIds::lfoReset (k), value); };

        if (fromWorker)
            rowtest::onWorker (setReset);
        else
            setReset();

        // Whatever value was sent, the parameter stores 0 or 1. The toggle must match what was
        // stored, and a reset bit is expected only when 1 was stored from a nonzero value.
        pump (20);
        const auto stored = get (ParameterIds::lfoReset (k));
        ASSERT_TRUE (stored == 0.0f || stored == 1.0f) << stored;
        EXPECT_EQ (reset().getToggleState(), stored == 1.0f) << round;
        EXPECT_EQ (pendingResets(), stored == 1.0f && value > 0.0f ? 1u << k : 0u) << round;

        // The host lets go: the toggle goes dark.
        set (ParameterIds::lfoReset (k), 0.0f);
        pump (5);
        EXPECT_FALSE (reset().getToggleState()) << round;
    }
}

INSTANTIATE_TEST_SUITE_P (ValuesAndThreads, ResetValues,
                          ::testing::Combine (::testing::Values (0.0f, 0.5f, 0.7f, 1.0f), ::testing::Bool()),
                          [] (const auto& test)
                          {
                              // The value times ten names the case, so 0.7 on a worker becomes
                              // Value7Worker and 0.5 on the message thread Value5MessageThread.
                              return "Value" + std::to_string ((int) (std::get<0> (test.param) * 10))
                                   + (std::get<1> (test.param) ? "Worker" : "MessageThread");
                          });

TEST_F (LfoStrip, RateKnobSwapsWithTheNoteValueKnobWhenSyncTurnsOn)
{
    openRow();
    auto& free = part<juce::Slider> ("lfo_slider");
    auto& synced = part<juce::Slider> ("lfo_sub_slider");

    // Waits until the note-value knob's visibility matches, then requires the rate knob to be its
    // exact opposite, both visible and enabled.
    const auto expectShown = [&] (bool syncedShown, const char* when)
    {
        EXPECT_TRUE (pumpUntil ([&] { return synced.isVisible() == syncedShown; })) << when;
        EXPECT_EQ (synced.isEnabled(), syncedShown) << when;
        EXPECT_EQ (free.isVisible(), ! syncedShown) << when;
        EXPECT_EQ (free.isEnabled(), ! syncedShown) << when;
    };

    expectShown (false, "sync off");

    rowtest::Mouse mouse (*row);
    mouse.click (part ("lfo_sync_button"));
    EXPECT_EQ (get (ParameterIds::lfoSync (k)), 1.0f);
    expectShown (true, "sync clicked on");

    rowtest::onWorker ([this] { set (ParameterIds::lfoSync (k), 0.0f); });
    expectShown (false, "sync automated off");
    EXPECT_FALSE (part ("lfo_sync_button").getToggleState());

    // A value of 0.3 is expected to show the note-value knob, as sync on.
    set (ParameterIds::lfoSync (k), 0.3f);
    expectShown (true, "sync between 0 and 1");
}

TEST_F (LfoStrip, LedFollowsTheIndicator)
{
    openRow();
    auto& led = part ("lfo_led");
    EXPECT_EQ (led.getState(), juce::Button::buttonNormal);

    // The strip reads lfoTick on its own, so the wait allows for that polling; the LED shows it
    // through its button state.
    processor->lfoTick[k] = 1;
    EXPECT_TRUE (pumpUntil ([&] { return led.getState() == juce::Button::buttonDown; }));
    EXPECT_EQ (part ("lfo_led").getToggleState(), false) << "the LED shows, it does not switch";

    processor->lfoTick[k] = 0;
    EXPECT_TRUE (pumpUntil ([&] { return led.getState() == juce::Button::buttonNormal; }));
}

TEST_F (LfoStrip, OnSwitchFollowsClicksAndAutomation)
{
    openRow();
    auto& onSwitch = part ("lfo_switch_button");
    rowtest::Mouse mouse (*row);

    mouse.click (onSwitch);
    EXPECT_EQ (get (ParameterIds::lfoSwitch (k)), 1.0f);

    rowtest::onWorker ([this] { set (ParameterIds::lfoSwitch (k), 0.0f); });
    EXPECT_TRUE (pumpUntil ([&] { return ! onSwitch.getToggleState(); }));
    // The extra pump checks that the toggle does not flip back once the automation has arrived.
    pump (5);
    EXPECT_FALSE (onSwitch.getToggleState());
}
