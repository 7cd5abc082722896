#include "ui/controlrow/FXPanel.h"

#include "BinaryData.h"

FXPanel::FXPanel (BRNAudioPluginProcessor& p, juce::AudioProcessorValueTreeState& s)
    : StagePanel (p, s)
{
    titleLabel = makeLabel ("output_label", "FX");
    mixSlider = makeKnob ("mix_slider", "FX Amount");

    envelopeButton = std::make_unique<juce::ImageButton> ("env_button");
    addAndMakeVisible (*envelopeButton);
    envelopeButton->setTooltip (juce::translate ("Envelope Follower"));
    envelopeButton->addListener (this);

    const auto lit = juce::ImageCache::getFromMemory (BinaryData::envelope_lit_png, BinaryData::envelope_lit_pngSize);
    const auto unlit = juce::ImageCache::getFromMemory (BinaryData::envelope_unlit_png, BinaryData::envelope_unlit_pngSize);
    const juce::Colour none (0x00000000);
    envelopeButton->setImages (false, true, true,
                               unlit, 0.5f, none,
                               lit, 1.0f, none,
                               lit, 1.0f, none,
                               0.0f);

    mixAttachment = attach (ParameterIds::fxAmount, *mixSlider);
    envelopeAttachment = attach (ParameterIds::envelopeFollower, *envelopeButton);

    valueTreeState.addParameterListener (ParameterIds::envelopeFollower, this);
    envelopeButton->setClickingTogglesState (true);

    // The engine follows the parameter even while no editor is open, so the
    // follower and the knob start from the parameter (shown by the button),
    // not from what they were when the last editor closed.
    showFollower (envelopeButton->getToggleState());

    // Picks up what the listener stored; a tick with nothing stored only
    // reads one atomic.
    startTimer (5);
}

FXPanel::~FXPanel()
{
    valueTreeState.removeParameterListener (ParameterIds::envelopeFollower, this);
    stopTimer();
    mixAttachment.reset();
    envelopeAttachment.reset();
}

void FXPanel::resized()
{
    const auto c = getWidth() / 2;
    titleLabel->setBounds (c - 39, 12, 79, 24);
    mixSlider->setBounds (c - 32, 39, 65, 65);
    envelopeButton->setBounds (c - 20, 106, 41, 24);
}

void FXPanel::showFollower (bool on)
{
    processor.envelopeFollowerOn.store (on, std::memory_order_relaxed);
    mixSlider->setEnabled (! on);
}

void FXPanel::buttonClicked (juce::Button* button)
{
    if (button == envelopeButton.get())
        showFollower (envelopeButton->getToggleState());
}

void FXPanel::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID != ParameterIds::envelopeFollower)
        return;

    // Truncated toward zero; anything but 0 or 1 leaves the button alone.
    const auto v = newValue >= 0.0f && newValue < 2.0f ? (int) newValue : -1;

    // No lock, no message, no allocation: only the wanted state, on any thread.
    if (v == 0 || v == 1)
        wantedEnvelopeState.store (v, std::memory_order_relaxed);
}

void FXPanel::timerCallback()
{
    const auto wanted = wantedEnvelopeState.exchange (-1, std::memory_order_relaxed);

    if (wanted != 0 && wanted != 1)
        return;

    // This tick can come before the attachment's own update (the tree's
    // listeners hear of a change before the attachments do), and the
    // attachment then finds nothing to change and sends no click: so the
    // follower and the knob follow here as well.
    envelopeButton->setToggleState (wanted == 1, juce::dontSendNotification);
    showFollower (envelopeButton->getToggleState());
}
