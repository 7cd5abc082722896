// Preset files: the exact text the writer produces, which files the readers
// accept, and that neither a refused file nor a failed write loses anything.

#include "engine/PresetFile.h"
#include "unit/StateTestHelpers.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <iostream>
#include <sys/resource.h>

namespace
{
    using Loader = bool (*) (juce::AudioProcessorValueTreeState&, const juce::File&);

    // Runs each reader case through both entry points, with a name for the failure trace.
    const std::pair<const char*, Loader> loaders[] {
        { "chosen file", &PresetFile::loadChosenFile },
        { "listed file", &PresetFile::loadListedFile },
    };

    // Reads the whole file as raw bytes. The final zero byte survives into the string, as the
    // checks on original.back() rely on.
    std::string contents (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return statetest::text (data);
    }

    // The ASSERT only ends this helper; the calling test goes on after a failed write.
    void replaceFile (const juce::File& file, const std::string& bytes)
    {
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    }

    std::string replaceAll (std::string s, const std::string& from, const std::string& to)
    {
        // The search resumes after the text just inserted, so a replacement that contains the
        // searched text cannot loop. For example, "\r\n" becomes "\n".
        for (auto pos = s.find (from); pos != std::string::npos; pos = s.find (from, pos + to.size()))
            s.replace (pos, from.size(), to);

        return s;
    }

