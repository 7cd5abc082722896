#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// A host parameter that only ever holds a number of its range.
//
// A host may hand a parameter a normalised value that is not a number. Kept,
// it would not stay inside: the parameter tree's flush would write it into
// the state the host saves with the project, every reader of the parameter
// would get it, and a flush into an entry that held no value yet would even
// send it back to the host as the plug-in's own edit (the tree's entries now
// hold their values from the start, but nothing here should rest on that).
// So a NaN changes nothing here: the parameter keeps its value and the tree
// never learns of it. An infinite value lands on the end of the range it
// points to, where the framework's clamp of the normalised value puts it.
//
// The tree's own float parameter cannot be made to refuse it (its class is
// final), so this one stands in for it and does everything else as it does
// with the same range and default, and the host's parameter list and the
// saved state read exactly as before: the default normalised without
// snapping, the steps counted from the interval, the text with as many
// decimals as the interval has.
class FiniteParameter final : public juce::RangedAudioParameter
{
public:
    FiniteParameter (const juce::ParameterID& parameterId, const juce::String& parameterName,
                     juce::NormalisableRange<float> valueRange, float defaultValue,
                     const juce::AudioProcessorParameterWithIDAttributes& attributes);

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override { return normalisedDefault; }
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;

private:
    const juce::NormalisableRange<float> range;
    const float normalisedDefault;
    const int decimalPlaces;
    std::atomic<float> value; // plain, inside the range

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FiniteParameter)
};
