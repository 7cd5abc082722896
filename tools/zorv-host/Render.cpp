/*
 * Feeds an input buffer through an already prepared plug-in instance in blocks and collects the
 * channels it writes into an output buffer of the same length and sample rate. AutomationQueue
 * sorts the resolved parameter changes by sample and hands out the distance to the next one, so
 * render can end a block exactly where a change falls and apply it before the next block.
 * loadBlock refills the working block from the input on every pass. The play head is attached for
 * the whole render and detached at the end. runSilentBlock pushes one block of zeros through the
 * instance.
 */
#include "Render.h"

#include <algorithm>

namespace zorvhost
{
    namespace
    {
        // The events of one render in the order they are due.
        class AutomationQueue
        {
        public:
            explicit AutomationQueue (std::vector<ResolvedChange> changesIn) : changes (std::move (changesIn))
            {
                // Stable, so two changes of one parameter at one sample keep the
                // order in which they were typed and the last one wins.
                std::stable_sort (changes.begin(), changes.end(),
                                  [] (const auto& a, const auto& b) { return a.sample < b.sample; });
            }

            // Applies every change due at or before position, including any with a negative sample
            // on the first call; next only moves forward, so positions must not decrease between
            // calls.
            void applyDue (juce::int64 position)
            {
                for (; next < changes.size() && changes[next].sample <= position; ++next)
                    apply (changes[next]);
            }

            // Samples from position up to the next event, or up to limit.
            juce::int64 samplesUntilNext (juce::int64 position, juce::int64 limit) const
            {
                // Called right after applyDue, so the next change lies strictly after position and
                // the result is positive. Example: position 512, limit 488, next change at 700
                // gives 188.
                return next < changes.size() ? juce::jmin (limit, changes[next].sample - position) : limit;
            }

        private:
            std::vector<ResolvedChange> changes;
            // Index of the first change not yet applied.
            size_t next = 0;
        };

        void loadBlock (juce::AudioBuffer<float>& block, const juce::AudioBuffer<float>& input, int start, int numSamples)
        {
            // The block can have more channels than the input, and the extra ones still hold the
            // last block's output, so everything is zeroed before the input is copied in.
            block.clear();

            for (int ch = 0; ch < input.getNumChannels(); ++ch)
                block.copyFrom (ch, 0, input, ch, start, numSamples);
        }
    }

    Audio render (juce::AudioProcessor& processor, const Audio& input, int numOutputChannels, int blockSize,
                  std::vector<ResolvedChange> automation, TransportPlayHead* playHead, bool inRealTime)
    {
        const auto total = input.samples.getNumSamples();
        // Wide enough both to read every input channel and to let the plug-in write every output
        // channel; mono in and stereo out gives 2.
        const auto bufferChannels = juce::jmax (input.samples.getNumChannels(), numOutputChannels);

        Audio output { juce::AudioBuffer<float> (numOutputChannels, total), input.sampleRate };
        // Allocated at full size once; later setSize calls only shrink it within this storage.
        juce::AudioBuffer<float> block (bufferChannels, blockSize);
        juce::MidiBuffer midi;
        AutomationQueue queue (std::move (automation));

        processor.setPlayHead (playHead);
        const auto startMs = juce::Time::currentTimeMillis();

        for (int position = 0; position < total;)
        {
            queue.applyDue (position);

            // Example with blockSize 512, total 1000 and a change at sample 700: the blocks are
            // 512, 188 (ending at the change) and 300.
            const auto length = (int) queue.samplesUntilNext (position, juce::jmin (blockSize, total - position));
            // Arguments: do not keep content, do not clear, avoid reallocating; length never
            // exceeds blockSize, so no allocation happens here.
            block.setSize (bufferChannels, length, false, false, true);
            loadBlock (block, input.samples, position, length);

            processor.processBlock (block, midi);
            // The plug-in may have added output events; they are dropped so the next block starts
            // with an empty MIDI buffer.
            midi.clear();

            for (int ch = 0; ch < numOutputChannels; ++ch)
                output.samples.copyFrom (ch, position, block, ch, 0, length);

            if (playHead != nullptr)
                playHead->advance (length);

            position += length;

            // Against the clock from the start, so that rounding does not add up.
            if (inRealTime)
            {
                // Example: 48000 Hz and position 24000 put the block's deadline 500 ms after the
                // start.
                const auto due = startMs + (juce::int64) (1000.0 * position / input.sampleRate);
                // When rendering runs behind the clock, the wait is clamped to zero instead of
                // going negative.
                juce::MessageManager::getInstance()->runDispatchLoopUntil (
                    (int) juce::jmax ((juce::int64) 0, due - juce::Time::currentTimeMillis()));
            }
        }

        // Leaves the instance with no pointer to a play head the caller may destroy after this
        // returns.
        processor.setPlayHead (nullptr);
        return output;
    }

    void runSilentBlock (juce::AudioProcessor& processor, int numChannels, int blockSize)
    {
        juce::AudioBuffer<float> block (numChannels, blockSize);
        // The contents of a newly allocated AudioBuffer are not guaranteed to be zero, so the
        // block is cleared to make it silent.
        block.clear();
        juce::MidiBuffer midi;
        processor.processBlock (block, midi);
    }
}
