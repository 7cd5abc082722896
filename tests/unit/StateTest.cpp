// The host's state block: its byte layout, what a restore accepts, and that
// anything else leaves the parameters and the state tree as they were.

#include "unit/StateTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <random>
#include <set>

namespace
{
    using statetest::block;
    using statetest::restore;
    using statetest::save;
    using statetest::text;

    // The prolog the writer puts before the root. In a saved block it is followed by one space and
    // then "<kalu>", which the first StateBlock test checks and stateXml copies.
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

    // Assembles the word lowest byte first, so the result does not depend on the machine's byte
    // order. For example, the bytes 'V','C','2','!' (0x56, 0x43, 0x32, 0x21) give 0x21324356. The
    // caller must leave four readable bytes at offset.
    juce::uint32 readLittleEndian32 (const juce::MemoryBlock& data, size_t offset)
    {
        const auto* b = static_cast<const juce::uint8*> (data.getData()) + offset;
        return (juce::uint32) b[0] | ((juce::uint32) b[1] << 8) | ((juce::uint32) b[2] << 16) | ((juce::uint32) b[3] << 24);
    }

    // Overwrites four bytes in place, lowest byte first. The tests use it to forge the count at
    // offset 4 without touching the text.
    void writeLittleEndian32 (juce::MemoryBlock& data, size_t offset, juce::uint32 value)
    {
        auto* b = static_cast<juce::uint8*> (data.getData()) + offset;

        for (int i = 0; i < 4; ++i)
            b[i] = (juce::uint8) (value >> (8 * i));
    }

    // The XML text of a block, without header, count and zero byte.
    std::string xmlText (const juce::MemoryBlock& data)
    {
        // Offset 8 skips the four magic bytes and the four count bytes. Size minus 9 also drops
        // the closing zero byte, so only the XML is left.
        return text (data).substr (8, data.getSize() - 9);
    }

    std::string replaceAll (std::string s, const std::string& from, const std::string& to)
    {
        // The next search starts after the inserted text, so a replacement that contains from is
        // not found again. For example, replacing "a" with "aa" ends instead of looping.
        for (auto pos = s.find (from); pos != std::string::npos; pos = s.find (from, pos + to.size()))
            s.replace (pos, from.size(), to);

        return s;
    }

    std::string withRoot (const std::string& xml, const std::string& root)
    {
        // Each tag is replaced in its own pass, because "</kalu>" does not contain "<kalu>" and
        // would be missed otherwise.
        return replaceAll (replaceAll (xml, "<kalu>", "<" + root + ">"), "</kalu>", "</" + root + ">");
    }

    std::string stateXml (const std::string& children)
    {
        // Follows the writer's layout: the prolog, one space, then the root. A hand-built state
        // then differs from a saved one only in its children.
        return declaration + " <kalu>" + children + "</kalu>";
    }

    // A processor whose parameters all differ from those of the source block.
    struct Restore : ::testing::Test
    {
        // Source and target get different value sets (0 and 1). Any value that reaches the target
        // from a block therefore shows up as a change.
        BRNAudioPluginProcessor source, target;
        juce::MemoryBlock sourceBlock;

        void SetUp() override
        {
            statetest::setDistinctValues (source, 0);
            statetest::setDistinctValues (target, 1);
            // Saved once per test, after the values are set. Each test copies or edits this block
            // rather than saving again.
            sourceBlock = save (source);
        }
    };
}

