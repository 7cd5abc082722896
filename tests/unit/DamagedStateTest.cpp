// Damaged projects and presets: text nested far deeper than the format can
// be, which the framework's recursive parser would run off the stack with,
// and stored values that are not numbers.

#include "engine/PresetFile.h"
#include "engine/StateRestore.h"
#include "engine/StateXml.h"
#include "unit/StateTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
    // Prefixed to most of the texts below. Some cases cut it off with substr (declaration.size())
    // to put a document type before the root, and one keeps only its first bytes plus four to end
    // the text inside a tag.
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

    std::string stateXml (const std::string& children)
    {
        // A single space separates the declaration from the root. For example, stateXml ("<a/>")
        // gives the declaration, then " <kalu><a/></kalu>".
        return declaration + " <kalu>" + children + "</kalu>";
    }

    // The root with its children, each of them opening the next, levels deep.
    std::string nested (int levels)
    {
        // The volume child at 0.2 differs from the 0.7 that the tests set first. A reader that
        // took any part of the text would therefore show up in the parameter values.
        std::string text = declaration + "<kalu><PARAM id=\"output_volume_parameter\" value=\"0.2\"/>";
        text.reserve (text.size() + (size_t) levels * 8);

        // Every start tag comes before every end tag, so the depth really reaches the given number
        // of levels. nested (100000) adds 7 bytes per start tag and 8 per end tag, about 1.5
        // million bytes after the header.
        for (int i = 0; i < levels; ++i)
            text += "<PARAM>";

        for (int i = 0; i < levels; ++i)
            text += "</PARAM>";

        return text + "</kalu>";
    }

    // Runs the work on a thread with a small stack, as some hosts give their
    // message or loading threads; returns false if it did not finish.
    bool runOnSmallStack (std::function<void()> work)
    {
        // The second argument of juce::Thread is the stack size in bytes. Here it is 256 KiB, far
        // less than a test runner's main thread usually has, so recursion proportional to the
        // nesting runs out of stack here first.
        struct Worker : juce::Thread
        {
            explicit Worker (std::function<void()> w) : juce::Thread ("small stack", 256 * 1024), job (std::move (w)) {}
            void run() override { job(); }
            // The job captures the caller's locals by reference. That works only because
            // runOnSmallStack waits for the thread before returning.
            std::function<void()> job;
        };

        Worker worker (std::move (work));

        // If the thread cannot start, the result is false and the caller's ASSERT_TRUE fails. The
        // work is never run on the larger stack of the test thread instead.
        if (! worker.startThread())
            return false;

        // The wait is 20 seconds, and a false result means the work is still running. The caller's
        // assertion then turns a reader that hangs or loops into a failure instead of a stalled
        // run.
        return worker.waitForThreadToExit (20000);
    }

    // The three ways stored text reaches the state: the host's state block and
    // the two preset readers. Each returns whether the text was taken.
    struct Reader
    {
        const char* name;
        // The file argument matters only to the two preset readers; the state block reader ignores
        // it.
        std::function<bool (BRNAudioPluginProcessor&, const std::string&, const juce::File&)> load;
    };

    const Reader readers[] {
        { "state block", [] (BRNAudioPluginProcessor& p, const std::string& xml, const juce::File&)
          {
              // Restoring the state returns nothing, so the state block reader infers "taken" from
              // whether the serialised tree changed. A text that sets every value to what it
              // already was would count as not taken.
              const auto before = p.valueTreeState.copyState().toXmlString();
              statetest::restore (p, statetest::block (xml));
              return p.valueTreeState.copyState().toXmlString() != before;
          } },
        { "chosen preset", [] (BRNAudioPluginProcessor& p, const std::string& xml, const juce::File& file)
          {
              // Every call overwrites the fixture's temporary file, so no case reads what an
              // earlier case wrote.
              file.replaceWithData (xml.data(), xml.size());
              return PresetFile::loadChosenFile (p.valueTreeState, file);
          } },
        { "listed preset", [] (BRNAudioPluginProcessor& p, const std::string& xml, const juce::File& file)
          {
              file.replaceWithData (xml.data(), xml.size());
              return PresetFile::loadListedFile (p.valueTreeState, file);
          } },
    };

    // Each test gets its own fixture and so its own temporary file with the .zorv suffix. The file
    // is deleted when the fixture is destroyed.
    struct DamagedState : ::testing::Test
    {
        juce::TemporaryFile file { ".zorv" };
    };
}

TEST_F (DamagedState, DeeplyNestedTextIsRefusedOnASmallStackAndChangesNothing)
{
    // 100,000 levels is far beyond the depth of the format, which is the root plus one level of
    // children.
    const auto text = nested (100000);

    for (const auto& reader : readers)
    {
        SCOPED_TRACE (reader.name);
        // Each reader gets a fresh processor, so a partial change left by one reader cannot hide
        // or fake a result for the next.
        BRNAudioPluginProcessor processor;
        test::setParameter (processor, ParameterIds::outputVolume, 0.7f);
        const auto before = statetest::values (processor);
        // This starts as true, so the expectation below passes only if the reader actually ran and
        // returned false.
        bool taken = true;

        // The assertion ends the test if the thread does not finish within the wait. A stack
        // overflow would instead bring down the whole test process.
        ASSERT_TRUE (runOnSmallStack ([&] { taken = reader.load (processor, text, file.getFile()); }));

        EXPECT_FALSE (taken);
        // All parameter values must equal the snapshot taken before the load; the 0.2 in the text
        // must not have arrived.
        statetest::expectNear (statetest::values (processor), before, "after the nested text");
    }
}

