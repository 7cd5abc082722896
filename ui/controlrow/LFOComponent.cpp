/*
 * Builds and runs one LFO strip whose sliders and buttons are bound to that LFO's parameters
 * through attachments. The on, sync, reset and waveform buttons also follow their parameters
 * through mirror. A change heard on the message thread updates the buttons at once; on any other
 * thread it only sets a bit in pendingMirrors. The one-millisecond timer turns those bits into
 * button updates by rereading the current values. The same timer lights the LED from the
 * processor's tick flag and shows either the free or the synced rate knob.
 */
#include "ui/controlrow/LFOComponent.h"

#include "BinaryData.h"

namespace
{
    // Truncation toward zero of a plain parameter value; NaN and far-off
    // values give -1, which matches no row of the mirror table.
    int truncated (float value) { return value > -2.0f && value < 3.0f ? (int) value : -1; }

    // Decodes an embedded image through the image cache, so repeated calls with the same data can
    // share one image.
    juce::Image image (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); }

    // Shows the normal image at the given opacity, the lit one when hovered, and the lit one fully
    // opaque when down or toggled on. There are no overlay colours, and a zero alpha threshold
    // makes the whole bounds take clicks.
    void setWaveImages (juce::ImageButton& button, const juce::Image& normal, const juce::Image& lit,
                        float normalOpacity, float overOpacity)
    {
        const juce::Colour none (0x00000000);
        button.setImages (false, true, true,
                          normal, normalOpacity, none,
                          lit, overOpacity, none,
                          lit, 1.0f, none,
                          0.0f);
    }
}