TEST (StateBlock, NewInstanceGivesMagicCountSingleLineXmlWithEveryValueAndZeroByte)
{
    BRNAudioPluginProcessor processor;
    const auto data = save (processor);
    const auto bytes = text (data);

    // More than nine bytes leaves room for the header, at least one character of text and the zero
    // byte. The substr calls below depend on this.
    ASSERT_GT (data.getSize(), 9u);
    EXPECT_EQ (bytes.substr (0, 4), "VC2!");
    // The magic is stored as the characters "VC2!" in order, so read little-endian the word is
    // 0x21324356.
    EXPECT_EQ (readLittleEndian32 (data, 0), 0x21324356u);
    // The count covers only the XML text: the total size less the eight header bytes and the
    // closing zero.
    EXPECT_EQ (readLittleEndian32 (data, 4), (juce::uint32) data.getSize() - 9);
    EXPECT_EQ (bytes.back(), '\0');

    const auto xml = xmlText (data);
    EXPECT_EQ (xml.rfind (declaration + " <kalu>", 0), 0u) << xml.substr (0, 60);
    EXPECT_EQ (xml.substr (xml.size() - 7), "</kalu>");
    // The text must be one line with no embedded zero. The three-character literal holds the zero
    // explicitly, because a plain literal would end at it.
    EXPECT_EQ (xml.find_first_of (std::string ("\r\n\0", 3)), std::string::npos);

    const auto element = statetest::xmlOf (data);
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "kalu");
    EXPECT_EQ (element->getNumAttributes(), 0);

    // Every parameter's element holds its value from the start: the value
    // the parameter holds, which restores as the default.
    std::set<juce::String> ids;

    for (auto* child : element->getChildIterator())
    {
        const auto id = child->getStringAttribute ("id");
        SCOPED_TRACE (child->toString (juce::XmlElement::TextFormat().singleLine()));
        EXPECT_EQ (child->getTagName(), "PARAM");
        ASSERT_EQ (child->getNumAttributes(), 2);
        EXPECT_EQ (child->getAttributeName (0), "id");
        EXPECT_EQ (child->getAttributeName (1), "value");
        // Compared as float because the parameter holds a float, while the attribute is parsed as
        // a double.
        EXPECT_EQ ((float) child->getDoubleAttribute ("value"), test::getParameter (processor, id));
        ids.insert (id);
    }

    std::set<juce::String> expected;

    for (const auto& definition : parameterTable())
        expected.insert (definition.id);

    // One child per parameter. The set comparison next checks that together they name exactly the
    // ids in the table.
    EXPECT_EQ (element->getNumChildElements(), 65);
    EXPECT_EQ (ids, expected);
}

TEST (StateBlock, ParameterSetHoldsItsNewValueInTheNextSave)
{
    BRNAudioPluginProcessor processor;
    test::setParameter (processor, "hp_parameter", 1000.0f);
    test::setParameter (processor, "mix_parameter", 50.0f);

    const auto element = statetest::xmlOf (save (processor));
    ASSERT_NE (element, nullptr);

    for (auto* child : element->getChildIterator())
    {
        const auto id = child->getStringAttribute ("id");
        auto* parameter = processor.valueTreeState.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;

        // Set values are written with one decimal place ("1000.0"). Every other child must hold
        // its default in real units: convertFrom0to1 maps the normalised default back onto the
        // parameter's range.
        if (id == "hp_parameter")
            EXPECT_EQ (child->getStringAttribute ("value"), "1000.0");
        else if (id == "mix_parameter")
            EXPECT_EQ (child->getStringAttribute ("value"), "50.0");
        else
            EXPECT_NEAR (child->getDoubleAttribute ("value"), parameter->convertFrom0to1 (parameter->getDefaultValue()), 1.0e-5) << id;
    }
}

TEST_F (Restore, EveryValueReachesAnotherInstanceAndAFreshBlockRestoresDefaults)
{
    restore (target, sourceBlock);
    statetest::expectNear (statetest::values (target), statetest::values (source), "restored");

    BRNAudioPluginProcessor fresh;
    // A new instance's block holds every default, so restoring it must reset all values, not just
    // the ones that differ.
    restore (target, save (fresh));
    statetest::expectNear (statetest::values (target), statetest::defaults (target), "fresh block");
}