TEST_F (DamagedState, NestingHiddenFromAScanOfTheTextIsRefusedOnASmallStack)
{
    // Each text opens 100,000 levels in a way that the framework's parser
    // reads as elements but that a scan of its own could mistake for
    // something else: the text is head + open x N + close x N + tail.
    struct Case { const char* what; std::string head, open, close, tail; };
    const std::string root = declaration + "<kalu><PARAM id=\"output_volume_parameter\" value=\"0.2\"/>";
    const std::string levels = "<a>", ends = "</a>";
    // Each case puts its 100,000 levels somewhere a naive count of '<' and '>' might misjudge.
    // Examples are a document type that opens the root or an entity, quotes and comments inside
    // tags, and bytes that are not valid UTF-8. Every reader must still refuse the text without
    // running out of stack.
    const Case cases[] {
        { "a document type with an unclosed bracket", "<!DOCTYPE kalu [>" + root.substr (declaration.size()), levels, ends, "</kalu>" },
        { "a document type with an internal subset", declaration + "<!DOCTYPE kalu [ <!ELEMENT kalu ANY> ]>"
                                                       + root.substr (declaration.size()), levels, ends, "</kalu>" },
        { "an entity of the document type that expands to elements",
          declaration + "<!DOCTYPE kalu [<!ENTITY e \"", levels, ends, "\">]><kalu>&e;</kalu>" },
        { "a double quote in an end tag", root + "<PARAM id=\"drive_parameter\"></PARAM \">", levels, ends, "</kalu>" },
        { "a single quote in an end tag", root + "<PARAM id=\"drive_parameter\"></PARAM '>", levels, ends, "</kalu>" },
        { "'/>' in a comment inside each start tag", root, "<a <!-- /> -->>", ends, "</kalu>" },
        { "a quote in a comment inside a start tag", root + "<PARAM <!-- \" -->/>", levels, ends, "</kalu>" },
        { "'/>' in a processing instruction inside each start tag", root, "<a <?x /> ?>>", ends, "</kalu>" },
        { "a single quote in a processing instruction inside a start tag", root + "<PARAM <?x ' ?>/>", levels, ends, "</kalu>" },
        { "a quote in a CDATA section inside a start tag", root + "<PARAM <![CDATA[ \" ]]>/>", levels, ends, "</kalu>" },
        { "CDATA sections between the levels", root, "<a><![CDATA[ <b> \" ]]>", ends, "</kalu>" },
        { "comments between the levels", root, "<a><!-- <b> \" -->", ends, "</kalu>" },
        { "processing instructions between the levels", root, "<a><?x <b> \" ?>", ends, "</kalu>" },
        { "'>' and '/>' in double-quoted attributes", root, "<a b=\">\" c=\"/>\">", ends, "</kalu>" },
        { "double quotes in single-quoted attributes", root, "<a b='\"' c='\"/>'>", ends, "</kalu>" },
        { "single quotes in double-quoted attributes", root, "<a b=\"'\" c=\"'/>\">", ends, "</kalu>" },
        { "quotes and '>' in end tags", root, levels, "</a \"'>", "</kalu>" },
        { "stray UTF-8 continuation bytes that decode as '<' and '>'", root, "\xbc" "a\xbe", "\xbc/a\xbe", "</kalu>" },
        { "overlong UTF-8 forms of '<' and '>'", root, "\xc0\xbc" "a\xc0\xbe", "\xc0\xbc/a\xc0\xbe", "</kalu>" },
    };

    // The exact size is reserved up front because the pieces are repeated 100,000 times.
    const auto repeat = [] (const std::string& piece, int times)
    {
        std::string result;
        result.reserve (piece.size() * (size_t) times);

        for (int i = 0; i < times; ++i)
            result += piece;

        return result;
    };

    for (const auto& c : cases)
    {
        // For the plain "<a>" and "</a>" pieces, this adds 100,000 × 7 = 700,000 bytes between the
        // head and the tail.
        const auto text = c.head + repeat (c.open, 100000) + repeat (c.close, 100000) + c.tail;

        for (const auto& reader : readers)
        {
            SCOPED_TRACE (std::string (reader.name) + ", " + c.what);
            BRNAudioPluginProcessor processor;
            test::setParameter (processor, ParameterIds::outputVolume, 0.7f);
            const auto before = statetest::values (processor);
            bool taken = true;

            // Every case is run on the small stack, so the check covers stack use as well as the
            // refusal itself.
            ASSERT_TRUE (runOnSmallStack ([&] { taken = reader.load (processor, text, file.getFile()); }));

            EXPECT_FALSE (taken);
            statetest::expectNear (statetest::values (processor), before, "after the nested text");
        }
    }
}