    juce::StringArray namesIn (const juce::File& directory)
    {
        juce::StringArray names;

        // Lists both files and directories, non-recursively, so a stray temporary file or folder
        // left by the writer would be seen.
        for (const auto& entry : juce::RangedDirectoryIterator (directory, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());

        // Case-sensitive sort, so capitals come first: "Folder.zorv" sorts before "plain-file".
        names.sort (false);
        return names;
    }

    struct PresetFiles : ::testing::Test
    {
        juce::File directory;

        void SetUp() override
        {
            // One directory per case: ctest runs the cases as parallel processes.
            directory = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("zorv-preset-test-" + juce::Uuid().toString());
            ASSERT_TRUE (directory.createDirectory());
        }

        void TearDown() override
        {
            // Clears read-only flags down the tree first, since a case may leave a folder
            // read-only and deleting it would then fail.
            directory.setReadOnly (false, true);
            directory.deleteRecursively();
        }

        juce::File file (const char* name) const { return directory.getChildFile (name); }
    };
}

TEST_F (PresetFiles, WriterProducesIndentedTextWithCrLfAndOneZeroByte)
{
    BRNAudioPluginProcessor processor;
    // Set and written at once: the writer must bring the tree up to date itself.
    test::setParameter (processor, "hp_parameter", 1000.0f);
    test::setParameter (processor, "drive_parameter", 25.0f);
    test::setParameter (processor, "lfo2_type", 2.0f);
    test::setParameter (processor, "mix_parameter", 75.0f);
    test::setParameter (processor, "output_volume_parameter", 0.0f);
    test::setParameter (processor, "stereo_width_parameter", 0.5f);

    // The framework keeps the children in the order of the parameter IDs;
    // those nobody set hold their defaults.
    const char expected[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<kalu>\r\n"
        "  <PARAM id=\"bit_depth_parameter\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"crossfade_parameter\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"crush_on_parameter\" value=\"1.0\"/>\r\n"
        "  <PARAM id=\"drive_on_parameter\" value=\"1.0\"/>\r\n"
        "  <PARAM id=\"drive_parameter\" value=\"25.0\"/>\r\n"
        "  <PARAM id=\"envelope_follower_parameter\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"filter_cutoff_parameter\" value=\"20000.0\"/>\r\n"
        "  <PARAM id=\"filter_resonance_parameter\" value=\"0.7070000171661377\"/>\r\n"
        "  <PARAM id=\"hp_parameter\" value=\"1000.0\"/>\r\n"
        "  <PARAM id=\"hp_resonance_parameter\" value=\"0.7070000171661377\"/>\r\n"
        "  <PARAM id=\"latch_parameter\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo0\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo0_amount\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo0_reset\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo0_sub\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo0_switch\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo0_sync\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo0_type\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo1\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo1_amount\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo1_reset\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo1_sub\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo1_switch\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo1_sync\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo1_type\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo2\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo2_amount\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo2_reset\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo2_sub\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo2_switch\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo2_sync\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo2_type\" value=\"2.0\"/>\r\n"
        "  <PARAM id=\"lfo3\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo3_amount\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo3_reset\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo3_sub\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo3_switch\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo3_sync\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo3_type\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo4\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo4_amount\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo4_reset\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo4_sub\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo4_switch\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo4_sync\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo4_type\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo5\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo5_amount\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo5_reset\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo5_sub\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo5_switch\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo5_sync\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lfo5_type\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"local_mix0\" value=\"1.0\"/>\r\n"
        "  <PARAM id=\"local_mix1\" value=\"1.0\"/>\r\n"
        "  <PARAM id=\"local_mix2\" value=\"1.0\"/>\r\n"
        "  <PARAM id=\"local_mix3\" value=\"1.0\"/>\r\n"
        "  <PARAM id=\"local_mix4\" value=\"1.0\"/>\r\n"
        "  <PARAM id=\"low_pass_on_parameter\" value=\"1.0\"/>\r\n"
        "  <PARAM id=\"mix_parameter\" value=\"75.0\"/>\r\n"
        "  <PARAM id=\"output_volume_parameter\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"oversampling_parameter\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"stereo_width_parameter\" value=\"0.5\"/>\r\n"
        "  <PARAM id=\"zorv_on_parameter\" value=\"1.0\"/>\r\n"
        "  <PARAM id=\"zorv_parameter\" value=\"0.0\"/>\r\n"
        "</kalu>\r\n";

    const auto target = file ("Known.zorv");
    // The writer works from the value tree state alone, not from the processor.
    const auto result = PresetFile::write (processor.valueTreeState, target);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    // sizeof takes the literal's terminating zero: the file's final byte.
    EXPECT_EQ (contents (target), std::string (expected, sizeof (expected)));
    // No temporary or backup file may remain after a successful write.
    EXPECT_EQ (namesIn (directory), juce::StringArray ("Known.zorv")) << "nothing may be left beside the preset";
}

TEST_F (PresetFiles, WriterReplacesALongerExistingFileCompletely)
{
    BRNAudioPluginProcessor processor;
    statetest::setDistinctValues (processor, 0);

    const auto fresh = file ("Fresh.zorv");
    const auto existing = file ("Existing.zorv");
    // 20000 bytes is far longer than a preset, so a write that overwrote in place without
    // truncating would leave a tail of 'x' behind.
    replaceFile (existing, std::string (20000, 'x'));

    ASSERT_TRUE (PresetFile::write (processor.valueTreeState, fresh).wasOk());
    ASSERT_TRUE (PresetFile::write (processor.valueTreeState, existing).wasOk());

    // The overwritten file must be byte for byte the same as a new file written from the same
    // state.
    EXPECT_EQ (contents (existing), contents (fresh));
    EXPECT_EQ (namesIn (directory), juce::StringArray ("Existing.zorv", "Fresh.zorv"));
}

TEST_F (PresetFiles, EveryValueReachesAnotherInstanceThroughBothReaders)
{
    BRNAudioPluginProcessor source;
    statetest::setDistinctValues (source, 0);
    const auto preset = file ("Round.zorv");
    ASSERT_TRUE (PresetFile::write (source.valueTreeState, preset).wasOk());

    for (const auto& [name, load] : loaders)
    {
        SCOPED_TRACE (name);
        BRNAudioPluginProcessor target;
        // The target first gets the values from setDistinctValues with 1 instead of 0, so a value
        // a reader leaves untouched shows up as a mismatch.
        statetest::setDistinctValues (target, 1);

        EXPECT_TRUE (load (target.valueTreeState, preset));
        statetest::expectNear (statetest::values (target), statetest::values (source), name);
    }
}

TEST_F (PresetFiles, LineBreaksAndTheFinalZeroByteDoNotMatter)
{
    BRNAudioPluginProcessor source;
    statetest::setDistinctValues (source, 0);
    const auto written = file ("Written.zorv");
    ASSERT_TRUE (PresetFile::write (source.valueTreeState, written).wasOk());

    const auto original = contents (written);
    // The writer must end the file with a zero byte; the variants below are built by dropping it.
    ASSERT_EQ (original.back(), '\0');
    const auto withoutZero = original.substr (0, original.size() - 1);

    // Each variant must load to the same values: CRLF or LF line breaks, with or without the
    // trailing zero.
    const std::pair<const char*, std::string> variants[] {
        { "as written", original },
        { "without the zero byte", withoutZero },
        { "LF line breaks", replaceAll (original, "\r\n", "\n") },
        { "LF line breaks, no zero byte", replaceAll (withoutZero, "\r\n", "\n") },
    };

    for (const auto& [name, bytes] : variants)
    {
        SCOPED_TRACE (name);
        const auto variant = file ("Variant.zorv");
        replaceFile (variant, bytes);

        BRNAudioPluginProcessor target;
        statetest::setDistinctValues (target, 1);

        ASSERT_TRUE (PresetFile::loadListedFile (target.valueTreeState, variant));
        statetest::expectNear (statetest::values (target), statetest::values (source), name);
    }
}

TEST_F (PresetFiles, AUtf8ByteOrderMarkIsReadAndUtf16IsRefusedLikeAnyUnreadableFile)
{
    BRNAudioPluginProcessor source;
    statetest::setDistinctValues (source, 0);
    const auto written = file ("Written.zorv");
    ASSERT_TRUE (PresetFile::write (source.valueTreeState, written).wasOk());
    const auto original = contents (written);

    // As a text editor saves the text: UTF-16 with its mark, little or big end first.
    const auto utf16 = [&original] (bool bigEndian)
    {
        // The UTF-16 byte order mark comes first, in the chosen byte order.
        std::string bytes = bigEndian ? "\xfe\xff" : "\xff\xfe";
        // Drops the trailing zero byte before conversion, so it is not encoded as text.
        const auto text = juce::String::fromUTF8 (original.data(), (int) original.size() - 1);

        for (auto* p = text.toUTF16().getAddress(); *p != 0; ++p)
        {
            // Splits each UTF-16 code unit into its two bytes, then orders them by endianness.
            const auto low = (char) (*p & 0xff), high = (char) (*p >> 8);
            bytes += bigEndian ? std::string { high, low } : std::string { low, high };
        }

        return bytes;
    };

    // One UTF-8 mark is accepted, in either line-break style. A second mark, or any UTF-16
    // encoding, makes the file unreadable.
    const struct { const char* what; std::string bytes; bool read; } cases[] {
        { "UTF-8 with a mark", "\xef\xbb\xbf" + original, true },
        { "UTF-8 with a mark, LF line breaks, no zero byte",
          "\xef\xbb\xbf" + replaceAll (original.substr (0, original.size() - 1), "\r\n", "\n"), true },
        { "UTF-8 with two marks", "\xef\xbb\xbf\xef\xbb\xbf" + original, false },
        { "UTF-16, little end first", utf16 (false), false },
        { "UTF-16, big end first", utf16 (true), false },
    };

    for (const auto& [name, load] : loaders)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (name) + ", " + c.what);
            const auto variant = file ("Variant.zorv");
            replaceFile (variant, c.bytes);

            BRNAudioPluginProcessor target;
            statetest::setDistinctValues (target, 1);
            const auto before = statetest::values (target);

            EXPECT_EQ (load (target.valueTreeState, variant), c.read);
            // A refused file must leave every value as it was before the load.
            statetest::expectNear (statetest::values (target), c.read ? statetest::values (source) : before, c.what);
        }
}

