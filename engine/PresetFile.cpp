#include "engine/PresetFile.h"

#include <cmath>
#include <cstring>

juce::Result PresetFile::write (juce::AudioProcessorValueTreeState& state, const juce::File& file)
{
    // copyState brings every "value" up to date under the tree's lock, so a
    // parameter set a moment ago is saved with its new value.
    const auto tree = state.copyState();
    const auto path = file.getFullPathName();

    // Replacing a directory would delete it if it happened to be empty.
    if (file.isDirectory())
        return juce::Result::fail ("Could not save the preset " + path + ": a directory of that name exists");

    // Hidden and without the preset extension, so that a temporary file left
    // behind by a crash never shows up in the preset list.
    const juce::TemporaryFile temporary (file, file.getParentDirectory()
                                                   .getNonexistentChildFile ("." + file.getFileName(), ".part", false));
    juce::int64 bytesWritten = 0;

    {
        juce::FileOutputStream output (temporary.getFile(), outputBufferSize);

        if (! output.openedOk())
            return juce::Result::fail ("Could not create a file to save the preset " + path + ": "
                                       + output.getStatus().getErrorMessage());

        writeText (tree, output);
        output.flush();

        if (output.getStatus().failed())
            return juce::Result::fail ("Could not write the preset " + path + ": "
                                       + output.getStatus().getErrorMessage());

        bytesWritten = output.getPosition();
    }

    // The stream does not report a short write (a full disk, a file size
    // limit): only the size that reached the file shows it.
    if (temporary.getFile().getSize() != bytesWritten)
        return juce::Result::fail ("Could not write the whole preset " + path + ": the disk may be full");

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("Could not replace the preset " + path);

    return juce::Result::ok();
}

void PresetFile::writeText (const juce::ValueTree& tree, juce::OutputStream& output)
{
    if (const auto xml = tree.createXml())
        xml->writeTo (output, juce::XmlElement::TextFormat {});

    output.writeByte (0);
}

juce::ValueTree PresetFile::read (const juce::File& file, const juce::Identifier& requiredType)
{
    if (! file.existsAsFile())
        return {};

    // The text stops at the first zero byte and the reader treats CR LF and
    // LF alike as white space, so files with or without the final zero byte
    // and with either line break read the same.
    const auto text = readText (file);

    if (! isSafeToParse (text))
        return {};

    juce::XmlDocument document (text);
    const auto xml = document.getDocumentElement();

    if (xml == nullptr)
        return {};

    auto tree = juce::ValueTree::fromXml (*xml);

    // Unlike the host's state block, a preset must carry the type exactly.
    if (! tree.isValid() || tree.getType() != requiredType)
        return {};

    return tree;
}

bool PresetFile::loadChosenFile (juce::AudioProcessorValueTreeState& state, const juce::File& file)
{
    return load (state, file);
}

bool PresetFile::loadListedFile (juce::AudioProcessorValueTreeState& state, const juce::File& file)
{
    return load (state, file);
}

bool PresetFile::load (juce::AudioProcessorValueTreeState& state, const juce::File& file)
{
    // Everything is checked on a tree of our own before the state is touched.
    auto tree = read (file, state.state.getType());

    if (! tree.isValid())
        return false;

    removeValuesThatAreNotNumbers (tree);
    state.replaceState (tree);
    return true;
}

namespace
{
    // Optional sign, digits with at most one decimal point, optional exponent;
    // nothing before or after but white space.
    bool isDecimalNumber (const juce::String& text)
    {
        const auto trimmed = text.trim();
        auto p = trimmed.getCharPointer();
        const auto digits = [&p]
        {
            int count = 0;

            for (; juce::CharacterFunctions::isDigit (*p); ++p)
                ++count;

            return count;
        };

        if (*p == '+' || *p == '-')
            ++p;

        auto mantissaDigits = digits();

        if (*p == '.')
        {
            ++p;
            mantissaDigits += digits();
        }

        if (mantissaDigits == 0)
            return false;

        if (*p == 'e' || *p == 'E')
        {
            ++p;

            if (*p == '+' || *p == '-')
                ++p;

            if (digits() == 0)
                return false;
        }

        return p.isEmpty();
    }

    bool isFiniteNumber (const juce::var& value)
    {
        if (value.isString())
            return isDecimalNumber (value.toString()) && std::isfinite (value.toString().getDoubleValue());

        if (value.isInt() || value.isInt64() || value.isBool())
            return true;

        return value.isDouble() && std::isfinite ((double) value);
    }
}

void PresetFile::removeValuesThatAreNotNumbers (juce::ValueTree& tree)
{
    static const juce::Identifier valueId ("value");

    for (auto child : tree)
        if (const auto* value = child.getPropertyPointer (valueId))
            if (! isFiniteNumber (*value))
                child.removeProperty (valueId, nullptr);
}

namespace
{
    // The framework's parser decodes UTF-8 leniently: a stray continuation
    // byte or an overlong form reads as a plain character ("\xbc" as '<',
    // "\xc0\xbe" as '>'), and a lead byte swallows the bytes after it
    // whatever they are. Only well-formed text reads the same byte by byte.
    bool isWellFormedUtf8 (const unsigned char* p)
    {
        while (*p != 0)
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

            auto code = (juce::uint32) (lead & (0x3f >> following));

            for (int i = 0; i < following; ++i, ++p)
            {
                if ((*p & 0xc0) != 0x80)
                    return false;

                code = (code << 6) | (juce::uint32) (*p & 0x3f);
            }

            if (code < smallest || code > 0x10ffff)
                return false;
        }