TEST_F (DamagedState, TextAsDeepAsTheFormatIsStillRead)
{
    // A child written with an end tag of its own is as deep as the format goes.
    const auto text = stateXml ("<PARAM id=\"output_volume_parameter\" value=\"0.3\"></PARAM>");

    for (const auto& reader : readers)
    {
        SCOPED_TRACE (reader.name);
        BRNAudioPluginProcessor processor;
        // An element written with an explicit end tag but no children is still one level deep, so
        // it must be accepted.
        EXPECT_TRUE (reader.load (processor, text, file.getFile()));
        // The volume is checked against 0.3, not its default of 1, to show that the child's value
        // was applied.
        EXPECT_NEAR (test::getParameter (processor, ParameterIds::outputVolume), 0.3f, 1.0e-6f);
    }
}

TEST_F (DamagedState, TextsOfTheFormatWithCommentsQuotesAndReferencesAreStillRead)
{
    const std::string volume = "<PARAM id=\"output_volume_parameter\" value=\"0.3\"/>";
    const std::string drive = "<PARAM id=\"drive_parameter\" value=\"12.5\"/>";
    // The cases cover CRLF line ends, comments that contain markup, single quotes, escaped
    // references in the value of an unknown id, multi-byte UTF-8, and anything following the root.
    // A valid document carrying any of these must still be read.
    const struct { const char* what; std::string text; } cases[] {
        { "as the preset writer lays it out", declaration + "\r\n\r\n<kalu>\r\n  " + volume + "\r\n  " + drive + "\r\n</kalu>\r\n" },
        { "without a declaration", "<kalu>" + volume + drive + "</kalu>" },
        { "with comments around and between", declaration + "<!-- saved --><kalu><!-- a > b -->" + volume
                                               + "\n<!-- </kalu> -->" + drive + "</kalu><!-- end -->" },
        { "with processing instructions", "<?xml version=\"1.0\"?>\n<?zorv x?><kalu><?y <a>?>" + volume + drive + "</kalu>" },
        { "with single quotes and spaces around '='", "<kalu><PARAM id = 'output_volume_parameter' value= '0.3' />"
                                                       "<PARAM\tid='drive_parameter'\nvalue='12.5'/></kalu>" },
        { "with references and markup characters in a value",
          stateXml (volume + "<PARAM id=\"not_a_parameter\" value=\"&amp;&lt;&gt;&quot;&apos;&#233;&#x41; > /> '\"/>" + drive) },
        { "with letters beyond ASCII in a value", stateXml (volume + "<PARAM id=\"not_a_parameter\" value=\"\xc3\xa9\xe2\x82\xac\"/>" + drive) },
        { "with a child that has an end tag and a comment", stateXml ("<PARAM id=\"output_volume_parameter\" value=\"0.3\">"
                                                                     "<!-- x --> </PARAM >" + drive) },
        { "with anything after the root", stateXml (volume + drive) + "<other><deeper>" },
    };

    // Every case is tried with all three readers, so the three entry points must agree on what
    // they accept.
    for (const auto& reader : readers)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (reader.name) + ", " + c.what);
            BRNAudioPluginProcessor processor;
            EXPECT_TRUE (reader.load (processor, c.text, file.getFile()));
            // Both values are checked, which shows that each child was reached despite the
            // comments or instructions between them.
            EXPECT_NEAR (test::getParameter (processor, ParameterIds::outputVolume), 0.3f, 1.0e-6f);
            EXPECT_NEAR (test::getParameter (processor, ParameterIds::drive), 12.5f, 1.0e-4f);
        }
}

TEST_F (DamagedState, ValueThatIsNotACompleteFiniteNumberCountsAsMissing)
{
    // FX Amount (default 50, 0 to 100, no step) shows what a lenient reading
    // makes of the text; the output volume (default 1) read as 0 would be silence.
    struct Case { const char* stored; bool valid; float fxAmount; };
    // Invalid strings are written to both the FX amount and the output volume, and valid strings
    // only to the FX amount. The valid cases show which loose spellings count as numbers:
    // surrounding spaces, a leading plus, a bare trailing dot, exponents and negative zero.
    const Case cases[] {
        { "abc", false, 0 }, { "", false, 0 }, { "1.5x", false, 0 }, { "inf", false, 0 }, { "-inf", false, 0 },
        { "nan", false, 0 }, { "1e999", false, 0 }, { "0x10", false, 0 }, { ".", false, 0 }, { "1e", false, 0 },
        { "20 30", false, 0 }, { "--5", false, 0 },
        { "12.5", true, 12.5f }, { "+.5", true, 0.5f }, { "3e1", true, 30.0f }, { " 20 ", true, 20.0f },
        { "0", true, 0.0f }, { "-0", true, 0.0f }, { "7.", true, 7.0f },
    };

    for (const auto& reader : readers)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (reader.name) + ", stored \"" + c.stored + "\"");
            BRNAudioPluginProcessor processor;
            // Both values start away from their defaults (70 against 50, 0.7 against 1). The test
            // can then tell a value left unchanged from one reset because it counted as missing.
            test::setParameter (processor, ParameterIds::fxAmount, 70.0f);
            test::setParameter (processor, ParameterIds::outputVolume, 0.7f);

            // This builds the tail of a child whose start "<PARAM id=\"...parameter" is written by
            // the caller. For the stored text "12.5", it gives `" value="12.5"/>`.
            const auto value = std::string ("\" value=\"") + c.stored + "\"/>";
            // In the invalid cases, a second child gives the output volume the same unreadable
            // value.
            const auto text = stateXml ("<PARAM id=\"mix_parameter" + value
                                        + (c.valid ? std::string() : "<PARAM id=\"output_volume_parameter" + value)
                                        + "<PARAM id=\"drive_parameter\" value=\"12.5\"/>");
            // The drive child is always valid, so the text as a whole is still taken even when one
            // value is unreadable.
            EXPECT_TRUE (reader.load (processor, text, file.getFile()));
            // An unreadable value behaves like an absent entry: the FX amount becomes its default
            // of 50, not 70 and not some partial parse. For example, "1.5x" leads to 50, while "
            // 20 " leads to 20.
            EXPECT_NEAR (test::getParameter (processor, ParameterIds::fxAmount), c.valid ? c.fxAmount : 50.0f, 1.0e-4f);
            // The volume is exactly 1 in every case. In the valid cases it has no child at all,
            // and it still moves from 0.7 to its default, so a restore resets every parameter that
            // the text does not give a usable value.
            EXPECT_EQ (test::getParameter (processor, ParameterIds::outputVolume), 1.0f);
            EXPECT_NEAR (test::getParameter (processor, ParameterIds::drive), 12.5f, 1.0e-4f);
        }
}

