/*
 * Tests check the stage on switches (drive, Zorv, crush, low-pass) and the FX panel's envelope
 * follower button. For each switched stage, the processor with the row open and a reference
 * processor without one get the same parameters and the same sine blocks. A switch click must hand
 * the stage's levelRequest a 1 that the very next processBlock consumes, with no message-loop turn
 * in between. Host automation and reopening the row must hand the same target. The follower tests
 * require the button, envelopeFollowerOn and the mix knob's enabled state to agree with the
 * parameter, whichever thread sets it.
 */
#include "ControlRowTestSupport.h"

using rowtest::pump;
using rowtest::pumpUntil;

namespace
{
    // One entry per switched stage: the panel and switch widget names, the on and amount parameter
    // ids, the amount to set, and request, which returns the stage's levelRequest in a given
    // processor so one test body serves every stage.
    struct SwitchedStage
    {
        const char* label;
        const char* panel;
        const char* switchName;
        const char* onParameter;
        const char* amountParameter;
        float amount;
        std::atomic<float>& (*request) (BRNAudioPluginProcessor&);
    };

    const SwitchedStage switchedStages[] {
        { "Drive", "distortion_panel", "drive_switch", ParameterIds::driveOn, ParameterIds::drive, 60.0f,
          [] (BRNAudioPluginProcessor& p) -> std::atomic<float>& { return p.distortion.levelRequest; } },
        { "Zorv", "zorv_panel", "zorv_switch", ParameterIds::zorvOn, ParameterIds::zorv, 60.0f,
          [] (BRNAudioPluginProcessor& p) -> std::atomic<float>& { return p.waveReflector.levelRequest; } },
        { "Crush", "crush_panel", "crush_switch", ParameterIds::crushOn, ParameterIds::crush, 60.0f,
          [] (BRNAudioPluginProcessor& p) -> std::atomic<float>& { return p.crusher.levelRequest; } },
        { "LowPass", "filter_panel", "low_pass_switch", ParameterIds::lpOn, ParameterIds::lpCutoff, 300.0f,
          [] (BRNAudioPluginProcessor& p) -> std::atomic<float>& { return p.lowPass.levelRequest; } },
    };

    void PrintTo (const SwitchedStage& stage, std::ostream* out) { *out << stage.label; }

    // Shared by both processors and sineBlock, so the rendered blocks line up.
    constexpr int blockSize = 512;

    // Block b of a steady 3 kHz sine at half scale.
    juce::AudioBuffer<float> sineBlock (int b)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        const auto samples = test::sine (3000.0, 48000.0, (b + 1) * blockSize, 0.5f);

        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, samples.data() + b * blockSize, blockSize);

        return buffer;
    }

    // Compares channel 0 only, sample by sample, and returns the RMS of the difference in dB; b
    // must have at least as many samples as a.
    float differenceDb (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        std::vector<float> difference ((size_t) a.getNumSamples());

        for (int i = 0; i < a.getNumSamples(); ++i)
            difference[(size_t) i] = a.getSample (0, i) - b.getSample (0, i);

        return test::toDb (test::rms (difference.data(), a.getNumSamples()));
    }
}

class OnSwitch : public rowtest::RowTest, public ::testing::WithParamInterface<SwitchedStage> {};

TEST_P (OnSwitch, ClickHandsTheStageItsLevelAndTheStageSoundsInTheNextBlock)
{
    const auto& stage = GetParam();
    // The reference never gets a row, so any difference between the outputs comes from what the
    // row hands the processor.
    auto reference = test::makeProcessor (48000.0, blockSize);

    for (auto* p : { processor.get(), reference.get() })
    {
        test::setParameter (*p, stage.onParameter, 0.0f);
        test::setParameter (*p, stage.amountParameter, stage.amount);
    }

    openRow();
    auto& onSwitch = widget<juce::Button> (stage.panel, stage.switchName);
    ASSERT_FALSE (onSwitch.getToggleState());

    // Kept outside the loop so the block after the click continues the sine at block 4.
    int b = 0;

    // With the stage off, opening the row alone must not change the sound, down to -120 dB.
    for (; b < 4; ++b)
    {
        auto withRow = sineBlock (b), alone = sineBlock (b);
        test::processBlock (*processor, withRow);
        test::processBlock (*reference, alone);
        ASSERT_LT (differenceDb (withRow, alone), -120.0f) << "both off, block " << b;
    }

    rowtest::Mouse mouse (*row);
    mouse.click (onSwitch);
    EXPECT_TRUE (onSwitch.getToggleState());
    EXPECT_EQ (get (stage.onParameter), 1.0f);
    // The click writes the request on the message thread straight away.
    EXPECT_EQ (stage.request (*processor).load(), 1.0f);

    // No message-loop turn in between: the very next block has the stage in.
    // Its amount ramps from where it stood while the stage was out, so the
    // block differs clearly but not by the full amount.
    auto withRow = sineBlock (b), alone = sineBlock (b);
    test::processBlock (*processor, withRow);
    test::processBlock (*reference, alone);
    EXPECT_GT (differenceDb (withRow, alone), -50.0f);
    // The test takes a negative request after the block as the stage having consumed it, and
    // checks only the sign.
    EXPECT_LT (stage.request (*processor).load(), 0.0f) << "the stage took the request over";

    mouse.click (onSwitch);
    EXPECT_FALSE (onSwitch.getToggleState());
    EXPECT_EQ (get (stage.onParameter), 0.0f);
    // Switching off hands 0 at once rather than at the next block.
    EXPECT_EQ (stage.request (*processor).load(), 0.0f);
}

