#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <optional>
#include <string_view>

// Reads the XML text of a saved state, as the host's project and the preset
// files hold it: a root element ("kalu") with one level of children ("PARAM"),
// their attributes ("id" and "value"), and around them white space, comments,
// processing instructions, text and CDATA sections, which carry nothing.
//
// Both the project and a preset come from outside, so the text is read here,
// in one pass, without recursion and in time proportional to its length,
// rather than by the framework's parser, which recurses once per level, loops
// for ever on some texts (a processing instruction followed by text inside an
// element) and costs more than linear time on others (many references in one
// attribute). Only what can be read with certainty is taken, and everything
// else refuses the whole text:
// - bytes that are not well-formed UTF-8;
// - a document type, an entity other than the five predefined ones, a
//   character reference to a character that UTF-8 cannot carry;
// - markup inside a tag, an unquoted attribute value, a name that does not
//   start as an XML name must or holds other than ASCII name characters;
// - an attribute given twice in one element (the tree would play one value
//   and save the other);
// - an end tag that does not close the element it ends, an element nested
//   deeper than the root's children, a root that never ends;
// - more than maximumBytes of text or more than maximumNames elements and
//   attributes in all.
// What follows the end of the root is not read.
class StateXml
{
public:
    // The plug-in writes about 3 KB (65 children of the root, 130 attributes).
    // The bounds lie far above that and keep the worst text, with the state
    // tree built from it, to a few milliseconds: every element and attribute
    // name becomes a pooled identifier, which costs more the more there are.
    static constexpr size_t maximumBytes = 256 * 1024;
    static constexpr int maximumNames = 2048;

    // The tree that the UTF-8 text holds, up to `size` bytes or its first zero
    // byte, with its root's tag as written as its type; an invalid tree when
    // the text is refused. Every child's "value" is already a number (a
    // float, held as a double), or is missing when the text did not spell one
    // (see readNumber).
    static juce::ValueTree read (const char* text, size_t size);

    // A complete decimal number, white space around it allowed: an optional
    // sign, digits with at most one decimal point, an optional exponent. Read
    // as the float nearest to it, whatever the number of digits
    // ("0.60000002384185791016" is 0.6f, "29.999999999999999999" is 30), in
    // time linear in the length and without regard to the locale. A number
    // whose nearest float is infinite, or zero while the number is not, is
    // none: "1e39", "1e-50" and "1e4294967297" are not numbers, nor are
    // "nan", "inf" and "0x10"; "3.4028235e38" (the largest float) and
    // "7.006492321624086e-46" (the smallest one above zero) are.
    static std::optional<float> readNumber (std::string_view text);
};