// The texts are read on the small stack under the 20-second wait, so a parser that stops making
// progress fails the assertion instead of hanging the run.
TEST_F (DamagedState, InstructionsAndCommentsBeforeTextOrReferencesAreReadAtOnce)
{
    // Where the framework's parser stopped making progress: a processing
    // instruction followed, after white space or comments, by text or a
    // reference inside an element.
    const std::string volume = "<PARAM id=\"output_volume_parameter\" value=\"0.3\"/>";
    const std::string drive = "<PARAM id=\"drive_parameter\" value=\"12.5\"/>";
    const struct { const char* what; std::string text; } cases[] {
        { "an instruction, then text", "<kalu>" + volume + "<?x?>t" + drive + "</kalu>" },
        { "an instruction between children, then white space and text", stateXml (volume + "<?x?>\r\n  t" + drive) },
        { "an instruction inside a child, then text", stateXml ("<PARAM id=\"output_volume_parameter\" value=\"0.3\"><?x?>t</PARAM>" + drive) },
        { "text, an instruction, text", stateXml (volume + "t<?x?>t" + drive) },
        { "two instructions, then text", stateXml (volume + "<?x?><?y?>t" + drive) },
        { "an instruction and a comment, then text", stateXml (volume + "<?x?><!-- c -->t" + drive) },
        { "an instruction, then a reference", stateXml (volume + "<?x?>&amp;" + drive) },
        { "an instruction, then a character reference", stateXml (volume + "<?x?>&#0065;" + drive) },
        { "an instruction, then a CDATA section and text", stateXml (volume + "<?x?><![CDATA[ <a> ]]>t" + drive) },
    };

    for (const auto& reader : readers)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (reader.name) + ", " + c.what);
            BRNAudioPluginProcessor processor;
            // This starts as false here, because these texts must be taken.
            bool taken = false;
            ASSERT_TRUE (runOnSmallStack ([&] { taken = reader.load (processor, c.text, file.getFile()); }));
            EXPECT_TRUE (taken);
            EXPECT_NEAR (test::getParameter (processor, ParameterIds::outputVolume), 0.3f, 1.0e-6f);
            EXPECT_NEAR (test::getParameter (processor, ParameterIds::drive), 12.5f, 1.0e-4f);
        }
}

// Every text here either breaks the format or has more than one reading, such as a repeated
// attribute. Each must be refused as a whole.
TEST_F (DamagedState, TextsThatAreNotWellFormedOrReadInMoreThanOneWayChangeNothing)
{
    const std::string volume = "<PARAM id=\"output_volume_parameter\" value=\"0.3\"/>";
    const struct { const char* what; std::string text; } cases[] {
        // One value would play, the other would be saved.
        { "a value given twice", stateXml ("<PARAM id=\"drive_parameter\" value=\"10\" value=\"20\"/>" + volume) },
        { "a value given twice, quoted both ways", stateXml (volume + "<PARAM id='drive_parameter' value='10' value=\"20\"/>") },
        { "an id given twice", stateXml (volume + "<PARAM id=\"drive_parameter\" id=\"mix_parameter\" value=\"10\"/>") },
        { "an attribute of the root given twice", "<kalu a=\"1\" a=\"2\">" + volume + "</kalu>" },
        { "an end tag closing another element", stateXml ("<PARAM id=\"output_volume_parameter\" value=\"0.3\"></PARM>") },
        { "the root closed by another name", "<kalu>" + volume + "</kal>" },
        { "a root that never ends", "<kalu>" + volume },
        { "a child that never ends", "<kalu><PARAM id=\"output_volume_parameter\" value=\"0.3\">" },
        { "a name starting with a digit", stateXml (volume + "<1PARAM id=\"x\"/>") },
        { "a reference to the zero character", stateXml (volume + "<PARAM id=\"x\" value=\"&#0;\"/>") },
        { "a reference to a surrogate", stateXml (volume + "<PARAM id=\"x\" value=\"&#xD800;\"/>") },
        { "a reference beyond Unicode", stateXml (volume + "<PARAM id=\"x\" value=\"&#x110000;\"/>") },
        { "a reference with no digits", stateXml (volume + "<PARAM id=\"x\" value=\"&#;\"/>") },
        { "an entity of no document type", stateXml (volume + "<PARAM id=\"x\" value=\"&nope;\"/>") },
        { "text with a bare ampersand", stateXml (volume + "a & b") },
        { "a document type before the root", "<!DOCTYPE kalu><kalu>" + volume + "</kalu>" },
        { "an unfinished instruction", stateXml (volume + "<?x") },
        { "an unfinished comment", stateXml (volume + "<!-- c") },
        { "an unfinished CDATA section", stateXml (volume + "<![CDATA[ x") },
        { "a text cut inside a tag", stateXml ("").substr (0, declaration.size() + 4) },
        { "a UTF-8 sequence cut at the end of a value", stateXml (volume + "<PARAM id=\"x\" value=\"\xe2\x82\"/>") },
        { "an encoded surrogate", stateXml (volume + "<PARAM id=\"x\" value=\"\xed\xa0\x80\"/>") },
    };

    for (const auto& reader : readers)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (reader.name) + ", " + c.what);
            BRNAudioPluginProcessor processor;
            // Volume 0.7 and drive 33 differ from every value in the cases, so a partial take of
            // the 0.3 or 10/20 values would show.
            test::setParameter (processor, ParameterIds::outputVolume, 0.7f);
            test::setParameter (processor, ParameterIds::drive, 33.0f);
            const auto before = statetest::values (processor);
            // The whole serialised tree is compared as well as the parameter values. This also
            // catches changes to properties that are not parameters.
            const auto tree = processor.valueTreeState.copyState().toXmlString();

            // A refusal must be reported as false, not only leave the values alone.
            EXPECT_FALSE (reader.load (processor, c.text, file.getFile()));
            statetest::expectNear (statetest::values (processor), before, c.what);
            EXPECT_EQ (processor.valueTreeState.copyState().toXmlString(), tree);
        }
}

