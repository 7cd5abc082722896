#pragma once

#include "AudioFiles.h"
#include "Parameters.h"
#include "TransportPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace zorvhost
{
    // Runs the input through a prepared instance block by block and returns
    // what its output buses produced. Automation is applied at the start of
    // the block that begins at its sample; blocks are cut short there so that
    // every change lands exactly on time. The play head, when there is one,
    // advances by each block's length. With `inRealTime` the blocks come at
    // the pace of the audio while the message loop turns between them, as a
    // DAW plays: the plug-in's timers see the sound as it goes by.
    Audio render (juce::AudioProcessor&, const Audio& input, int numOutputChannels, int blockSize,
                  std::vector<ResolvedChange> automation, TransportPlayHead* playHead, bool inRealTime = false);

    // One block of silence, so that parameter changes reach the engine (which
    // reads them at the start of a block) when nothing else is rendered.
    void runSilentBlock (juce::AudioProcessor&, int numChannels, int blockSize);
}