TEST_P (OnSwitch, HostAutomationWhileOpenHandsTheSameTarget)
{
    const auto& stage = GetParam();
    set (stage.onParameter, 0.0f);
    openRow();
    // Preset to -1, so only a fresh hand-over can make it read 1.
    stage.request (*processor) = -1.0f;

    rowtest::onWorker ([&] { set (stage.onParameter, 1.0f); });
    EXPECT_TRUE (pumpUntil ([&] { return stage.request (*processor).load() == 1.0f; }));
    EXPECT_TRUE (widget<juce::Button> (stage.panel, stage.switchName).getToggleState());

    // Set on the message thread, the 0 arrives without any pumping.
    set (stage.onParameter, 0.0f);
    EXPECT_EQ (stage.request (*processor).load(), 0.0f);
}

TEST_P (OnSwitch, OpeningWithTheStageOnHandsLevelOne)
{
    const auto& stage = GetParam();
    set (stage.onParameter, 1.0f);
    // The same -1 preset proves the 1 comes from opening the row.
    stage.request (*processor) = -1.0f;
    openRow();
    EXPECT_EQ (stage.request (*processor).load(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P (Stages, OnSwitch, ::testing::ValuesIn (switchedStages),
                          [] (const auto& test) { return std::string (test.param.label); });

//==============================================================================
class EnvelopeFollower : public rowtest::RowTest
{
protected:
    juce::Button& button() { return widget<juce::Button> ("fx_panel", "env_button"); }
    juce::Slider& knob() { return widget<juce::Slider> ("fx_panel", "mix_slider"); }

    // The mix knob is enabled exactly when the follower is off.
    void expectFollower (bool on, const std::string& when)
    {
        EXPECT_EQ (button().getToggleState(), on) << when;
        EXPECT_EQ (processor->envelopeFollowerOn.load(), on) << when;
        EXPECT_EQ (knob().isEnabled(), ! on) << when;
    }
};

TEST_F (EnvelopeFollower, ClicksToggleTheFollowerTheKnobAndTheParameter)
{
    openRow();
    expectFollower (false, "opened");

    rowtest::Mouse mouse (*row);
    mouse.click (button());
    expectFollower (true, "first click");
    EXPECT_EQ (get (ParameterIds::envelopeFollower), 1.0f);

    mouse.click (button());
    expectFollower (false, "second click");
    EXPECT_EQ (get (ParameterIds::envelopeFollower), 0.0f);
}

TEST_F (EnvelopeFollower, FollowsAutomationFromTheAudioThread)
{
    openRow();

    rowtest::onWorker ([this] { set (ParameterIds::envelopeFollower, 1.0f); });
    EXPECT_TRUE (pumpUntil ([this] { return button().getToggleState(); }));
    pump (5);
    expectFollower (true, "automated on");

    rowtest::onWorker ([this] { set (ParameterIds::envelopeFollower, 0.0f); });
    EXPECT_TRUE (pumpUntil ([this] { return ! button().getToggleState(); }));
    pump (5);
    expectFollower (false, "automated off");
}

TEST_F (EnvelopeFollower, OpenedWithTheParameterOnShowsTheFollowerOn)
{
    set (ParameterIds::envelopeFollower, 1.0f);
    openRow();
    expectFollower (true, "opened with the parameter on");
}

// The follower was left on by a host that turned the parameter off while no
// editor was open: the reopened panel goes by the parameter, so the FX Amount
// knob it enables does work.
TEST_F (EnvelopeFollower, OpenedWithTheParameterOffWhileTheFollowerWasOn)
{
    set (ParameterIds::envelopeFollower, 1.0f);
    openRow();
    closeRow();
    set (ParameterIds::envelopeFollower, 0.0f);
    // The follower is still on after the parameter went to 0 with no row open, so the reopened row
    // must take its state from the parameter.
    ASSERT_TRUE (processor->envelopeFollowerOn.load());

    openRow();
    expectFollower (false, "reopened");
}

// Values the attachment rounds (0.5, 0.7) and the plain ones, set on the
// message thread (a click-like path through the attachment) or a worker.
class EnvelopeValues : public EnvelopeFollower,
                       public ::testing::WithParamInterface<std::tuple<float, bool>> {};

TEST_P (EnvelopeValues, ButtonFollowerAndKnobAgreeWithTheParameter)
{
    const auto [value, fromWorker] = GetParam();
    openRow();

    // The sequence 0, 1, 0 approaches each value from both off and on.
    for (const auto start : { 0.0f, 1.0f, 0.0f })
    {
        set (ParameterIds::envelopeFollower, start);
        pump (5);

        const auto setValue = [this, value = value] { set (ParameterIds::envelopeFollower, value); };

        if (fromWorker)
            rowtest::onWorker (setValue);
        else
            setValue();

        pump (20);
        const auto stored = get (ParameterIds::envelopeFollower);
        // Stored values are only 0 or 1, and the follower counts as on from 0.5.
        EXPECT_TRUE (stored == 0.0f || stored == 1.0f) << stored;
        expectFollower (stored >= 0.5f, "from " + std::to_string (start) + " to " + std::to_string (value));
    }
}

INSTANTIATE_TEST_SUITE_P (ValuesAndThreads, EnvelopeValues,
                          ::testing::Combine (::testing::Values (0.0f, 0.5f, 0.7f, 1.0f), ::testing::Bool()),
                          [] (const auto& test)
                          {
                              return "Value" + std::to_string ((int) (std::get<0> (test.param) * 10))
                                   + (std::get<1> (test.param) ? "Worker" : "MessageThread");
                          });
