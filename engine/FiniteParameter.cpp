/*
 * Implements the parameter declared in the header. The plain value lives in an atomic, and the
 * host reads and writes it in normalised form through the range. Text converts both ways, shown
 * with a decimal count fixed once at construction.
 */
#include "engine/FiniteParameter.h"

#include <cmath>

namespace
{
    // As many decimals as the interval needs (none for whole steps, seven
    // for a continuous range), the count the framework's float parameter shows.
    int decimalPlacesFor (const juce::NormalisableRange<float>& range)
    {
        int places = 7;

        if (range.interval != 0.0f)
        {
            if (juce::approximatelyEqual (std::abs (range.interval - std::floor (range.interval)), 0.0f))
                return 0;

            // For an interval of 0.1 this gives 1000000, and the loop drops six zeros, leaving one
            // place. An interval of 0.01 leaves two places.
            auto digits = std::abs (juce::roundToInt (range.interval * std::pow (10, places)));

            while ((digits % 10) == 0 && places > 0)
            {
                --places;
                digits /= 10;
            }
        }

        return places;
    }
}

FiniteParameter::FiniteParameter (const juce::ParameterID& parameterId, const juce::String& parameterName,
                                  juce::NormalisableRange<float> valueRange, float defaultValue,
                                  const juce::AudioProcessorParameterWithIDAttributes& attributes)
    : juce::RangedAudioParameter (parameterId, parameterName, attributes),
      range (valueRange),
      normalisedDefault (valueRange.convertTo0to1 (defaultValue)),
      decimalPlaces (decimalPlacesFor (valueRange)),
      value (defaultValue)
{
}

float FiniteParameter::getValue() const
{
    return convertTo0to1 (value.load (std::memory_order_relaxed));
}

void FiniteParameter::setValue (float newValue)
{
    if (std::isnan (newValue))
        return;

    value.store (convertFrom0to1 (newValue), std::memory_order_relaxed);
}

juce::String FiniteParameter::getText (float normalisedValue, int maximumStringLength) const
{
    // The plain value is printed with the fixed decimal count, and a positive maximum length cuts
    // the text: 12.34 with a length of 3 becomes "12.".
    const juce::String text (convertFrom0to1 (normalisedValue), decimalPlaces);
    return maximumStringLength > 0 ? text.substring (0, maximumStringLength) : text;
}

float FiniteParameter::getValueForText (const juce::String& text) const
{
    // getFloatValue reads text with no leading number as 0, so such text maps to the normalised
    // position of 0.
    return convertTo0to1 (text.getFloatValue());
}