// The cases bracket the float limits. "3.4028235e38" rounds to the largest float, while
// "3.4028236e38" and "3.5e38" overflow and count as missing. "7.006492321624086e-46" rounds up to
// the smallest denormal, while "...085e-46" rounds to zero. A value of zero counts as missing only
// when the digits themselves are not zero, as "0e4294967297" shows.
TEST_F (DamagedState, NumberWhoseFloatIsInfiniteOrZeroCountsAsMissing)
{
    // FX Amount: default 50, from 0 to 100 without steps.
    const struct { std::string stored; bool valid; float fxAmount; } cases[] {
        { "1e4294967297", false, 0 }, { "1e-4294967297", false, 0 }, { "1e39", false, 0 }, { "-1e39", false, 0 },
        { "3.5e38", false, 0 }, { "3.4028236e38", false, 0 }, { "1e-50", false, 0 }, { "7.006492321624085e-46", false, 0 },
        { std::string (1000, '7'), false, 0 }, { "0." + std::string (1000, '0') + "1", false, 0 },
        { "0e4294967297", true, 0 }, { "12.5" + std::string (1000, '0'), true, 12.5f },
        { std::string (1000, '0') + "12.5", true, 12.5f }, { "125e-1", true, 12.5f }, { "1.25E+0001", true, 12.5f },
        { "0.1250000000000000e2", true, 12.5f }, { "12345678901234567e-15", true, 12.345678901234567f },
        { "1.00000000000000001", true, 1.0f }, { "3e38", true, 100.0f }, { "3.4028235e38", true, 100.0f },
        { "1e-44", true, 0.0f }, { "7.006492321624086e-46", true, 0.0f },
    };

    for (const auto& reader : readers)
        for (const auto& c : cases)
        {
            // Only the first 40 characters go into the trace, because some stored numbers are
            // 1,000 digits long.
            SCOPED_TRACE (std::string (reader.name) + ", stored \"" + c.stored.substr (0, 40) + "\"");
            BRNAudioPluginProcessor processor;
            test::setParameter (processor, ParameterIds::fxAmount, 70.0f);

            const auto text = stateXml ("<PARAM id=\"mix_parameter\" value=\"" + c.stored
                                        + "\"/><PARAM id=\"drive_parameter\" value=\"12.5\"/>");
            EXPECT_TRUE (reader.load (processor, text, file.getFile()));
            // A finite value beyond the range is clamped: "3e38" gives 100, the top of the FX
            // amount. A denormal such as "1e-44" gives 0, within the tolerance.
            EXPECT_NEAR (test::getParameter (processor, ParameterIds::fxAmount), c.valid ? c.fxAmount : 50.0f, 1.0e-4f);
            EXPECT_NEAR (test::getParameter (processor, ParameterIds::drive), 12.5f, 1.0e-4f);
        }
}

