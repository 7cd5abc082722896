#include "ControlRowTestSupport.h"
#include "ui/controlrow/LatchedStagePanel.h"

using rowtest::pump;
using rowtest::pumpUntil;

namespace
{
    struct Side
    {
        const char* panel;
        const char* knob;
        const char* parameter;
    };

    const Side driveSide { "distortion_panel", "drive_slider", ParameterIds::drive };
    const Side zorvSide  { "zorv_panel", "zorv_slider", ParameterIds::zorv };
}

class DriveZorvLatch : public rowtest::RowTest
{
protected:
    juce::Slider& knob (const Side& side) { return widget<juce::Slider> (side.panel, side.knob); }
    juce::Button& latchButton() { return *rowtest::find<juce::Button> (*row, "latch_mode"); }

    // Drags a knob upwards in small steps, giving the timers a little time
    // between the steps as a hand would.
    void drag (const Side& side, int steps, float pixelsPerStep, int millisecondsPerStep)
    {
        rowtest::Mouse mouse (*row);
        mouse.down (knob (side));

        for (int i = 0; i < steps; ++i)
        {
            mouse.moveBy (0.0f, -pixelsPerStep);
            pump (millisecondsPerStep);
        }

        mouse.up();
    }

    bool knobsAndParametersAgree()
    {
        const auto drive = get (ParameterIds::drive);
        return drive == get (ParameterIds::zorv)
            && (float) knob (driveSide).getValue() == drive
            && (float) knob (zorvSide).getValue() == drive;
    }
};

class DraggedSide : public DriveZorvLatch, public ::testing::WithParamInterface<bool> {};

TEST_P (DraggedSide, LatchOnTheOtherKnobAndItsParameterFollowWithinAFewPeriods)
{
    const auto& dragged = GetParam() ? driveSide : zorvSide;
    const auto& partner = GetParam() ? zorvSide : driveSide;

    set (ParameterIds::latch, 1.0f);
    openRow();
    ASSERT_EQ (processor->latchOn.load(), 1);

    rowtest::Mouse mouse (*row);
    mouse.down (knob (dragged));
    mouse.moveBy (0.0f, -40.0f);
    const auto moved = knob (dragged).getValue();
    ASSERT_GT (moved, 0.0);
    EXPECT_FLOAT_EQ (get (dragged.parameter), (float) moved);

    // Held still: within a few 10 ms periods the partner takes the value
    // (with room for a loaded test machine, whose message loop may lag).
    EXPECT_TRUE (pumpUntil ([&] { return get (partner.parameter) == (float) moved; }, 300));
    EXPECT_EQ (knob (partner).getValue(), (double) (float) moved);
    mouse.up();

    pump (50);
    EXPECT_TRUE (knobsAndParametersAgree());
}

INSTANTIATE_TEST_SUITE_P (DriveOrZorv, DraggedSide, ::testing::Bool(),
                          [] (const auto& test) { return test.param ? "DriveDragged" : "ZorvDragged"; });

TEST_F (DriveZorvLatch, LatchOffNothingMoves)
{
    openRow();
    ASSERT_FALSE (latchButton().getToggleState());

    drag (driveSide, 5, 10.0f, 15);
    pump (60);
    EXPECT_GT (get (ParameterIds::drive), 0.0f);
    EXPECT_EQ (get (ParameterIds::zorv), 0.0f);
    EXPECT_EQ (knob (zorvSide).getValue(), 0.0);

    // The latch fields still follow the knobs while nothing is latched.
    EXPECT_EQ (processor->latchedDrive.load(), get (ParameterIds::drive));

    set (ParameterIds::zorv, 30.0f);
    pump (60);
    EXPECT_EQ (knob (zorvSide).getValue(), 30.0);
    EXPECT_NE (get (ParameterIds::drive), 30.0f);
}

TEST_F (DriveZorvLatch, LatchButtonClickSwitchesParameterAndLatchTogether)
{
    openRow();
    rowtest::Mouse mouse (*row);

    mouse.click (latchButton());
    EXPECT_TRUE (latchButton().getToggleState());
    EXPECT_EQ (processor->latchOn.load(), 1);
    EXPECT_EQ (get (ParameterIds::latch), 1.0f);

    mouse.click (latchButton());
    EXPECT_FALSE (latchButton().getToggleState());
    EXPECT_EQ (processor->latchOn.load(), 0);
    EXPECT_EQ (get (ParameterIds::latch), 0.0f);
}

TEST_F (DriveZorvLatch, FastDragSettlesWithBothKnobsOnTheLastValue)
{
    set (ParameterIds::latch, 1.0f);
    openRow();

    // Forty moves without waiting, then a few back down, then release.
    rowtest::Mouse mouse (*row);
    mouse.down (knob (driveSide));

    for (int i = 0; i < 40; ++i)
        mouse.moveBy (0.0f, -3.0f);

    pump (2);

    for (int i = 0; i < 10; ++i)
        mouse.moveBy (0.0f, 2.0f);

    const auto last = (float) knob (driveSide).getValue();
    mouse.up();

    EXPECT_TRUE (pumpUntil ([&] { return knobsAndParametersAgree(); }));
    EXPECT_EQ (get (ParameterIds::drive), last);

    // Settled means settled: nothing keeps moving afterwards.
    pump (100);
    EXPECT_EQ (get (ParameterIds::drive), last);
    EXPECT_EQ (get (ParameterIds::zorv), last);
}

