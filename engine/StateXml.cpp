#include "engine/StateXml.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
    bool isSpace (char c)            { return c == ' ' || (c >= 9 && c <= 13); }
    bool isDigit (char c)            { return c >= '0' && c <= '9'; }
    bool isLetter (char c)           { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    bool isNameStart (char c)        { return isLetter (c) || c == '_' || c == ':'; }
    bool isNameChar (char c)         { return isNameStart (c) || isDigit (c) || c == '-' || c == '.'; }

    int hexValue (char c)
    {
        if (isDigit (c))            return c - '0';
        if (c >= 'a' && c <= 'f')   return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')   return c - 'A' + 10;
        return -1;
    }

    // Overlong forms, surrogates and stray continuation bytes refuse the text:
    // only well-formed UTF-8 means the same to every reader.
    bool isWellFormedUtf8 (const unsigned char* p, const unsigned char* end)
    {
        while (p < end)
        {
            const auto lead = *p++;

            if (lead < 0x80)
                continue;

            int following = 0;
            juce::uint32 smallest = 0;

            if (lead >= 0xc2 && lead <= 0xdf)       { following = 1; smallest = 0x80; }
            else if (lead >= 0xe0 && lead <= 0xef)  { following = 2; smallest = 0x800; }
            else if (lead >= 0xf0 && lead <= 0xf4)  { following = 3; smallest = 0x10000; }
            else                                    return false;

            if (end - p < following)
                return false;

            auto code = (juce::uint32) (lead & (0x3f >> following));

            for (int i = 0; i < following; ++i, ++p)
            {
                if ((*p & 0xc0) != 0x80)
                    return false;

                code = (code << 6) | (juce::uint32) (*p & 0x3f);
            }

            if (code < smallest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
                return false;
        }

        return true;
    }

    void appendUtf8 (std::string& out, juce::uint32 code)
    {
        if (code < 0x80)
        {
            out += (char) code;
        }
        else if (code < 0x800)
        {
            out += (char) (0xc0 | (code >> 6));
            out += (char) (0x80 | (code & 0x3f));
        }
        else if (code < 0x10000)
        {
            out += (char) (0xe0 | (code >> 12));
            out += (char) (0x80 | ((code >> 6) & 0x3f));
            out += (char) (0x80 | (code & 0x3f));
        }
        else
        {
            out += (char) (0xf0 | (code >> 18));
            out += (char) (0x80 | ((code >> 12) & 0x3f));
            out += (char) (0x80 | ((code >> 6) & 0x3f));
            out += (char) (0x80 | (code & 0x3f));
        }
    }

    // One pass over the text, the position only ever moving forward; every
    // read checks the end, so a text cut anywhere is simply refused.
    class Reader
    {
    public:
        Reader (const char* text, const char* textEnd) : p (text), end (textEnd) {}

        juce::ValueTree readDocument()
        {
            if (! skipMarkupOutsideElements() || ! startsWith ("<") || ! isNameStart (at (1)))
                return {};

            bool hasContent = false;
            auto root = readStartTag (hasContent);

            if (! root.isValid() || (hasContent && ! readRootContent (root)))
                return {};

            return root;
        }

    private:
        const char* p;
        const char* const end;
        int names = 0;
        std::string value;

        char at (size_t offset) const   { return offset < (size_t) (end - p) ? p[offset] : 0; }

        bool startsWith (std::string_view s) const
        {
            return (size_t) (end - p) >= s.size() && std::memcmp (p, s.data(), s.size()) == 0;
        }

        bool skipPast (std::string_view terminator)
        {
            const auto rest = std::string_view (p, (size_t) (end - p));
            const auto found = rest.find (terminator);

            if (found == std::string_view::npos)
                return false;

            p += found + terminator.size();
            return true;
        }

        void skipSpaces()
        {
            while (p < end && isSpace (*p))
                ++p;
        }

        std::string_view readNameText()
        {
            if (p >= end || ! isNameStart (*p))
                return {};

            const auto* start = p;

            while (p < end && isNameChar (*p))
                ++p;

            return { start, (size_t) (p - start) };
        }

        // Every element and attribute name becomes a pooled identifier.
        std::optional<juce::Identifier> readName()
        {
            const auto name = readNameText();

            if (name.empty() || ++names > StateXml::maximumNames)
                return {};

            return juce::Identifier (juce::String (juce::CharPointer_UTF8 (name.data()),
                                                   juce::CharPointer_UTF8 (name.data() + name.size())));
        }

        // Comments and processing instructions (the declaration among them),
        // which carry nothing wherever they stand.
        bool skipCommentOrInstruction (bool& skipped)
        {
            skipped = true;

            if (startsWith ("<!--"))
            {
                p += 4;
                return skipPast ("-->");
            }

            if (startsWith ("<?"))
            {
                p += 2;
                return skipPast ("?>");
            }

            skipped = false;
            return true;
        }

        // Before the root: white space, comments and processing instructions.
        bool skipMarkupOutsideElements()
        {
            for (;;)
            {
                skipSpaces();
                bool skipped = false;

                if (! skipCommentOrInstruction (skipped))
                    return false;

                if (! skipped)
                    return true;
            }
        }

        // "&amp;" and its kind, or a character reference; appended as UTF-8.
        bool readReference (std::string& out)
        {
            const auto predefined = [this, &out] (std::string_view name, char character)
            {
                if (! startsWith (name))
                    return false;

                p += name.size();
                out += character;
                return true;
            };

            switch (at (1))
            {
                case 'a':   return predefined ("&amp;", '&') || predefined ("&apos;", '\'');
                case 'l':   return predefined ("&lt;", '<');
                case 'g':   return predefined ("&gt;", '>');
                case 'q':   return predefined ("&quot;", '"');
                default:    break;
            }

            if (at (1) != '#')
                return false;

            const auto hex = at (2) == 'x' || at (2) == 'X';
            p += hex ? 3 : 2;
            juce::uint32 code = 0;
            int digits = 0;

            for (; p < end && *p != ';'; ++p, ++digits)
            {
                const auto digit = hex ? hexValue (*p) : (isDigit (*p) ? *p - '0' : -1);

                if (digit < 0)
                    return false;

                code = code * (hex ? 16u : 10u) + (juce::uint32) digit;

                if (code > 0x10ffff)
                    return false;
            }

            if (p >= end || digits == 0 || code == 0 || (code >= 0xd800 && code <= 0xdfff))
                return false;

            ++p;
            appendUtf8 (out, code);
            return true;
        }

        // Text between tags carries nothing, but its references must be
        // readable.
        bool skipText()
        {
            while (p < end && *p != '<')
            {
                if (*p != '&')
                    ++p;
                else if (std::string discarded; ! readReference (discarded))
                    return false;
            }

            return true;
        }

        // '<' and a name, the attributes, then "/>" or '>'. Returns the element
        // as a tree with its attributes as properties.
        juce::ValueTree readStartTag (bool& hasContent)
        {
            ++p;
            const auto type = readName();

            if (! type)
                return {};

            juce::ValueTree element (*type);

            for (;;)
            {
                skipSpaces();

                if (startsWith ("/>"))
                {
                    p += 2;
                    hasContent = false;
                    return element;
                }

                if (startsWith (">"))
                {
                    ++p;
                    hasContent = true;
                    return element;
                }

                const auto name = readName();

                if (! name)
                    return {};

                skipSpaces();

                if (at (0) != '=')
                    return {};

                ++p;
                skipSpaces();
                const auto quote = at (0);

                if (quote != '"' && quote != '\'')
                    return {};

                ++p;
                value.clear();

                for (;;)
                {
                    const auto* run = p;

                    while (p < end && *p != quote && *p != '&')
                        ++p;

                    value.append (run, (size_t) (p - run));

                    if (p >= end)
                        return {};

                    if (*p == quote)
                        break;

                    if (! readReference (value))
                        return {};
                }

                ++p;

                // A name given twice sets a property that is already there.
                const auto before = element.getNumProperties();
                element.setProperty (*name, juce::String::fromUTF8 (value.data(), (int) value.size()), nullptr);

                if (element.getNumProperties() == before)
                    return {};
            }
        }

        // "</", the name of the element it closes, optional white space, '>'.
        bool readEndTag (const juce::Identifier& type)
        {
            p += 2;

            if (readNameText() != std::string_view (type.getCharPointer().getAddress()))
                return false;

            skipSpaces();

            if (at (0) != '>')
                return false;

            ++p;
            return true;
        }

        // Up to the end tag of the element: text, comments, processing
        // instructions and CDATA sections, and where the root's content is
        // read, its children.
        template <typename OnChild>
        bool readContent (const juce::Identifier& type, OnChild&& onChild)
        {
            for (;;)
            {
                if (! skipText() || p >= end)
                    return false;

                bool skipped = false;

                if (! skipCommentOrInstruction (skipped))
                    return false;

                if (skipped)
                    continue;

                if (startsWith ("<![CDATA["))
                {
                    p += 9;

                    if (! skipPast ("]]>"))
                        return false;
                }
                else if (startsWith ("</"))
                {
                    return readEndTag (type);
                }
                else if (! isNameStart (at (1)) || ! onChild())
                {
                    return false;
                }
            }
        }

        bool readRootContent (juce::ValueTree& root)
        {
            return readContent (root.getType(), [this, &root]
            {
                bool hasContent = false;
                auto child = readStartTag (hasContent);

                if (! child.isValid())
                    return false;

                // The children's content may hold no further element.
                if (hasContent && ! readContent (child.getType(), [] { return false; }))
                    return false;

                root.appendChild (child, nullptr);
                return true;
            });
        }
    };

    const juce::Identifier valueProperty ("value");
}

juce::ValueTree StateXml::read (const char* text, size_t size)
{
    if (text == nullptr || size > maximumBytes)
        return {};

    const auto* zero = static_cast<const char*> (std::memchr (text, 0, size));
    const auto* end = zero != nullptr ? zero : text + size;

    if (! isWellFormedUtf8 (reinterpret_cast<const unsigned char*> (text), reinterpret_cast<const unsigned char*> (end)))
        return {};

    auto tree = Reader (text, end).readDocument();

    // The number is read once, here, as the float the parameter will hold;
    // the parameters take it as it stands and never read the text again.
    for (auto child : tree)
    {
        if (! child.hasProperty (valueProperty))
            continue;

        const auto stored = child[valueProperty].toString();

        if (const auto number = readNumber ({ stored.toRawUTF8(), stored.getNumBytesAsUTF8() }))
            child.setProperty (valueProperty, (double) *number, nullptr);
        else
            child.removeProperty (valueProperty, nullptr);
    }

    return tree;
}

std::optional<float> StateXml::readNumber (std::string_view text)
{
    while (! text.empty() && isSpace (text.front()))  text.remove_prefix (1);
    while (! text.empty() && isSpace (text.back()))   text.remove_suffix (1);

    const auto* q = text.data();
    const auto* const end = q + text.size();
    const auto skipDigits = [end] (const char* from) { while (from < end && isDigit (*from)) ++from; return from; };
    const auto negative = q < end && *q == '-';

    if (q < end && (*q == '+' || *q == '-'))
        ++q;

    const std::string_view integer (q, (size_t) (skipDigits (q) - q));
    q += integer.size();
    std::string_view fraction;

    if (q < end && *q == '.')
    {
        ++q;
        fraction = { q, (size_t) (skipDigits (q) - q) };
        q += fraction.size();
    }

    if (integer.empty() && fraction.empty())
        return {};

    juce::int64 written = 0;

    if (q < end && (*q == 'e' || *q == 'E'))
    {
        ++q;
        const auto negativeExponent = q < end && *q == '-';

        if (q < end && (*q == '+' || *q == '-'))
            ++q;

        const auto* const first = q;

        // Held up to far beyond any float; past that only its sign matters.
        for (; q < end && isDigit (*q); ++q)
            written = juce::jmin ((juce::int64) 1000000000000, written * 10 + (*q - '0'));

        if (q == first)
            return {};

        if (negativeExponent)
            written = -written;
    }

    if (q != end)
        return {};

    // The digits of integer and fraction as one row: the value is the row from
    // its first non-zero digit to its last, times a power of ten.
    const auto length = integer.size() + fraction.size();
    const auto digitAt = [&] (size_t k) { return k < integer.size() ? integer[k] : fraction[k - integer.size()]; };
    size_t first = 0, last = length;

    while (first < length && digitAt (first) == '0')
        ++first;

    if (first == length)
        return negative ? -0.0f : 0.0f;

    while (digitAt (last - 1) == '0')
        --last;

    const auto count = last - first;
    const auto exponent = written - (juce::int64) fraction.size() + (juce::int64) (length - last);

    // The leading digit stands at 10^(exponent + count - 1). A float reaches
    // up to about 3.4e38, and anything below 7.0e-46, half its smallest
    // step, rounds to zero: beyond that the exponent alone refuses it.
    const auto magnitude = exponent + (juce::int64) count - 1;

    if (magnitude < -46 || magnitude > 38)
        return {};

    // The significant digits and their exponent as a text of our own, read
    // without regard to the locale and rounded once, straight to the nearest
    // float: through a double first, a number just past the midpoint of two
    // floats could land on the midpoint and round the other way.
    std::string scaled (negative ? "-" : "");
    scaled.reserve (count + 24);

    for (auto k = first; k < last; ++k)
        scaled += digitAt (k);

    scaled += "e" + std::to_string (exponent);
    float result = 0.0f;
    const auto [stop, error] = std::from_chars (scaled.data(), scaled.data() + scaled.size(), result);

    // Out of range: infinite, or zero although the number is not.
    if (error != std::errc() || stop != scaled.data() + scaled.size() || ! std::isfinite (result) || result == 0.0f)
        return {};

    return result;
}