TEST (StateNumbers, NumberOfAnyLengthReadsAsTheFloatNearestToIt)
{
    // This is the float right after 1.0f, the result for digits that lie just past half-way
    // between 1 and it.
    const auto above = std::nextafter (1.0f, 2.0f);
    const struct { const char* what; std::string stored; float expected; } cases[] {
        { "a float printed with 20 decimals", "0.60000002384185791016", 0.6f },
        { "a whole number short of 20 nines", "29.999999999999999999", 30.0f },
        { "a third to 40 places", "0." + std::string (40, '3'), 1.0f / 3.0f },
        { "a one with 300 zeros, scaled back", "1" + std::string (300, '0') + "e-300", 1.0f },
        { "400 nines, scaled to just below 100", std::string (400, '9') + "e-398", 100.0f },
        { "200,000 fours, scaled to 4.4...", std::string (200000, '4') + "e-199999", 4.4444446f },
        { "negative, with zeros on both sides", "-000" + std::string (5000, '0') + "2.5" + std::string (5000, '0') + "e0", -2.5f },
        // Half-way between 1 and the next float: ties round to the even one,
        // the smallest excess anywhere in the digits rounds up, as does the
        // 17-digit text that a double would round onto the half-way point.
        { "half-way between two floats", "1.000000059604644775390625", 1.0f },
        { "just past half-way, 1000 digits on", "1.000000059604644775390625" + std::string (1000, '0') + "1", above },
        { "just short of half-way", "1.000000059604644775390624" + std::string (1000, '9'), 1.0f },
        { "the 17 digits nearest half-way, above it", "1.0000000596046448", above },
        { "the largest float as the framework writes it", "3.4028235e38", std::numeric_limits<float>::max() },
        { "just past half the smallest float", "7.006492321624086e-46", std::numeric_limits<float>::denorm_min() },
    };

    for (const auto& c : cases)
    {
        // The number is parsed directly, without a reader. An empty result would mean the text was
        // not accepted as a number.
        const auto number = StateXml::readNumber (c.stored);
        ASSERT_TRUE (number.has_value()) << c.what;
        // The comparison is exact, not within a tolerance, because correct rounding yields one
        // particular float.
        EXPECT_EQ (*number, c.expected) << c.what;
    }
}

TEST (StateNumbers, NoFloatIsWrittenWiderThanARestoreLeavesRoomFor)
{
    // Every exponent with mantissas of all kinds, both signs, and the floats
    // around the powers of ten where the writer changes its form.
    std::mt19937 random (2026);
    std::vector<float> floats;

    // Exponents 0 to 254 cover zero, the denormals and every finite float. Exponent 255 (infinity
    // and NaN) is left out. The first of each group of 40 uses the fixed mantissa pattern and the
    // other 39 use random mantissas, giving 255 × 6 × 40 = 61,200 floats.
    for (juce::uint32 exponent = 0; exponent < 255; ++exponent)
        for (const auto mantissa : { 0u, 1u, 0x7fffffu, 0x555555u, 0x2aaaaau, 0x400000u })
            for (juce::uint32 k = 0; k < 40; ++k)
            {
                // The sign bit is always clear here; negative values come from the negation in the
                // loop below.
                const auto bits = (exponent << 23) | (k == 0 ? mantissa : (juce::uint32) random() & 0x7fffffu);
                float f;
                // memcpy reinterprets the bit pattern as a float without breaking aliasing rules.
                std::memcpy (&f, &bits, sizeof f);
                floats.push_back (f);
            }

    // The loop steps toward zero before pushing, so the power of ten itself is not added, only the
    // 64 floats just below it.
    for (const auto power : { 1.0e-5f, 1.0e-4f, 1.0e-3f, 0.1f, 1.0f, 10.0f, 1.0e5f, 1.0e6f })
        for (auto f = power, n = 0.0f; n < 64.0f; ++n)
            floats.push_back (f = std::nextafter (f, 0.0f));

    size_t widest = 0;

    for (const auto f : floats)
        for (const auto v : { f, -f })
            widest = std::max (widest, (size_t) juce::var ((double) v).toString().length());

    // The test requires equality, not just "at most". A constant smaller than the widest text
    // fails, and so does a larger one.
    EXPECT_EQ (widest, (size_t) StateRestore::widestValueText);
}

TEST_F (DamagedState, LongNumbersPlayAsTheirShortForms)
{
    const auto text = stateXml ("<PARAM id=\"output_volume_parameter\" value=\"0.60000002384185791016\"/>"
                                "<PARAM id=\"drive_parameter\" value=\"29.999999999999999999\"/>");

    for (const auto& reader : readers)
    {
        SCOPED_TRACE (reader.name);
        BRNAudioPluginProcessor processor;
        EXPECT_TRUE (reader.load (processor, text, file.getFile()));
        // The exact equality shows that the 20-digit texts land on the same floats as their short
        // forms, 0.6f and 30.0f.
        EXPECT_EQ (test::getParameter (processor, ParameterIds::outputVolume), 0.6f);
        EXPECT_EQ (test::getParameter (processor, ParameterIds::drive), 30.0f);
    }
}

namespace
{
    // Every parameter with a value, as the plug-in saves them: its default,
    // or for one of them another value or (nullptr) none.
    std::string everyParameter (const juce::String& otherId = {}, const char* otherValue = nullptr)
    {
        std::string children;

        // There is one child per row of the parameter table, in table order.
        for (const auto& row : parameterTable())
        {
            children += "<PARAM id=\"" + row.id.toStdString() + "\"";

            // Other parameters get their default as juce::String writes it. The chosen parameter
            // gets the given text, or no value attribute at all when otherValue is nullptr.
            if (row.id != otherId)
                children += " value=\"" + juce::String (row.defaultValue).toStdString() + "\"";
            else if (otherValue != nullptr)
                children += " value=\"" + std::string (otherValue) + "\"";

            children += "/>";
        }

        return children;
    }