        return true;
    }

    // Reads the text as the framework's parser (juce::XmlDocument) would, but
    // without recursion, and only as far as it can be certain of the parser's
    // reading: start tags whose attributes are quoted and hold nothing but the
    // parser's own five entities and numeric references, end tags, white
    // space, comments, processing instructions, character data and CDATA
    // sections. A document type (which the parser ends by balancing '<' and
    // '>' and whose entities it expands into elements), markup inside a tag,
    // any other entity and anything else the parser would read in a way of its
    // own make the text unreadable, whatever it holds.
    class StructureReader
    {
    public:
        explicit StructureReader (const char* text) : p (text) {}

        // True when the root element ends and nothing opened on the way lies
        // deeper than the given number of levels. What follows the root is
        // never read by the parser, so it is not read here either.
        bool readsWithin (int maximumDepth)
        {
            if (! skipMarkupBetweenElements() || *p != '<')
                return false;

            for (int depth = 0;;)
            {
                // At the '<' of a start tag.
                if (depth + 1 > maximumDepth)
                    return false;

                bool opensContent = false;

                if (! readStartTag (opensContent))
                    return false;

                if (opensContent)
                    ++depth;
                else if (depth == 0)
                    return true;

                // The content of the innermost open element, up to the next
                // start tag or to its end tag.
                for (;;)
                {
                    if (! skipMarkupBetweenElements())
                        return false;

                    if (*p == '<' && p[1] == '/')
                    {
                        // The parser ends the element at the first '>',
                        // whatever lies between.
                        if (! skipPast (">"))
                            return false;

                        if (--depth == 0)
                            return true;
                    }
                    else if (std::strncmp (p, "<![CDATA[", 9) == 0)
                    {
                        p += 9;

                        if (! skipPast ("]]>"))
                            return false;
                    }
                    else if (*p == '<')
                    {
                        break;
                    }
                    else if (! readCharacterData())
                    {
                        return false;
                    }
                }
            }
        }

    private:
        const char* p;

        static bool isSpace (char c)     { return c == ' ' || (c >= 9 && c <= 13); }

        // The parser's name characters below 128; every other character ends
        // a name here, and in each place where one can follow a name it is
        // refused, so a name the parser reads longer is never taken.
        static bool isNameChar (char c)
        {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || c == '_' || c == '-' || c == ':' || c == '.';
        }

        bool skipPast (const char* terminator)
        {
            const auto* end = std::strstr (p, terminator);

            if (end == nullptr)
                return false;

            p = end + std::strlen (terminator);
            return true;
        }

        void skipSpaces()
        {
            while (isSpace (*p))
                ++p;
        }

        bool skipName()
        {
            if (! isNameChar (*p))
                return false;

            while (isNameChar (*p))
                ++p;

            return true;
        }

        // What the parser skips between elements: white space, comments
        // (searched for their end after the opening "<!--") and processing
        // instructions (after the opening "<?"), the XML declaration among them.
        bool skipMarkupBetweenElements()
        {
            for (;;)
            {
                skipSpaces();

                if (std::strncmp (p, "<!--", 4) == 0)
                {
                    p += 4;

                    if (! skipPast ("-->"))
                        return false;
                }
                else if (std::strncmp (p, "<?", 2) == 0)
                {
                    p += 2;

                    if (! skipPast ("?>"))
                        return false;
                }
                else
                {
                    return true;
                }
            }
        }

        // The references that the parser turns into one character without
        // looking further ahead.
        bool readReference()
        {
            for (const auto* named : { "&amp;", "&quot;", "&apos;", "&lt;", "&gt;" })
            {
                if (std::strncmp (p, named, std::strlen (named)) == 0)
                {
                    p += std::strlen (named);
                    return true;
                }
            }

            if (p[1] != '#')
                return false;

            const auto hex = p[2] == 'x' || p[2] == 'X';
            const auto* digits = p + (hex ? 3 : 2);
            auto* q = digits;

            while (hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *q) >= 0
                       : (*q >= '0' && *q <= '9'))
                ++q;

            const auto count = q - digits;

            if (*q != ';' || count < 1 || count > (hex ? 8 : 12))
                return false;

            p = q + 1;
            return true;
        }

        bool readCharacterData()
        {
            while (*p != 0 && *p != '<')
            {
                if (*p != '&')
                    ++p;
                else if (! readReference())
                    return false;
            }

            return *p != 0;
        }

        // A start tag with its attributes; says whether it opens content
        // ("<a>") or is empty ("<a/>").
        bool readStartTag (bool& opensContent)
        {
            ++p;

            if (! skipName())
                return false;

            for (;;)
            {
                skipSpaces();

                if (p[0] == '/' && p[1] == '>')
                {
                    p += 2;
                    opensContent = false;
                    return true;
                }

                if (*p == '>')
                {
                    ++p;
                    opensContent = true;
                    return true;
                }

                if (! skipName())
                    return false;

                skipSpaces();

                if (*p++ != '=')
                    return false;

                skipSpaces();
                const auto quote = *p++;

                if (quote != '"' && quote != '\'')
                    return false;

                while (*p != quote)
                {
                    if (*p == 0)
                        return false;

                    if (*p != '&')
                        ++p;
                    else if (! readReference())
                        return false;
                }

                ++p;
            }
        }
    };
}

bool PresetFile::isSafeToParse (const juce::String& xmlText)
{
    const auto* text = xmlText.toRawUTF8();

    return isWellFormedUtf8 (reinterpret_cast<const unsigned char*> (text))
        && StructureReader (text).readsWithin (maximumNesting);
}

juce::String PresetFile::readText (const juce::File& file)
{
    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
        return {};

    // Handles a byte-order mark, as the document reader does.
    return data.toString();
}