LFOComponent::LFOComponent (int lfoIndex, BRNAudioPluginProcessor& p, juce::AudioProcessorValueTreeState& s)
    : index (lfoIndex),
      rateId (ParameterIds::lfoRate (lfoIndex)), subId (ParameterIds::lfoSub (lfoIndex)),
      amountId (ParameterIds::lfoAmount (lfoIndex)), switchId (ParameterIds::lfoSwitch (lfoIndex)),
      syncId (ParameterIds::lfoSync (lfoIndex)), resetId (ParameterIds::lfoReset (lfoIndex)),
      typeId (ParameterIds::lfoType (lfoIndex)),
      processor (p), valueTreeState (s)
{
    // Takes the unique_ptr by value and returns it after adding, so the caller's member ends up
    // owning the component. A null tooltip or text skips that setter.
    const auto add = [this] (auto component, const char* tooltip, const char* text)
    {
        addAndMakeVisible (*component);

        if (tooltip != nullptr)
            component->setTooltip (juce::translate (tooltip));

        if (text != nullptr)
            component->setButtonText (juce::translate (text));

        return component;
    };

    // Gives a slider its drag style and hides its text box.
    const auto knob = [] (juce::Slider& slider, juce::Slider::SliderStyle style)
    {
        slider.setSliderStyle (style);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    };

    led = add (std::make_unique<juce::ToggleButton> ("lfo_led"), nullptr, "");
    // The synced and free rate knobs share bounds; the timer keeps only one of them visible and
    // enabled, as the sync parameter says.
    syncedRateSlider = std::make_unique<juce::Slider> ("lfo_sub_slider");
    addAndMakeVisible (*syncedRateSlider);
    syncedRateSlider->setTooltip (juce::translate ("LFO Speed"));
    knob (*syncedRateSlider, juce::Slider::RotaryHorizontalVerticalDrag);
    rateSlider = std::make_unique<juce::Slider> ("lfo_slider");
    addAndMakeVisible (*rateSlider);
    rateSlider->setTooltip (juce::translate ("LFO Speed"));
    knob (*rateSlider, juce::Slider::RotaryHorizontalVerticalDrag);

    const char* const waveNames[] = { "lfo_sine_button", "lfo_square_button", "lfo_saw_button" };
    const char* const waveTips[] = { "Sine\n", "Square", "Saw" };

    for (size_t t = 0; t < waveButtons.size(); ++t)
    {
        waveButtons[t] = add (std::make_unique<juce::ImageButton> (waveNames[t]), waveTips[t], "");
        // With a shared radio group, turning one waveform on turns the other two off, which sends
        // them click notices too; buttonClicked tells those apart.
        waveButtons[t]->setRadioGroupId (6);
        waveButtons[t]->addListener (this);
    }

    setWaveImages (*waveButtons[0], image (BinaryData::sine_grey_png, BinaryData::sine_grey_pngSize),
                   image (BinaryData::sine_white_png, BinaryData::sine_white_pngSize), 0.5f, 0.7f);
    setWaveImages (*waveButtons[1], image (BinaryData::square_grey_png, BinaryData::square_grey_pngSize),
                   image (BinaryData::square_white_png, BinaryData::square_white_pngSize), 0.5f, 0.7f);
    setWaveImages (*waveButtons[2], image (BinaryData::saw_grey_png, BinaryData::saw_grey_pngSize),
                   image (BinaryData::saw_white_png, BinaryData::saw_white_pngSize), 0.5f, 0.7f);

    amountSlider = std::make_unique<juce::Slider> ("lfo_amount_slider");
    addAndMakeVisible (*amountSlider);
    amountSlider->setTooltip (juce::translate ("LFO Amount\n"));
    knob (*amountSlider, juce::Slider::LinearHorizontal);

    syncButton = add (std::make_unique<juce::ImageButton> ("lfo_sync_button"), "Sync Mode", "Sync");
    syncButton->addListener (this);
    setWaveImages (*syncButton, image (BinaryData::sync_off_png, BinaryData::sync_off_pngSize),
                   image (BinaryData::sync_on_png, BinaryData::sync_on_pngSize), 1.0f, 1.0f);

    onSwitch = add (std::make_unique<juce::TextButton> ("lfo_switch_button"), "Low Frequency Oscillator", "LFO");
    onSwitch->addListener (this);
    onSwitch->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    onSwitch->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff383838));
    onSwitch->setColour (juce::TextButton::textColourOffId, juce::Colour (0xffa9a9a9));
    onSwitch->setColour (juce::TextButton::textColourOnId, juce::Colour (0xc0ffd05b));
    // Positioned once here, because resized never moves this switch.
    onSwitch->setBounds (10, 10, 32, 16);

    resetButton = add (std::make_unique<juce::ToggleButton> ("lfo_reset_button"), "LFO Phase Reset", "");
    resetButton->addListener (this);

    // Each attachment is followed by a listener on the same parameter, so host changes reach
    // parameterChanged; rate, sub and amount changes fall through its id checks.
    rateAttachment = std::make_unique<SliderAttachment> (valueTreeState, rateId, *rateSlider);
    valueTreeState.addParameterListener (rateId, this);
    subAttachment = std::make_unique<SliderAttachment> (valueTreeState, subId, *syncedRateSlider);
    valueTreeState.addParameterListener (subId, this);
    amountAttachment = std::make_unique<SliderAttachment> (valueTreeState, amountId, *amountSlider);
    valueTreeState.addParameterListener (amountId, this);
    switchAttachment = std::make_unique<ButtonAttachment> (valueTreeState, switchId, *onSwitch);
    valueTreeState.addParameterListener (switchId, this);
    syncAttachment = std::make_unique<ButtonAttachment> (valueTreeState, syncId, *syncButton);
    valueTreeState.addParameterListener (syncId, this);
    resetAttachment = std::make_unique<ButtonAttachment> (valueTreeState, resetId, *resetButton);
    valueTreeState.addParameterListener (resetId, this);
    listening = true;
    // Cached once so the timer can read the sync parameter every tick without a lookup by id.
    syncValue = valueTreeState.getRawParameterValue (syncId);

    for (auto& b : waveButtons)
        b->setClickingTogglesState (true);

    syncButton->setClickingTogglesState (true);
    onSwitch->setClickingTogglesState (true);
    resetButton->setClickingTogglesState (true);
    resetButton->getProperties().set ("tick_reset", 1);
    // A click never changes the LED; the timer alone sets its state.
    led->setClickingTogglesState (false);

    // The waveform comes from its parameter: the engine refreshes lfoType only
    // while it processes, so after a restore in a stopped host it is stale.
    mirror (typeBit, currentValue (typeId));
    valueTreeState.addParameterListener (typeId, this);

    // A 1 ms period, so pending mirrors and the LED follow within about one tick.
    startTimer (1);
}