TEST_F (PresetFiles, FilesThatAreNotPresetsChangeNothing)
{
    BRNAudioPluginProcessor source;
    statetest::setDistinctValues (source, 0);
    const auto written = file ("Source.zorv");
    ASSERT_TRUE (PresetFile::write (source.valueTreeState, written).wasOk());
    const auto text = contents (written);

    const auto withRoot = [&text] (const std::string& root)
    {
        // Renames the root in both the opening and the closing tag. Only the exact lowercase
        // "kalu" is accepted, so "KALU" and "Kalu" are refused.
        return replaceAll (replaceAll (text, "<kalu>", "<" + root + ">"), "</kalu>", "</" + root + ">");
    };

    juce::MemoryBlock stateBlock;
    source.getStateInformation (stateBlock);

    // Each entry must be refused by both readers. The list covers other roots, empty or truncated
    // text, plain text, and the bytes that getStateInformation returns for the host.
    const std::pair<const char*, std::string> refused[] {
        { "root in capitals", withRoot ("KALU") },
        { "root capitalised", withRoot ("Kalu") },
        { "other root", withRoot ("other") },
        { "empty", "" },
        { "zero byte only", std::string (1, '\0') },
        { "plain text", "Zorv preset\r\n" },
        { "cut inside an element", text.substr (0, text.rfind ("/>")) },
        { "closing tag missing", text.substr (0, text.rfind ("</kalu>")) },
        { "host state block", statetest::text (stateBlock) },
    };

    for (const auto& [name, load] : loaders)
    {
        BRNAudioPluginProcessor target;
        statetest::setDistinctValues (target, 1);
        target.valueTreeState.copyState(); // brings the tree up to date before it is compared

        const auto before = statetest::values (target);
        // A handle to the current state tree, so the check below can tell whether the reader
        // swapped in a new tree.
        const auto tree = target.valueTreeState.state;
        const auto xml = tree.createXml();

        const auto expectUnchanged = [&] (const juce::File& candidate, const char* what)
        {
            SCOPED_TRACE (std::string (name) + ", " + what);
            EXPECT_FALSE (load (target.valueTreeState, candidate));
            EXPECT_EQ (statetest::values (target), before);
            // ValueTree equality compares identity, so this fails if the state was replaced even
            // by an identical tree.
            EXPECT_TRUE (target.valueTreeState.state == tree) << "the state tree was replaced";
            // Also checks the content, in case the reader changed the existing tree in place.
            EXPECT_TRUE (target.valueTreeState.state.createXml()->isEquivalentTo (xml.get(), false));
        };

        for (const auto& [what, bytes] : refused)
        {
            const auto candidate = file ("Candidate.zorv");
            replaceFile (candidate, bytes);
            expectUnchanged (candidate, what);
        }

        // A missing file, and below it a directory with a preset name, are refused like bad
        // contents.
        expectUnchanged (file ("Missing.zorv"), "missing file");

        const auto folder = file ("Folder.zorv");
        // A directory with a preset name must be refused like bad contents.
        ASSERT_TRUE (folder.createDirectory());
        expectUnchanged (folder, "directory");
    }
}

