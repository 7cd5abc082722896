/*
 * Builds the drive stage as one side of the drive/Zorv latch. Its role pairs the drive parameter,
 * its latched value and its change flag with the Zorv ones.
 */
#include "ui/controlrow/DistortionPanel.h"

DistortionPanel::DistortionPanel (BRNAudioPluginProcessor& p, juce::AudioProcessorValueTreeState& s)
    : LatchedStagePanel (p, s, [&stage = p.distortion] (float level) { stage.requestLevel (level); },
                         { ParameterIds::drive, p.latchedDrive, p.driveChanged, p.latchedReflection, p.reflectionChanged, true, ParameterIds::zorv })
{
    crossfadeSlider = makeSmallSlider ("crossfade_slider", "Soft/Hard Clip Crossfade");
    driveSlider = makeKnob ("drive_slider", "Drive Amount");
    makeSwitch ("drive_switch", "Drive On", "DRIVE");

    attachSwitch (ParameterIds::driveOn);
    driveAttachment = attach (ParameterIds::drive, *driveSlider);
    crossfadeAttachment = attach (ParameterIds::crossfade, *crossfadeSlider);

    // Called after the drive attachment exists, so the value it stores as the latched drive is the
    // parameter's, not the knob's default.
    startLatch (*driveSlider);
}

DistortionPanel::~DistortionPanel()
{
    // Stops the latch's timer and listener before the knob they read is destroyed along with this
    // class's members.
    stopLatch();
    switchAttachment.reset();
    driveAttachment.reset();
    crossfadeAttachment.reset();
}

void DistortionPanel::resized()
{
    const auto c = getWidth() / 2;
    crossfadeSlider->setBounds (c - 30, 104, 60, 24);
    driveSlider->setBounds (c - 32, 39, 65, 65);
    onSwitch->setBounds (c - 40, 9, 80, 30);
}