TEST_F (DriveZorvLatch, StateLoadWithLatchOnSettlesOnOneValueAndStaysThere)
{
    set (ParameterIds::latch, 1.0f);
    openRow();
    pump (30);

    // A state whose two amounts disagree, loaded twice in quick succession.
    juce::MemoryBlock first, second;
    set (ParameterIds::drive, 20.0f);
    set (ParameterIds::zorv, 70.0f);
    processor->getStateInformation (first);
    set (ParameterIds::drive, 55.0f);
    set (ParameterIds::zorv, 10.0f);
    processor->getStateInformation (second);
    pump (60);

    processor->setStateInformation (first.getData(), (int) first.getSize());
    pump (3);
    processor->setStateInformation (second.getData(), (int) second.getSize());

    EXPECT_TRUE (pumpUntil ([&] { return knobsAndParametersAgree(); }));
    const auto settled = get (ParameterIds::drive);
    EXPECT_TRUE (settled == 55.0f || settled == 10.0f) << settled;

    pump (100);
    EXPECT_EQ (get (ParameterIds::drive), settled);
    EXPECT_TRUE (knobsAndParametersAgree());
    EXPECT_EQ (get (ParameterIds::latch), 1.0f);
    EXPECT_EQ (processor->latchOn.load(), 1);
}

// The host may turn the latch off (or on) while no editor is open; nothing
// then updates latchOn. The reopened row shows the parameter and latches by it.
TEST_F (DriveZorvLatch, ReopenedRowTakesTheLatchFromItsParameter)
{
    set (ParameterIds::latch, 1.0f);
    openRow();
    closeRow();
    ASSERT_EQ (processor->latchOn.load(), 1);

    set (ParameterIds::latch, 0.0f);
    openRow();
    EXPECT_FALSE (latchButton().getToggleState());
    EXPECT_EQ (processor->latchOn.load(), 0);

    drag (driveSide, 3, 10.0f, 15);
    pump (60);
    EXPECT_EQ (get (ParameterIds::zorv), 0.0f);
    closeRow();

    processor->latchOn = 0;
    set (ParameterIds::latch, 1.0f);
    openRow();
    EXPECT_TRUE (latchButton().getToggleState());
    EXPECT_EQ (processor->latchOn.load(), 1);
}

// Whichever thread sets the latch parameter and whatever its value, the
// button shows on from 0.5 upwards and latchOn agrees with the button.
class LatchValues : public DriveZorvLatch,
                    public ::testing::WithParamInterface<std::tuple<float, bool>> {};

TEST_P (LatchValues, ButtonAndLatchAgree)
{
    const auto [value, fromWorker] = GetParam();
    openRow();

    for (const auto start : { 0.0f, 1.0f })
    {
        set (ParameterIds::latch, start);
        pump (5);

        const auto setLatch = [this, value = value] { set (ParameterIds::latch, value); };

        if (fromWorker)
            rowtest::onWorker (setLatch);
        else
            setLatch();

        pump (20);
        const bool on = value >= 0.5f;
        EXPECT_EQ (latchButton().getToggleState(), on) << "from " << start;
        EXPECT_EQ (processor->latchOn.load(), on ? 1 : 0) << "from " << start;
        EXPECT_EQ (get (ParameterIds::latch), value) << "from " << start;
    }
}

INSTANTIATE_TEST_SUITE_P (ValuesAndThreads, LatchValues,
                          ::testing::Combine (::testing::Values (0.0f, 0.5f, 0.7f, 1.0f), ::testing::Bool()),
                          [] (const auto& test)
                          {
                              return "Value" + std::to_string ((int) (std::get<0> (test.param) * 10))
                                   + (std::get<1> (test.param) ? "Worker" : "MessageThread");
                          });

// The host's thread, the two latch ticks and the message loop in an order
// chosen step by step: both timers are stopped and their ticks run by hand,
// so each interleaving happens exactly as written, every run.
namespace
{
    struct Step
    {
        enum Kind { hostSets, hostLoadsState, driveTicks, zorvTicks, messagesRun } kind;
        const char* parameter = nullptr;
        float value = 0.0f;
    };

    Step hostSets (const char* parameter, float value) { return { Step::hostSets, parameter, value }; }
    const Step hostLoadsState { Step::hostLoadsState };
    const Step driveTicks { Step::driveTicks };
    const Step zorvTicks { Step::zorvTicks };
    const Step messagesRun { Step::messagesRun };

    struct Interleaving
    {
        const char* name;
        std::vector<Step> steps;
        float settlesOn;
    };