LFOComponent::~LFOComponent()
{
    // The attachments are released first, then all seven listeners the constructor added (the type
    // listener among them), then the timer.
    rateAttachment.reset();
    subAttachment.reset();
    amountAttachment.reset();
    syncAttachment.reset();
    switchAttachment.reset();
    resetAttachment.reset();

    for (const auto* id : { &rateId, &subId, &amountId, &switchId, &syncId, &resetId, &typeId })
        valueTreeState.removeParameterListener (*id, this);

    stopTimer();
}

void LFOComponent::resized()
{
    // The LED and the reset button share one rectangle, as do the two rate knobs.
    led->setBounds (102, 110, 25, 18);
    syncedRateSlider->setBounds (42, 36, 60, 60);
    rateSlider->setBounds (42, 36, 60, 60);
    waveButtons[0]->setBounds (14, 36, 25, 27);
    waveButtons[1]->setBounds (14, 73, 25, 25);
    waveButtons[2]->setBounds (16, 108, 21, 23);
    amountSlider->setBounds (42, 107, 60, 24);
    syncButton->setBounds (102, 54, 25, 25);
    resetButton->setBounds (102, 110, 25, 18);
}

// Returns the plain value; the id must name an existing parameter, because the pointer is used
// unchecked.
float LFOComponent::currentValue (const juce::String& id) const
{
    return valueTreeState.getRawParameterValue (id)->load (std::memory_order_relaxed);
}

// Compares before setting, so a tick with no change only reads two flags.
void LFOComponent::showIfDifferent (juce::Component& component, bool shown)
{
    if (component.isEnabled() != shown)
        component.setEnabled (shown);

    if (component.isVisible() != shown)
        component.setVisible (shown);
}

void LFOComponent::timerCallback()
{
    applyPendingMirrors();

    // Any nonzero tick flag for this LFO shows the LED pressed; index must lie within the
    // processor's lfoTick array.
    const auto ledState = processor.lfoTick[(size_t) index].load (std::memory_order_relaxed) != 0
                              ? juce::Button::buttonDown : juce::Button::buttonNormal;

    if (led->getState() != ledState)
        led->setState (ledState);

    const auto synced = syncValue->load (std::memory_order_relaxed) != 0.0f; // NaN counts as synced
    showIfDifferent (*syncedRateSlider, synced);
    showIfDifferent (*rateSlider, ! synced);
}

void LFOComponent::selectWaveform (int t)
{
    // Sets the states without notification, so showing a waveform neither sends clicks nor writes
    // the parameter; t must be 0, 1 or 2.
    for (int k = 0; k < (int) waveButtons.size(); ++k)
        if (k != t)
            waveButtons[(size_t) k]->setToggleState (false, juce::dontSendNotification);

    waveButtons[(size_t) t]->setToggleState (true, juce::dontSendNotification);
}

