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

    if (isNestedTooDeeply (text))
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

bool PresetFile::isNestedTooDeeply (const juce::String& xmlText)
{
    // A flat scan: markup that cannot open an element (declarations,
    // comments, character data, a document type) is skipped whole, and
    // quoted attribute values may hold any character.
    const auto* p = xmlText.toRawUTF8();
    const auto skipPast = [&p] (const char* terminator)
    {
        const auto* end = std::strstr (p, terminator);
        p = end != nullptr ? end + std::strlen (terminator) : p + std::strlen (p);
    };

    int depth = 0;

    while (*p != 0)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        if (std::strncmp (p, "<!--", 4) == 0)       { skipPast ("-->"); continue; }
        if (std::strncmp (p, "<![CDATA[", 9) == 0)  { skipPast ("]]>"); continue; }
        if (p[1] == '?')                            { skipPast ("?>"); continue; }

        if (p[1] == '!')
        {
            // A document type may carry an internal subset in brackets.
            int brackets = 0;

            for (++p; *p != 0 && ! (*p == '>' && brackets <= 0); ++p)
                brackets += *p == '[' ? 1 : (*p == ']' ? -1 : 0);

            if (*p != 0)
                ++p;

            continue;
        }

        const auto closing = p[1] == '/';
        char quote = 0;
        bool empty = false;

        for (++p; *p != 0; ++p)
        {
            if (quote != 0)
            {
                if (*p == quote)
                    quote = 0;
            }
            else if (*p == '"' || *p == '\'')
            {
                quote = *p;
            }
            else if (*p == '>')
            {
                empty = p[-1] == '/';
                ++p;
                break;
            }
        }

        if (closing)
        {
            depth = juce::jmax (0, depth - 1);
        }
        else
        {
            if (depth + 1 > maximumNesting)
                return true;

            if (! empty)
                ++depth;
        }
    }

    return false;
}

juce::String PresetFile::readText (const juce::File& file)
{
    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
        return {};

    // Handles a byte-order mark, as the document reader does.
    return data.toString();
}