TEST_F (Restore, BadBlocksLeaveParametersAndTreeAsTheyWere)
{
    const auto xml = xmlText (sourceBlock);
    // The exact text length, which is the count a valid block carries. Forged counts such as n / 2
    // are derived from it.
    const auto n = (juce::uint32) xml.size();

    const auto withCount = [this] (juce::uint32 count)
    {
        auto data = sourceBlock;
        writeLittleEndian32 (data, 4, count);
        return data;
    };

    // Keeps only the first size bytes. For example, prefix (8) is a complete header with no text
    // after it.
    const auto prefix = [this] (size_t size) { return juce::MemoryBlock (sourceBlock.getData(), size); };

    const auto withByte = [this] (size_t index, char c)
    {
        auto data = sourceBlock;
        static_cast<char*> (data.getData())[index] = c;
        return data;
    };

    // Half the text, paired below with a count far beyond the data. The text ends early, so the
    // XML fails to parse even though the count looks generous.
    const auto cutXml = xml.substr (0, xml.size() / 2);
    auto zeroInside = sourceBlock;
    // Offset 8 skips the header, so this zero lands mid-text. The text ends there and no longer
    // parses.
    static_cast<char*> (zeroInside.getData())[8 + n / 2] = 0;

    // Every case must be refused. A count with the top bit set is negative as a signed 32-bit
    // value. The "kalus" and "kal" roots check that the root name must match in full, not just as
    // a prefix.
    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases {
        { "empty", juce::MemoryBlock() },
        { "one byte", prefix (1) },
        { "eight bytes", prefix (8) },
        { "other magic", withByte (3, '?') },
        { "lower-case magic", withByte (0, 'v') },
        { "count 0", withCount (0) },
        { "count with the top bit set", withCount (0x80000000u | n) },
        { "count -1", withCount (0xffffffffu) },
        { "count cutting the XML", withCount (n / 2) },
        { "huge count over a cut XML", block (cutXml, 0x7fffffff) },
        { "zero byte inside the XML", zeroInside },
        { "not XML", block ("this is not a state") },
        { "empty text", block ("", 1) },
        { "declaration only", block (declaration + " ") },
        { "other root", block (withRoot (xml, "other")) },
        { "root with a longer name", block (withRoot (xml, "kalus")) },
        { "root a prefix of the name", block (withRoot (xml, "kal")) },
        { "closing tag missing", block (xml.substr (0, xml.rfind ("</kalu>"))) },
        { "cut inside an element", block (xml.substr (0, xml.rfind ("/>"))) },
        { "cut inside an attribute value", block (xml.substr (0, xml.rfind ("\"/>"))) },
    };

    for (const auto& [name, data] : cases)
    {
        SCOPED_TRACE (name);
        // A target of its own, so that one wrongly accepted block cannot hide the next.
        BRNAudioPluginProcessor processor;
        statetest::setDistinctValues (processor, 1);
        processor.valueTreeState.copyState(); // brings the tree up to date before it is compared

        const auto before = statetest::values (processor);
        const auto treeBefore = processor.valueTreeState.state;
        const auto xmlBefore = treeBefore.createXml();

        // The raw pointer and size go straight to the processor, so the host's entry point itself
        // is what gets tested.
        processor.setStateInformation (data.getData(), (int) data.getSize());

        EXPECT_EQ (statetest::values (processor), before);
        // ValueTree's operator== compares the shared underlying object, not its contents. It
        // catches a replaced tree even when the new one holds equal values; the next line then
        // checks the contents.
        EXPECT_TRUE (processor.valueTreeState.state == treeBefore) << "the state tree was replaced";
        EXPECT_TRUE (processor.valueTreeState.state.createXml()->isEquivalentTo (xmlBefore.get(), false));
    }

    const auto before = statetest::values (target);
    // A null pointer with a nonzero size must be refused without being read.
    target.setStateInformation (nullptr, 100);
    EXPECT_EQ (statetest::values (target), before);
}

TEST_F (Restore, CountBeyondTheDataOnlyCutsTheTextAtTheEnd)
{
    auto data = sourceBlock;
    // The reader takes the text only up to the end of the data, where the saved zero byte ends it.
    // The block therefore restores exactly as saved.
    writeLittleEndian32 (data, 4, 0x7fffffffu);
    restore (target, data);
    statetest::expectNear (statetest::values (target), statetest::values (source), "huge count");
}

TEST_F (Restore, RootDifferingOnlyInCaseIsAcceptedAndTheTreeKeepsItsType)
{
    // The root is accepted when it matches "kalu" ignoring case, just as isAcceptableBlock decides
    // below.
    restore (target, block (withRoot (xmlText (sourceBlock), "KALU")));

    statetest::expectNear (statetest::values (target), statetest::values (source), "KALU");
    // The tree keeps its own type rather than the block's spelling, so the next save writes the
    // lower-case root again.
    EXPECT_EQ (target.valueTreeState.state.getType().toString(), "kalu");

    const auto resaved = statetest::xmlOf (save (target));
    ASSERT_NE (resaved, nullptr);
    EXPECT_EQ (resaved->getTagName(), "kalu");
}