void LFOComponent::mirror (Mirrored which, float value)
{
    // For example, a plain 1.7 gives 1, which turns a button on; -0.5 truncates to 0 and turns it
    // off; 2.0 only picks the saw, since the three toggles ignore anything above 1.
    const auto n = truncated (value);

    if (n < 0 || n > 2)
        return;

    switch (which)
    {
        case switchBit: if (n < 2) onSwitch->setToggleState (n == 1, juce::dontSendNotification); break;
        case syncBit:   if (n < 2) syncButton->setToggleState (n == 1, juce::dontSendNotification); break;
        case resetBit:  if (n < 2) resetButton->setToggleState (n == 1, juce::dontSendNotification); break;
        case typeBit:   selectWaveform (n); break;
    }
}

void LFOComponent::parameterChanged (const juce::String& parameterID, float newValue)
{
    Mirrored which;

    // Only the four mirrored parameters go on; rate, sub and amount return here.
    if (parameterID == switchId)      which = switchBit;
    else if (parameterID == syncId)   which = syncBit;
    else if (parameterID == typeId)   which = typeBit;
    else if (parameterID == resetId)  which = resetBit;
    else                              return;

    // The reset is requested on whatever thread brings the change, the audio thread included,
    // before any button is touched.
    if (which == resetBit && truncated (newValue) == 1)
        processor.resetLfo (index);

    // On the message thread (a click, a preset) the buttons follow at once.
    // Compared with the id taken when the strip was built: the framework's
    // own message-thread check takes a lock, which the audio thread must not.
    if (juce::Thread::getCurrentThreadId() == messageThread)
    {
        mirror (which, newValue);
        return;
    }

    // Any other thread, the host's audio thread among them: no lock, no
    // message, no allocation, only a bit for the timer, which ticks every
    // millisecond.
    pendingMirrors.fetch_or (which, std::memory_order_relaxed);
}

void LFOComponent::applyPendingMirrors()
{
    // Read the values now, not when the change was recorded: by the time this
    // runs, a click on the message thread may have moved the parameter again
    // (the reset toggle sets its own parameter back to 0).
    const auto pending = pendingMirrors.exchange (0, std::memory_order_relaxed);

    if ((pending & switchBit) != 0) mirror (switchBit, currentValue (switchId));
    if ((pending & syncBit) != 0)   mirror (syncBit, currentValue (syncId));
    if ((pending & typeBit) != 0)   mirror (typeBit, currentValue (typeId));
    if ((pending & resetBit) != 0)  mirror (resetBit, currentValue (resetId));
}

void LFOComponent::buttonClicked (juce::Button* button)
{
    resetButton->getProperties().set ("tick_reset", 1);

    for (int t = 0; t < (int) waveButtons.size(); ++t)
    {
        if (button == waveButtons[(size_t) t].get())
        {
            // The radio group's notices to the buttons it turns off arrive in
            // the normal state; only the clicked one is under the pointer.
            if (button->isOver())
            {
                button->setToggleState (true, juce::dontSendNotification);
                // Writes the processor first, then the parameter, whose listener call comes back
                // on this thread and mirrors the waveform into the buttons.
                setWaveformType (t);
            }

            return;
        }
    }

    // A click notice that no user gave (the attachment showing the host's 1)
    // is the mirror's to show; the reset was requested when the value came.
    if (button == resetButton.get() && (button->isOver() || button->isDown()))
    {
        // Briefly shows the toggle on, requests the reset and clears it. Writing 0 to the
        // parameter lets the host see the press end, and the listener call that follows mirrors
        // the off state.
        resetButton->setToggleState (true, juce::dontSendNotification);
        processor.resetLfo (index);
        resetButton->setToggleState (false, juce::dontSendNotification);
        valueTreeState.getParameter (resetId)->setValueNotifyingHost (0.0f);
    }
}

void LFOComponent::setWaveformType (int t)
{
    // Stored in the processor at once, then sent as the normalised value t × 0.5: sine 0, square
    // 0.5, saw 1.0. The value of t must be 0, 1 or 2.
    processor.lfoType[(size_t) index].store (t, std::memory_order_relaxed);
    valueTreeState.getParameter (typeId)->setValueNotifyingHost ((float) t * 0.5f);
}