    // A child with a long tag and long attributes: each line break the
    // preset writer puts between two of them repeats the tag's width.
    std::string wideChild (int attributes)
    {
        // The tag name alone is 2,000 bytes, so each line break that the preset writer puts
        // between attributes adds that much again to the saved form.
        std::string child = "<" + std::string (2000, 'c');

        for (int i = 0; i < attributes; ++i)
            child += " a" + std::to_string (i) + "=\"" + std::string (62, 'v') + "\"";

        return child + "/>";
    }
}

TEST_F (DamagedState, TextsBeyondTheReadersBoundsAreRefusedAndTextsAtThemRead)
{
    // A comment pads the text to a given length; empty children use up names.
    const auto padded = [] (size_t length)
    {
        const auto text = stateXml ("<PARAM id=\"output_volume_parameter\" value=\"0.3\"/><!---->");
        // Spaces are inserted before the last ten characters, so they fall inside the empty
        // comment. The text comes to exactly `length` bytes, which must be at least its unpadded
        // size.
        return text.substr (0, text.size() - 10) + std::string (length - text.size(), ' ') + text.substr (text.size() - 10);
    };
    // The root and every parameter's element with its attributes, then
    // children of one name each up to the given number of names.
    const auto withNames = [] (int names, const std::string& parameters)
    {
        auto children = parameters;
        // The count of names is the number of parameter elements plus one for each '=', which
        // means one per attribute. The values are numbers and contain no '='.
        const auto parameterNames = (int) parameterTable().size()
                                    + juce::String (parameters).retainCharacters ("=").length();

        // The first name is the root's, and each "<a/>" adds one more until the total equals
        // `names`.
        for (int i = 1 + parameterNames; i < names; ++i)
            children += "<a/>";

        return stateXml (children);
    };
    const auto all = everyParameter (ParameterIds::outputVolume, "0.3");
    // This finds drive's child exactly as everyParameter writes it, with a value of juce::String
    // (0.0f), and swaps it for a child without a value. If that text is not present, find does not
    // match it.
    const auto driveWithoutValue = [&]
    {
        auto text = all;
        const auto drive = "<PARAM id=\"drive_parameter\" value=\"" + juce::String (0.0f).toStdString() + "\"/>";
        return text.replace (text.find (drive), drive.size(), "<PARAM id=\"drive_parameter\"/>");
    }();

    const struct { const char* what; std::string text; bool read; } cases[] {
        { "the largest text", padded (StateXml::maximumBytes), true },
        { "one byte more", padded (StateXml::maximumBytes + 1), false },
        { "as many names as are read", withNames (StateXml::maximumNames, all), true },
        { "one name more", withNames (StateXml::maximumNames + 1, all), false },
        // A restore gives the drive's entry its value, and with it one name more.
        { "as many names, one value missing", withNames (StateXml::maximumNames, driveWithoutValue), false },
        { "one name fewer, one value missing", withNames (StateXml::maximumNames - 1, driveWithoutValue), true },
    };

    for (const auto& reader : readers)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (reader.name) + ", " + c.what);
            BRNAudioPluginProcessor processor;
            test::setParameter (processor, ParameterIds::outputVolume, 0.7f);
            // The reader's answer must match the expected one, and the volume shows whether the
            // text was actually applied.
            EXPECT_EQ (reader.load (processor, c.text, file.getFile()), c.read);
            EXPECT_NEAR (test::getParameter (processor, ParameterIds::outputVolume), c.read ? 0.3f : 0.7f, 1.0e-6f);
        }
}