TEST_F (Restore, MissingElementsAndElementsWithoutValueGiveDefaults)
{
    // hp_parameter has no value attribute, so it must restore as its default, the same as the
    // parameters left out entirely.
    restore (target, block (stateXml ("<PARAM id=\"drive_parameter\" value=\"42.5\"/>"
                                      "<PARAM id=\"hp_parameter\"/>"
                                      "<PARAM id=\"mix_parameter\" value=\"20\"/>")));

    auto expected = statetest::defaults (target);
    // The indices are positions in parameterTable, which the values list follows. The two asserts
    // below pin them to these ids.
    expected[3] = 42.5f;   // drive_parameter
    expected[61] = 20.0f;  // mix_parameter
    ASSERT_EQ (parameterTable()[3].id, "drive_parameter");
    ASSERT_EQ (parameterTable()[61].id, "mix_parameter");
    statetest::expectNear (statetest::values (target), expected, "partial state");

    // The missing parameters come back as children of their own.
    std::multiset<juce::String> ids;

    // Iterating a ValueTree yields its child trees, one per stored parameter element.
    for (const auto& child : target.valueTreeState.state)
        ids.insert (child.getProperty ("id").toString());

    // A multiset keeps duplicates. Exactly 65 entries, each id counted once, means the restore
    // added one child per missing parameter and created none twice.
    EXPECT_EQ (ids.size(), 65u);

    for (const auto& definition : parameterTable())
        EXPECT_EQ (ids.count (definition.id), 1u) << definition.id;
}

TEST_F (Restore, StoredValuesAreLimitedToTheRangeAndSnappedToTheStep)
{
    struct Case { const char* id; const char* stored; float expected; };

    // Worked cases: 50000 is clamped to hp's maximum of 20000, and 0.1 rises to resonance's
    // minimum of 0.707. 42.34 and 42.36 snap to 42.3 and 42.4, a step of 0.1. 2.6 rounds to the
    // whole step 3, and 9 is clamped to 4.
    const Case cases[] {
        { "hp_parameter", "50000", 20000.0f },
        { "filter_cutoff_parameter", "-10", 0.0f },
        { "hp_resonance_parameter", "0.1", 0.707f },
        { "lfo3_amount", "1.26", 1.0f },
        { "output_volume_parameter", "1e3", 1.0f },
        { "drive_parameter", "42.34", 42.3f },
        { "zorv_parameter", "42.36", 42.4f },
        { "bit_depth_parameter", "12.344", 12.34f },
        { "local_mix0", "0.504", 0.5f },
        { "lfo1_sub", "2.6", 3.0f },
        { "lfo0_sub", "9", 4.0f },
        { "mix_parameter", "33.25", 33.25f },  // no step: kept as stored
        { "lfo1_type", "1.7", 1.7f },
    };

    std::string children;

    for (const auto& c : cases)
        children += std::string ("<PARAM id=\"") + c.id + "\" value=\"" + c.stored + "\"/>";

    restore (target, block (stateXml (children)));

    // The tolerance covers float rounding of values such as 0.707 and 12.34, which have no exact
    // binary form.
    for (const auto& c : cases)
        EXPECT_NEAR (test::getParameter (target, c.id), c.expected, 1.0e-4f) << c.id << " stored as " << c.stored;
}

TEST_F (Restore, UnknownParamIsKeptAndWrittenBackWithoutEffect)
{
    auto xml = xmlText (sourceBlock);
    // Adding 6, the length of "<kalu>", puts the unknown element first, ahead of the real
    // parameters.
    xml.insert (xml.find ("<kalu>") + 6, "<PARAM id=\"not_a_parameter\" value=\"7.0\"/>");
    restore (target, block (xml));

    statetest::expectNear (statetest::values (target), statetest::values (source), "with unknown id");

    const auto resaved = statetest::xmlOf (save (target));
    ASSERT_NE (resaved, nullptr);
    // The 65 parameters plus the unknown element, which must survive the round trip.
    EXPECT_EQ (resaved->getNumChildElements(), 66);

    const auto* unknown = resaved->getChildByAttribute ("id", "not_a_parameter");
    ASSERT_NE (unknown, nullptr);
    // The stored value is written back exactly as it was spelt, not reformatted.
    EXPECT_EQ (unknown->getStringAttribute ("value"), "7.0");
}