TEST_F (PresetFiles, ValueThatIsNotANumberGivesTheDefault)
{
    const auto preset = file ("Nan.zorv");
    // The file is otherwise well formed, so both readers must accept it.
    replaceFile (preset, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<kalu>\r\n"
                         "  <PARAM id=\"drive_parameter\" value=\"nan\"/>\r\n"
                         "  <PARAM id=\"mix_parameter\" value=\"NaN\"/>\r\n"
                         "  <PARAM id=\"zorv_parameter\" value=\"12.5\"/>\r\n"
                         "</kalu>\r\n" + std::string (1, '\0'));

    for (const auto& [name, load] : loaders)
    {
        SCOPED_TRACE (name);
        BRNAudioPluginProcessor target;
        statetest::setDistinctValues (target, 1);

        ASSERT_TRUE (load (target.valueTreeState, preset));
        // A "nan" value, in either spelling, leaves the parameter at its default: 0 for drive and
        // 50 for mix. A valid value in the same file, such as zorv at 12.5, is still applied.
        EXPECT_EQ (test::getParameter (target, "drive_parameter"), 0.0f);
        EXPECT_EQ (test::getParameter (target, "mix_parameter"), 50.0f);
        EXPECT_NEAR (test::getParameter (target, "zorv_parameter"), 12.5f, 1.0e-4f);
    }
}

TEST_F (PresetFiles, StateRestoredWithACapitalisedRootStillSavesPresetsThatLoad)
{
    BRNAudioPluginProcessor source;
    statetest::setDistinctValues (source, 0);
    juce::MemoryBlock data;
    source.getStateInformation (data);

    // Drops the block's first 8 bytes and its last byte to get the XML text that is edited. The
    // edited text goes back through statetest::block before it is restored.
    auto xml = statetest::text (data).substr (8, data.getSize() - 9);
    xml = replaceAll (replaceAll (xml, "<kalu>", "<KALU>"), "</kalu>", "</KALU>");

    BRNAudioPluginProcessor restored;
    // The host restore accepts the capitalised root, even though the preset readers refuse it.
    statetest::restore (restored, statetest::block (xml));

    const auto preset = file ("AfterHost.zorv");
    ASSERT_TRUE (PresetFile::write (restored.valueTreeState, preset).wasOk());
    // Whatever root the restored state carried, the writer must still produce the lowercase root
    // that the readers accept.
    EXPECT_NE (contents (preset).find ("\r\n<kalu>\r\n"), std::string::npos);

    BRNAudioPluginProcessor target;
    statetest::setDistinctValues (target, 1);
    EXPECT_TRUE (PresetFile::loadChosenFile (target.valueTreeState, preset));
    statetest::expectNear (statetest::values (target), statetest::values (source), "after a KALU state");
}

//==============================================================================
namespace
{
    // Permissions mean nothing to a privileged user (tests may run as root).
    bool permissionsAreEnforced (const juce::File& readOnlyDirectory)
    {
        // Tries to create a file in the read-only directory. If that works, permissions are not
        // enforced for this user; the probe is deleted either way.
        const auto probe = readOnlyDirectory.getChildFile ("probe");
        const auto created = probe.create().wasOk();
        probe.deleteFile();
        return ! created;
    }