    void PrintTo (const Interleaving& interleaving, std::ostream* os) { *os << interleaving.name; }

    // The state loaded by hostLoadsState holds drive 25 and Zorv 75.
    const Interleaving interleavings[] = {
        // Both amounts set from the host's thread just before a tick, whose
        // move the knob's pending update from the host would overwrite.
        { "BothSetThenDriveTicksFirst",
          { hostSets (ParameterIds::drive, 25.0f), hostSets (ParameterIds::zorv, 75.0f), driveTicks, zorvTicks, messagesRun },
          25.0f },
        { "BothSetThenZorvTicksFirst",
          { hostSets (ParameterIds::drive, 25.0f), hostSets (ParameterIds::zorv, 75.0f), zorvTicks, driveTicks, messagesRun },
          25.0f },
        { "StateLoadedJustBeforeATick",
          { hostLoadsState, driveTicks, zorvTicks, messagesRun },
          25.0f },
        // The Zorv knob already shows 75 while its attachment still has an
        // update of 75 on its way (the host went to 60 and back): the tick
        // cannot see it coming, and the update overwrites the tick's move
        // and cancels its notice.
        { "AnUpdateTheKnobAlreadyShowsIsStillOnItsWay",
          { hostSets (ParameterIds::zorv, 75.0f), messagesRun, hostSets (ParameterIds::zorv, 60.0f),
            hostSets (ParameterIds::zorv, 75.0f), hostSets (ParameterIds::drive, 25.0f), zorvTicks, messagesRun },
          25.0f },
        // A host change equal to the value of the latch's last move, after
        // the knob was set elsewhere: a change, not the move's echo.
        { "HostBringsTheValueOfTheLatchsLastMove",
          { hostSets (ParameterIds::drive, 25.0f), hostSets (ParameterIds::zorv, 75.0f), driveTicks, messagesRun,
            hostSets (ParameterIds::zorv, 25.0f), driveTicks, zorvTicks, messagesRun,
            hostSets (ParameterIds::drive, 75.0f) },
          75.0f },
    };
}

class LatchInterleavings : public DriveZorvLatch, public ::testing::WithParamInterface<Interleaving>
{
protected:
    void SetUp() override
    {
        DriveZorvLatch::SetUp();
        set (ParameterIds::latch, 1.0f);
        set (ParameterIds::drive, 25.0f);
        set (ParameterIds::zorv, 75.0f);
        processor->getStateInformation (state);
        set (ParameterIds::drive, 0.0f);
        set (ParameterIds::zorv, 0.0f);

        openRow();
        drivePanel().stopTimer();
        zorvPanel().stopTimer();
    }

    LatchedStagePanel& drivePanel() { return *rowtest::find<LatchedStagePanel> (*row, driveSide.panel); }
    LatchedStagePanel& zorvPanel() { return *rowtest::find<LatchedStagePanel> (*row, zorvSide.panel); }

    // Everything already posted (the attachments' updates, the knobs'
    // notices) and nothing else: no latch tick runs here.
    static void runMessages() { rowtest::runPending(); }

    void run (const Step& step)
    {
        switch (step.kind)
        {
            case Step::hostSets:       rowtest::onWorker ([&] { set (step.parameter, step.value); }); break;
            case Step::hostLoadsState: rowtest::onWorker ([&] { processor->setStateInformation (state.getData(), (int) state.getSize()); }); break;
            case Step::driveTicks:     drivePanel().timerCallback(); break;
            case Step::zorvTicks:      zorvPanel().timerCallback(); break;
            case Step::messagesRun:    runMessages(); break;
        }
    }

    void tickBoth (int periods)
    {
        for (int i = 0; i < periods; ++i)
        {
            drivePanel().timerCallback();
            zorvPanel().timerCallback();
            runMessages();
        }
    }

    juce::MemoryBlock state;
};

TEST_P (LatchInterleavings, BothSidesSettleOnOneValueAndStayThere)
{
    runMessages();
    ASSERT_EQ (processor->latchOn.load(), 1);

    for (const auto& step : GetParam().steps)
        run (step);

    runMessages();
    tickBoth (3);
    EXPECT_TRUE (knobsAndParametersAgree()) << "drive " << get (ParameterIds::drive) << ", zorv " << get (ParameterIds::zorv)
                                            << ", knobs " << knob (driveSide).getValue() << " and " << knob (zorvSide).getValue();
    EXPECT_EQ (get (ParameterIds::drive), GetParam().settlesOn);

    tickBoth (10);
    EXPECT_TRUE (knobsAndParametersAgree());
    EXPECT_EQ (get (ParameterIds::drive), GetParam().settlesOn);
    EXPECT_EQ (processor->driveChanged.load() + processor->reflectionChanged.load(), 0) << "a flag left raised";
}

INSTANTIATE_TEST_SUITE_P (HostThreadAndTicks, LatchInterleavings, ::testing::ValuesIn (interleavings),
                          [] (const auto& test) { return std::string (test.param.name); });