TEST_F (DamagedState, TextWhoseSavedFormWouldLieBeyondTheBoundsIsRefusedAndAnyOtherSavesAsItReads)
{
    // What the tree keeps grows when it is saved: the entries a restore adds
    // for the parameters a text lacks, characters the writer spells as
    // references, line breaks between long attributes. The refused texts
    // are within the reader's bounds as they come in; the same shapes a
    // little smaller are read, and save as texts that read again.
    const std::string fxAmount = "<PARAM id=\"mix_parameter\" value=\"20\"/>";
    // Every parameter is written with its default, except the FX amount at 20.
    const auto all = everyParameter (ParameterIds::fxAmount, "20");
    std::string attributes;

    // The attributes are 1,900 empty ones, a0 to a1899. They add names and add to the saved form
    // while keeping the text small.
    for (int i = 0; i < 1900; ++i)
        attributes += " a" + std::to_string (i) + "=\"\"";

    const struct { const char* what; std::string text; bool read; } cases[] {
        { "one parameter among 1,950 unknown children", stateXml (fxAmount + statetest::repeated ("<u/>", 1950)), false },
        { "one parameter among 1,800 unknown children", stateXml (fxAmount + statetest::repeated ("<u/>", 1800)), true },
        { "one parameter given 680 times", stateXml (statetest::repeated (fxAmount, 680)), false },
        { "one parameter given 600 times", stateXml (statetest::repeated (fxAmount, 600)), true },
        { "one parameter with 1,900 attributes more", stateXml ("<PARAM id=\"mix_parameter\" value=\"20\"" + attributes + "/>"), false },
        { "a root attribute of 43,400 letters beyond ASCII",
          declaration + "<kalu note=\"" + statetest::repeated ("\xc3\xa9", 43400) + "\">" + fxAmount + "</kalu>", false },
        { "a root attribute of 40,000 letters beyond ASCII",
          declaration + "<kalu note=\"" + statetest::repeated ("\xc3\xa9", 40000) + "\">" + fxAmount + "</kalu>", true },
        { "an attribute of 70,000 tabs and line breaks", stateXml (all + "<PARAM id=\"later_parameter\" note=\""
                                                                   + statetest::repeated ("\t\n", 35000) + "\"/>"), false },
        { "an attribute of 50,000 tabs and line breaks", stateXml (all + "<PARAM id=\"later_parameter\" note=\""
                                                                   + statetest::repeated ("\t\n", 25000) + "\"/>"), true },
        { "an attribute of 45,000 double quotes in single quotes", stateXml (all + "<u note='" + std::string (45000, '"') + "'/>"), false },
        { "an attribute of 40,000 double quotes in single quotes", stateXml (all + "<u note='" + std::string (40000, '"') + "'/>"), true },
        { "a long tag with 130 long attributes", stateXml (fxAmount + wideChild (130)), false },
        { "a long tag with 110 long attributes", stateXml (fxAmount + wideChild (110)), true },
    };

    // These two processors are shared across all cases and used by expectReadsBackAsSaved to read
    // back the saved form.
    BRNAudioPluginProcessor stateReader, presetReader;
    const juce::TemporaryFile saved (".zorv");

    for (const auto& reader : readers)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (reader.name) + ", " + c.what);
            // Every text fits within the reader's byte bound on input. Any refusal must therefore
            // come from the size of the saved form, not from the input.
            ASSERT_LE (c.text.size(), StateXml::maximumBytes);
            BRNAudioPluginProcessor processor;
            test::setParameter (processor, ParameterIds::fxAmount, 70.0f);
            // The tree before the load is kept so that a refused text can be shown to leave the
            // state entirely untouched.
            const auto tree = processor.valueTreeState.copyState().toXmlString();

            ASSERT_EQ (reader.load (processor, c.text, file.getFile()), c.read);

            if (! c.read)
            {
                // After a refusal, both the value and the whole tree are unchanged. The loop then
                // skips the round trip, which applies only to texts that were read.
                EXPECT_EQ (test::getParameter (processor, ParameterIds::fxAmount), 70.0f);
                EXPECT_EQ (processor.valueTreeState.copyState().toXmlString(), tree);
                continue;
            }

            EXPECT_EQ (test::getParameter (processor, ParameterIds::fxAmount), 20.0f);
            // A text that was read must save as a text the state block and preset readers both
            // take again.
            statetest::expectReadsBackAsSaved (processor, stateReader, presetReader, saved.getFile());
        }
}

TEST_F (DamagedState, TextReadAtTheBoundStillSavesAsATextThatReadsWhenEveryValueIsAtItsWidest)
{
    // The values the flush writes as the parameters move are part of the
    // saved text: a text read near the bound must leave room for the longest.
    // The root attribute grows until the text is refused; the last one read
    // then saves every parameter at the value of its range that the writer
    // spells with the most characters.
    const auto withNote = [] (size_t letters)
    {
        return declaration + "<kalu note=\"" + statetest::repeated ("\xc3\xa9", letters) + "\"/>";
    };

    BRNAudioPluginProcessor processor;
    // Each letter is two UTF-8 bytes, so maximumBytes / 2 letters already exceeds the byte bound
    // and starts out as refused. Zero letters starts as read.
    size_t read = 0, refused = StateXml::maximumBytes / 2;

    // This is a binary search that keeps withNote (read) taken and withNote (refused) refused. It
    // stops when the two counts are adjacent, so `read` is the largest note that is taken.
    while (refused - read > 1)
    {
        const auto middle = (read + refused) / 2;
        // ValueTree copies share one tree and compare by identity. The comparison below is equal
        // only when the restore put no new tree in place, which means the text was refused.
        const auto before = processor.valueTreeState.state;
        statetest::restore (processor, statetest::block (withNote (middle)));
        (processor.valueTreeState.state == before ? refused : read) = middle;
    }

    // The bound must still leave room for more than 40,000 two-byte letters.
    ASSERT_GT (read, 40000u);
    // The note at the largest count that is still taken is restored as the starting state.
    statetest::restore (processor, statetest::block (withNote (read)));

    for (const auto& row : parameterTable())
    {
        auto* parameter = processor.valueTreeState.getParameter (row.id);
        float widest = 0.0f;
        int widestLength = 0;

        // The scan covers 4,097 evenly spaced normalised values, plus the same spacing scaled into
        // the lowest thousandth, where plain values may need more digits. It keeps the first value
        // whose text is the longest.
        for (int i = 0; i <= 4096; ++i)
            for (const auto n : { (float) i / 4096.0f, 1.0e-3f * (float) i / 4096.0f })
                if (const auto plain = parameter->convertFrom0to1 (n); juce::var ((double) plain).toString().length() > widestLength)
                {
                    widest = n;
                    widestLength = juce::var ((double) plain).toString().length();
                }

        // setValueNotifyingHost puts each parameter at its widest value, so the state saved next
        // holds the longest value texts possible.
        parameter->setValueNotifyingHost (widest);
    }

    BRNAudioPluginProcessor stateReader, presetReader;
    // Even with every value at its widest, the saved form must still be read by fresh state block
    // and preset readers.
    statetest::expectReadsBackAsSaved (processor, stateReader, presetReader, file.getFile());
}
