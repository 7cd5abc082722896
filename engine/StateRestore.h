#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Makes a tree read from a project or a preset ready to replace the parameter
// state, before it does so.
//
// Completed: the framework binds each parameter to the last child that names
// it, and its flush writes a value into that child whenever the parameter
// changes. Into a child that holds no value yet it writes without guarding
// against its own callback, which reads the value back and, should a host
// have changed the parameter in between, sets the parameter back to what was
// written and reports that to the host as the plug-in's own edit. So every
// parameter gets its child and every child its value before the tree is
// handed over (afterwards the host may already be moving the parameters): the
// value the parameter will hold, the stored one limited to the range and
// snapped to the step, or the default where none was stored.
//
// Measured: what is read must be saved as a text that reads again. The tree
// keeps what it read (children and attributes that carry nothing here, which
// a newer version may have written), the completion adds to it and the writer
// spells some characters as references, so the saved text can be longer than
// the one read. A tree whose saved form, with every parameter's value at its
// widest, lies beyond StateXml's bounds is refused.
class StateRestore
{
public:
    // The longest text the writer makes of a float's value (written as a
    // double): "-0.00001234567890123456", the sign, "0." and 20 decimals.
    static constexpr int widestValueText = 23;

    // The completed tree, or an invalid tree when `read` is invalid or the
    // plug-in could not read back what it would save of it.
    static juce::ValueTree prepare (juce::ValueTree read, const juce::AudioProcessorValueTreeState& state);
};