TEST_F (Restore, ValueThatIsNotANumberGivesTheDefault)
{
    // Three spellings of not-a-number, plus one ordinary value. The ordinary value shows that the
    // other children still apply after a NaN.
    restore (target, block (stateXml ("<PARAM id=\"drive_parameter\" value=\"nan\"/>"
                                      "<PARAM id=\"mix_parameter\" value=\"NaN\"/>"
                                      "<PARAM id=\"lfo2\" value=\"-nan\"/>"
                                      "<PARAM id=\"zorv_parameter\" value=\"12.5\"/>")));

    // These expectations are the defaults of the three parameters whose stored value was not a
    // number.
    EXPECT_EQ (test::getParameter (target, "drive_parameter"), 0.0f);
    EXPECT_EQ (test::getParameter (target, "mix_parameter"), 50.0f);
    EXPECT_EQ (test::getParameter (target, "lfo2"), 0.0f);
    EXPECT_NEAR (test::getParameter (target, "zorv_parameter"), 12.5f, 1.0e-4f);
}

//==============================================================================
namespace
{
    // UTF-8 as the standard defines it: no overlong form, no surrogate,
    // nothing beyond U+10FFFF, no sequence cut short.
    bool isWellFormedUtf8 (const std::string& text)
    {
        // The first byte's range gives the sequence's length and the range
        // its second byte must lie in.
        struct Lead { unsigned char from, to; int length; unsigned char secondFrom, secondTo; };
        // Narrow second-byte ranges rule out overlong forms (E0 needs A0 or above, F0 needs 90 or
        // above) and surrogates (ED stops at 9F). F4 stops at 8F, so nothing above U+10FFFF
        // passes. C0, C1 and F5 to FF have no row, so they are refused.
        static constexpr Lead leads[] {
            { 0x00, 0x7f, 1, 0, 0 }, { 0xc2, 0xdf, 2, 0x80, 0xbf }, { 0xe0, 0xe0, 3, 0xa0, 0xbf },
            { 0xe1, 0xec, 3, 0x80, 0xbf }, { 0xed, 0xed, 3, 0x80, 0x9f }, { 0xee, 0xef, 3, 0x80, 0xbf },
            { 0xf0, 0xf0, 4, 0x90, 0xbf }, { 0xf1, 0xf3, 4, 0x80, 0xbf }, { 0xf4, 0xf4, 4, 0x80, 0x8f },
        };

        for (size_t i = 0; i < text.size();)
        {
            const auto byte = [&text] (size_t k) { return (unsigned char) text[k]; };
            const auto* lead = std::find_if (std::begin (leads), std::end (leads),
                                             [b = byte (i)] (const Lead& l) { return b >= l.from && b <= l.to; });

            // A stray continuation byte (80 to BF) finds no row. A sequence whose length runs past
            // the end of the text is cut short.
            if (lead == std::end (leads) || i + (size_t) lead->length > text.size())
                return false;

            // For example, E0 80 80 fails here: its second byte 0x80 is below A0, so it would
            // encode a code point overlong.
            if (lead->length > 1 && (byte (i + 1) < lead->secondFrom || byte (i + 1) > lead->secondTo))
                return false;

            // Each remaining byte must be a continuation byte, with 10 as its top two bits.
            for (auto k = i + 2; k < i + (size_t) lead->length; ++k)
                if ((byte (k) & 0xc0) != 0x80)
                    return false;

            i += (size_t) lead->length;
        }

        return true;
    }

    // Decides validity from the bytes alone, the way the host's block is
    // defined: magic, a positive signed count, the text up to the count, the
    // end of the data or a zero byte, well-formed UTF-8, and a root that is
    // "kalu" in any case.
    bool isAcceptableBlock (const std::vector<juce::uint8>& bytes)
    {
        // A header with no text after it is refused, since at least one byte of text is required.
        if (bytes.size() <= 8)
            return false;

        const auto word = [&bytes] (size_t at)
        {
            return (juce::uint32) bytes[at] | ((juce::uint32) bytes[at + 1] << 8)
                 | ((juce::uint32) bytes[at + 2] << 16) | ((juce::uint32) bytes[at + 3] << 24);
        };

        if (word (0) != 0x21324356u)
            return false;

        // Read as signed, any count from 0x80000000 upward is negative and refused, and so is
        // zero.
        const auto count = (juce::int32) word (4);

        if (count <= 0)
            return false;

        // A count beyond the data takes what is there, and the first zero byte then ends the text.
        // For a saved block with count 0x7fffffff, available is size minus 8, and the final zero
        // trims the text back to the XML.
        const auto available = std::min ((size_t) count, bytes.size() - 8);
        std::string text (reinterpret_cast<const char*> (bytes.data()) + 8, available);
        text = text.substr (0, text.find ('\0'));

        // The framework's parser walks past the end of a text whose last
        // sequence is cut short, so it only sees well-formed UTF-8.
        if (! isWellFormedUtf8 (text))
            return false;

        // The root name is compared ignoring case, so "KALU" passes but "kalus" does not.
        const auto xml = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
        return xml != nullptr && xml->getTagName().equalsIgnoreCase ("kalu");
    }

