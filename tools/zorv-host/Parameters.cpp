/*
 * Turns a parameter reference typed on the command line into one of the plug-in's parameters,
 * turns its value into a normalised number, and applies it. A reference may carry an explicit
 * "index:", "id:", "vst3:" or "name:" prefix; without one, digits mean an index, then a string ID
 * is tried through its VST3 hash, then a unique display name. resolve() does all lookups and
 * conversions up front, so a bad reference fails before any audio runs, and apply() later only
 * sets the stored value. printParameterList writes one tab-separated line per parameter.
 */
#include "Parameters.h"

#include <iomanip>

namespace zorvhost
{
    namespace
    {
        juce::String hostIdOf (const juce::AudioProcessorParameter& parameter)
        {
            // Hosted parameters report their own ID; any other parameter falls back to its index
            // as text.
            if (auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter))
                return hosted->getParameterID();

            return juce::String (parameter.getParameterIndex());
        }

        juce::String nameOf (const juce::AudioProcessorParameter& parameter)
        {
            return parameter.getName (1024);
        }

        juce::AudioProcessorParameter& byIndex (juce::AudioProcessor& processor, const juce::String& text)
        {
            const auto& parameters = processor.getParameters();

            // Digits only, not empty, and at most nine digits, so getIntValue cannot overflow an
            // int; with 10 parameters, "12" fails and names the count of 10.
            if (! text.containsOnly ("0123456789") || text.isEmpty() || text.length() > 9
                || text.getIntValue() >= parameters.size())
                throw Failure (("no parameter with index " + text + " (the plug-in has "
                                + juce::String (parameters.size()) + ")").toStdString());

            return *parameters[text.getIntValue()];
        }

        juce::AudioProcessorParameter* byHostId (juce::AudioProcessor& processor, const juce::String& hostId)
        {
            for (auto* parameter : processor.getParameters())
                if (hostIdOf (*parameter) == hostId)
                    return parameter;

            return nullptr;
        }

        // Names need not be unique (a plug-in may call two parameters the same),
        // so a name only counts when exactly one parameter carries it.
        juce::AudioProcessorParameter* byName (juce::AudioProcessor& processor, const juce::String& name)
        {
            // Returns null when no parameter has the name, and throws at the second match instead
            // of picking one.
            juce::AudioProcessorParameter* match = nullptr;

            for (auto* parameter : processor.getParameters())
            {
                if (nameOf (*parameter) != name)
                    continue;

                if (match != nullptr)
                    throw Failure (("parameter name \"" + name + "\" is not unique; use its index or ID").toStdString());

                match = parameter;
            }

            return match;
        }

        juce::AudioProcessorParameter& required (juce::AudioProcessorParameter* parameter, const juce::String& reference)
        {
            if (parameter == nullptr)
                throw Failure (("no parameter \"" + reference + "\"").toStdString());

            return *parameter;
        }
    }

    // Clearing bit 31 keeps the ID below 2^31: a hash that reads 0x80000005 as unsigned becomes 5,
    // printed as "5" to compare with hostIdOf().
    juce::String vst3IdForStringId (const juce::String& stringId)
    {
        // The framework's VST3 client hashes the string ID and clears the top bit.
        return juce::String ((juce::uint32) stringId.hashCode() & 0x7fffffffu);
    }

    juce::AudioProcessorParameter& findParameter (juce::AudioProcessor& processor, const juce::String& reference)
    {
        if (reference.startsWith ("index:"))
            return byIndex (processor, reference.fromFirstOccurrenceOf (":", false, false));

        if (reference.startsWith ("id:"))
            return required (byHostId (processor, vst3IdForStringId (reference.fromFirstOccurrenceOf (":", false, false))), reference);

        if (reference.startsWith ("vst3:"))
            return required (byHostId (processor, reference.fromFirstOccurrenceOf (":", false, false)), reference);

        if (reference.startsWith ("name:"))
            return required (byName (processor, reference.fromFirstOccurrenceOf (":", false, false)), reference);

        // A bare digit string is always taken as an index; a numeric VST3 ID needs the "vst3:"
        // prefix.
        if (reference.containsOnly ("0123456789"))
            return byIndex (processor, reference);

        // An unknown string ID is not an error yet; the reference falls through to the name
        // lookup.
        if (auto* parameter = byHostId (processor, vst3IdForStringId (reference)))
            return *parameter;

        return required (byName (processor, reference), reference);
    }

    float normalisedValueOf (juce::AudioProcessorParameter& parameter, const ParameterChange& change)
    {
        // A normalised value that is not a number reads as 0; either way the result is clamped, so
        // "1.5" becomes 1.0 and "-2" becomes 0.0.
        const auto value = change.normalised ? change.value.getFloatValue()
                                             : parameter.getValueForText (change.value);
        return juce::jlimit (0.0f, 1.0f, value);
    }

    ResolvedChange resolve (juce::AudioProcessor& processor, const ParameterChange& change)
    {
        auto& parameter = findParameter (processor, change.parameter);
        // The sample position is carried over unchanged for automation; settings use the default
        // 0.
        return { &parameter, normalisedValueOf (parameter, change), change.sample };
    }

    void apply (const ResolvedChange& change)
    {
        // As a host's automation does: the value goes to the edit controller and
        // is queued for the processor's next block.
        change.parameter->setValue (change.normalised);
    }

    void printParameterList (juce::AudioProcessor& processor, std::ostream& out)
    {
        const auto& parameters = processor.getParameters();
        // Nine significant digits are enough for a float to read back as the same value.
        out << std::setprecision (9);

        for (int i = 0; i < parameters.size(); ++i)
        {
            const auto& p = *parameters[i];
            const auto defaultValue = p.getDefaultValue();
            const auto value = p.getValue();

            // Columns: index, ID, name, text at 0 and at 1, step count, default value and its
            // text, current value and its text.
            out << i << '\t' << hostIdOf (p) << '\t' << nameOf (p)
                << '\t' << p.getText (0.0f, 1024) << '\t' << p.getText (1.0f, 1024) << '\t' << p.getNumSteps()
                << '\t' << defaultValue << '\t' << p.getText (defaultValue, 1024)
                << '\t' << value << '\t' << p.getText (value, 1024) << '\n';
        }

        // Lines end in '\n' rather than endl, so the stream is flushed once at the end.
        out.flush();
    }
}