    // Lets the process write at most `bytes` bytes into any file for a moment:
    // a full disk as far as the writer can tell, whoever runs the test.
    struct FileSizeLimit
    {
        explicit FileSizeLimit (rlim_t bytes)
        {
            // SIGXFSZ terminates the process by default when a write goes past the limit. Ignoring
            // it first makes the write fail with an error instead, which the writer must report.
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            getrlimit (RLIMIT_FSIZE, &previous);
            auto limited = previous;
            // Only the soft limit is lowered, so the destructor can raise it back to its old
            // value.
            limited.rlim_cur = bytes;
            // If setrlimit fails, applied stays false and the caller skips the case.
            applied = setrlimit (RLIMIT_FSIZE, &limited) == 0;
        }

        ~FileSizeLimit()
        {
            // The limit is restored before the handler, so nothing written after this point is
            // capped.
            setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

        rlimit previous {};
        void (*previousHandler) (int) = nullptr;
        bool applied = false;
    };
}

TEST_F (PresetFiles, FailedWriteIsReportedAndKeepsTheOldFile)
{
    BRNAudioPluginProcessor processor;
    statetest::setDistinctValues (processor, 0);
    // The old file must come through a failed write byte for byte.
    const std::string oldText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<kalu>\r\n</kalu>\r\n" + std::string (500, ' ');

    struct Case
    {
        const char* name;
        std::function<juce::Result (const juce::File& target)> write;
    };

    const Case cases[] {
        { "directory without write permission", [&] (const juce::File& target)
            {
                const auto folder = target.getParentDirectory();
                // Only the case's own folder is made read-only. The loop clears the flag again
                // after the write.
                folder.setReadOnly (true);

                if (permissionsAreEnforced (folder))
                    return PresetFile::write (processor.valueTreeState, target);

                folder.setReadOnly (false);
                // A result starting with "skipped" tells the loop to report the case and not check
                // it.
                return juce::Result::fail ("skipped: file permissions are not enforced for this user");
            } },
        { "disk full after a few bytes", [&] (const juce::File& target)
            {
                // The limit covers only this write; the destructor lifts it before the file is
                // read back.
                const FileSizeLimit limit (100);
                return limit.applied ? PresetFile::write (processor.valueTreeState, target)
                                     : juce::Result::fail ("skipped: no file size limit");
            } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A separate subfolder per case, named from the case name with hyphens in place of spaces.
        // namesIn then sees only that case's files.
        const auto folder = directory.getChildFile (juce::String (c.name).replaceCharacter (' ', '-'));
        ASSERT_TRUE (folder.createDirectory());
        const auto target = folder.getChildFile ("Kept.zorv");
        replaceFile (target, oldText);

        const auto result = c.write (target);
        // Cleared before anything is read or deleted, whether or not the write ran.
        folder.setReadOnly (false);

        if (result.getErrorMessage().startsWith ("skipped"))
        {
            std::cout << "[ NOTE     ] " << c.name << ": " << result.getErrorMessage() << std::endl;
            continue;
        }

        EXPECT_TRUE (result.failed());
        // The error message must name the full path of the file that could not be written.
        EXPECT_TRUE (result.getErrorMessage().contains (target.getFullPathName())) << result.getErrorMessage();
        EXPECT_EQ (contents (target), oldText);
        // A write that fails part way must not leave a partial or temporary file next to the old
        // one.
        EXPECT_EQ (namesIn (folder), juce::StringArray ("Kept.zorv")) << "a partial file was left behind";
    }
}

TEST_F (PresetFiles, WriteThatCannotCreateTheFileIsReported)
{
    BRNAudioPluginProcessor processor;

    const auto notAFolder = file ("plain-file");
    replaceFile (notAFolder, "just a file");
    const auto folder = file ("Folder.zorv");
    // Creating the child also creates Folder.zorv as a directory, so there is a non-empty
    // directory at a preset path.
    ASSERT_TRUE (folder.getChildFile ("inside").create().wasOk());

    // One target sits under a plain file and cannot be created; the other is that directory.
    for (const auto& target : { notAFolder.getChildFile ("Preset.zorv"), folder })
    {
        SCOPED_TRACE (target.getFullPathName());
        const auto result = PresetFile::write (processor.valueTreeState, target);

        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains (target.getFullPathName())) << result.getErrorMessage();
    }

    // Neither failed write may disturb the plain file, the directory or its contents, or leave
    // anything new in the directory.
    EXPECT_EQ (contents (notAFolder), "just a file");
    EXPECT_TRUE (folder.getChildFile ("inside").existsAsFile());
    EXPECT_EQ (namesIn (directory), juce::StringArray ("Folder.zorv", "plain-file"));
}