    std::vector<juce::uint8> bytesOf (const juce::MemoryBlock& data)
    {
        const auto* p = static_cast<const juce::uint8*> (data.getData());
        return { p, p + data.getSize() };
    }
}

TEST (StateBlock, RandomAndMutatedBlocksChangeTheStateOnlyWhenValid)
{
    std::vector<std::vector<juce::uint8>> bases;

    {
        BRNAudioPluginProcessor a, b;
        bases.push_back (bytesOf (save (a)));
        statetest::setDistinctValues (a, 0);
        bases.push_back (bytesOf (save (a)));
        statetest::setDistinctValues (b, 1);
        auto xml = xmlText (save (b));
        // The third base carries an unknown element, so splices combine texts of different lengths
        // and shapes.
        xml.insert (xml.find ("<kalu>") + 6, "<PARAM id=\"not_a_parameter\" value=\"3.0\"/>");
        bases.push_back (bytesOf (block (xml)));
    }

    // A fixed seed makes every run see the same 12000 blocks, so a failure reported by its index
    // can be reproduced.
    std::mt19937 rng (0x5eed2024u);
    const auto uniform = [&rng] (size_t lo, size_t hi) { return std::uniform_int_distribution<size_t> (lo, hi) (rng); };
    const auto randomByte = [&] { return (juce::uint8) uniform (0, 255); };
    const auto setCount = [] (std::vector<juce::uint8>& b, juce::uint32 count)
    {
        for (int i = 0; i < 4; ++i)
            b[4 + (size_t) i] = (juce::uint8) (count >> (8 * i));
    };

    const std::vector<std::pair<const char*, std::function<std::vector<juce::uint8> (const std::vector<juce::uint8>&)>>> mutations {
        { "random bytes", [&] (const auto&) {
            // Up to 40 random bytes. These almost never carry the magic, so they test the first
            // refusal.
            std::vector<juce::uint8> b (uniform (0, 40));
            for (auto& x : b) x = randomByte();
            return b; } },
        { "magic, random count, random text", [&] (const auto&) {
            std::vector<juce::uint8> b { 'V', 'C', '2', '!', 0, 0, 0, 0 };
            for (auto i = uniform (0, 200); i > 0; --i) b.push_back (randomByte());
            // A random 32-bit count is often negative or far beyond the data.
            setCount (b, (juce::uint32) rng());
            return b; } },
        { "flipped bytes", [&] (auto b) {
            for (auto i = uniform (1, 8); i > 0; --i) b[uniform (0, b.size() - 1)] ^= (juce::uint8) uniform (1, 255);
            return b; } },
        { "flipped header bytes", [&] (auto b) {
            // Offsets 0 to 11 cover the header and the first four text bytes.
            b[uniform (0, 11)] ^= (juce::uint8) uniform (1, 255);
            return b; } },
        { "truncated", [&] (auto b) { b.resize (uniform (0, b.size())); return b; } },
        { "truncated with its count", [&] (auto b) {
            // The new count equals the kept text length, which ranges from 0 to the full length.
            // Re-adding the zero keeps the layout complete; a length of 0 makes the block invalid.
            const auto length = uniform (0, b.size() - 9);
            b.resize (8 + length);
            b.push_back (0);
            setCount (b, (juce::uint32) length);
            return b; } },
        { "other count", [&] (auto b) {
            // Apart from the fixed extremes, size minus 10 is one byte short of the text and cuts
            // its final '>'. Size minus 8 also counts the zero byte.
            const juce::uint32 counts[] { 0u, 1u, 0xffffffffu, 0x80000000u, 0x7fffffffu,
                                          (juce::uint32) b.size() - 10, (juce::uint32) b.size() - 8, (juce::uint32) rng() };
            setCount (b, counts[uniform (0, 7)]);
            return b; } },
        { "spliced", [&] (const auto& b) {
            const auto& other = bases[uniform (0, bases.size() - 1)];
            std::vector<juce::uint8> result (b.begin(), b.begin() + (long) uniform (0, b.size()));
            result.insert (result.end(), other.begin() + (long) uniform (0, other.size()), other.end());
            return result; } },
        { "zero byte inserted", [&] (auto b) { b.insert (b.begin() + (long) uniform (8, b.size() - 1), 0); return b; } },
        { "root tag letters", [&] (auto b) {
            std::string s (b.begin(), b.end());
            const auto open = s.find ("<kalu>"), close = s.rfind ("</kalu>");
            for (size_t i = 0; i < 4; ++i)
            {
                // A quarter of the letters are replaced at random, and each letter is upper-cased
                // half the time. One time in eight the closing tag keeps its old letter, so the
                // opening and closing names no longer match.
                const auto c = uniform (0, 3) == 0 ? (char) ('a' + uniform (0, 25)) : "kalu"[i];
                const auto letter = uniform (0, 1) ? (char) std::toupper (c) : c;
                s[open + 1 + i] = letter;
                if (uniform (0, 7) != 0) s[close + 2 + i] = letter;
            }
            return std::vector<juce::uint8> (s.begin(), s.end()); } },
        { "range deleted", [&] (auto b) {
            const auto from = uniform (8, b.size() - 1);
            b.erase (b.begin() + (long) from, b.begin() + (long) std::min (b.size(), from + uniform (1, 64)));
            return b; } },
        { "range repeated", [&] (auto b) {
            const auto from = uniform (8, b.size() - 2);
            // Stops before the final zero byte, so the repeated range is text only. It is then
            // inserted anywhere after the header.
            const std::vector<juce::uint8> range (b.begin() + (long) from, b.begin() + (long) std::min (b.size() - 1, from + uniform (1, 64)));
            b.insert (b.begin() + (long) uniform (8, b.size() - 1), range.begin(), range.end());
            return b; } },
    };

    BRNAudioPluginProcessor target;
    statetest::setDistinctValues (target, 1);

    int accepted = 0, refused = 0;

    for (int i = 0; i < 12000; ++i)
    {
        // Cycling through the list gives every mutation the same share of the 12000 blocks.
        const auto& [kind, mutate] = mutations[(size_t) i % mutations.size()];
        const auto data = mutate (bases[uniform (0, bases.size() - 1)]);
        // Validity is decided from the bytes alone, before the processor sees them.
        const auto valid = isAcceptableBlock (data);

        const auto before = statetest::values (target);
        const auto treeBefore = target.valueTreeState.state;

        // An empty vector may have no data pointer, so it is passed explicitly as null with size
        // 0.
        target.setStateInformation (data.empty() ? nullptr : data.data(), (int) data.size());

        const auto after = statetest::values (target);

        if (valid)
        {
            ++accepted;
            // A mutated block's values cannot be predicted. An accepted block must keep the root
            // type and leave every value inside its parameter's range.
            ASSERT_EQ (target.valueTreeState.state.getType().toString(), "kalu") << "block " << i << " (" << kind << ")";

            for (size_t p = 0; p < after.size(); ++p)
            {
                const auto& definition = parameterTable()[p];
                ASSERT_TRUE (after[p] >= definition.minimum && after[p] <= definition.maximum)
                    << "block " << i << " (" << kind << "): " << definition.id << " = " << after[p];
            }
        }
        else
        {
            ++refused;
            // A refused block must leave both the values and the tree itself unchanged.
            ASSERT_EQ (after, before) << "block " << i << " (" << kind << ") changed the parameters";
            ASSERT_TRUE (target.valueTreeState.state == treeBefore) << "block " << i << " (" << kind << ") replaced the tree";
        }
    }

    // Both outcomes must have been exercised in earnest.
    EXPECT_GT (accepted, 1000);
    // Both counts must clear 1000, so that neither outcome is tested only rarely.
    EXPECT_GT (refused, 1000);
}
