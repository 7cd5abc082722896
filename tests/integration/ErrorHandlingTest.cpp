// Whatever goes wrong, the host says so in one line on stderr and exits
// non-zero: no crash, no partial output, no noise on stdout.

#include "HostRunner.h"

using namespace integration;

namespace
{
    // The host must return 2 when the command line itself is malformed or incomplete, and 1 when a
    // well-formed command fails while it runs.
    constexpr int usageError = 2;
    constexpr int runError = 1;

    struct ErrorCase
    {
        const char* what;
        juce::StringArray arguments;   // "@" stands for the scratch directory
        int exitCode;
    };

    // Each '@' anywhere in an argument becomes the scratch directory's full path, e.g. '@/out.wav'
    // becomes the out.wav inside it.
    juce::StringArray inScratch (const juce::StringArray& arguments, const juce::File& scratch)
    {
        juce::StringArray resolved;

        for (const auto& a : arguments)
            resolved.add (a.replace ("@", scratch.getFullPathName()));

        return resolved;
    }

    // A bundle that looks like a VST3 module but holds no loadable library.
    juce::File makeFakeModule (const juce::File& where)
    {
        const auto bundle = where.getChildFile ("Fake.vst3");
        // The folders follow the VST3 bundle form for 64-bit Linux, so the bundle looks like a
        // module and the failure must come from loading a text file as a library.
        const auto library = bundle.getChildFile ("Contents/x86_64-linux/Fake.so");
        // create() makes the missing parent folders along with the empty file, which
        // replaceWithText then fills with text that is no library.
        library.create();
        library.replaceWithText ("this is not a shared library");
        return bundle;
    }

    void expectOneErrorLine (const HostRun& run, int exitCode)
    {
        // The message treats a negative exit code as the number of the signal that ended the
        // process.
        EXPECT_FALSE (run.crashed()) << "killed by signal " << -run.exitCode;
        EXPECT_EQ (run.exitCode, exitCode);
        // ASSERT keeps err[0] from being read when the list is empty; on failure it leaves only
        // this helper, and the caller's loop goes on with the next case.
        ASSERT_EQ (run.err.size(), 1) << run.err.joinIntoString ("\n");
        EXPECT_TRUE (run.err[0].startsWith ("zorv-host: error: ")) << run.err[0];
        // Anything on stdout fails the case, even on a usage error.
        EXPECT_TRUE (run.out.isEmpty()) << run.out.joinIntoString ("\n");
    }
}

class ErrorHandling : public HostTest {};

TEST_F (ErrorHandling, BadArgumentsAndMissingFilesGiveOneLineAndAnExitCode)
{
    // '48k' must make the whole rate invalid rather than be read as 48, and automation needs a
    // render to apply to. The run errors are well-formed command lines that fail while running:
    // '66=1' parses as an index that names no parameter, and 'LFO Zero' must be refused, not
    // resolved to one parameter.
    const ErrorCase cases[] = {
        { "unknown option",               { "--frobnicate" },                                          usageError },
        { "option without its value",     { "--list", "--rate" },                                      usageError },
        { "rate that is not a number",    { "--rate", "fast", "--list" },                              usageError },
        { "rate with trailing text",      { "--rate", "48k", "--list" },                               usageError },
        { "block size of zero",           { "--block", "0", "--list" },                                usageError },
        { "unknown layout",               { "--layout", "quad", "--list" },                            usageError },
        { "setting without a value",      { "--set", "drive_parameter" },                              usageError },
        { "normalised value above 1",     { "--set-normalised", "drive_parameter=1.5" },               usageError },
        { "unknown signal",               { "--generate", "noise:1", "--output", "@/out.wav" },        usageError },
        { "render without an output",     { "--generate", "sine:440:1" },                              usageError },
        { "output without an input",      { "--output", "@/out.wav" },                                 usageError },
        { "automation without a render",  { "--at", "10", "drive_parameter=5" },                       usageError },
        { "automation past the end",      { "--generate", "sine:440:0.1", "--output", "@/out.wav",
                                            "--at", "4800", "drive_parameter=5" },                      usageError },
        { "missing input file",           { "--input", "@/missing.wav", "--output", "@/out.wav" },     runError },
        { "input that is not a WAV file", { "--input", "@/fake.wav", "--output", "@/out.wav" },        runError },
        { "missing state file",           { "--load-state", "@/missing.state", "--list" },             runError },
        { "unknown parameter",            { "--set", "no_such_parameter=1" },                          runError },
        { "index past the last",          { "--set", "66=1" },                                         runError },
        { "ambiguous name",               { "--set", "LFO Zero=1" },                                   runError },
        { "unwritable output",            { "--generate", "sine:440:0.1", "--output", "@/no/dir/out.wav" }, runError },
    };

    // The text starts like a RIFF header but is no WAV file, for the case that reads it as input;
    // the ASSERT stops the test before any case if the scratch directory cannot be written.
    ASSERT_TRUE (file ("fake.wav").replaceWithText ("RIFF but not really"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        expectOneErrorLine (runZorv (inScratch (c.arguments, file ("."))), c.exitCode);
        // Checked after every case, including the unwritable one, whose target lies in a folder
        // that does not exist: a failed run must leave no output behind.
        EXPECT_FALSE (file ("out.wav").exists());
    }
}

TEST_F (ErrorHandling, ModulesThatAreMissingOrDoNotLoadGiveOneLine)
{
    // The bundle lands in the scratch directory and its full path is passed as is, with no '@' to
    // replace.
    const auto fake = makeFakeModule (file ("."));

    // These cases pass --plugin themselves or leave it out; a run that names no module must be a
    // usage error.
    const ErrorCase cases[] = {
        { "no module given",           { "--list" },                                          usageError },
        { "module that does not exist", { "--plugin", "@/Nowhere.vst3", "--list" },           runError },
        { "module that does not load", { "--plugin", fake.getFullPathName(), "--list" },      runError },
        { "a plain file as module",    { "--plugin", "@/fake.wav", "--list" },                runError },
    };

    // The same scratch file is rewritten here, to be passed where a module is expected.
    ASSERT_TRUE (file ("fake.wav").replaceWithText ("not a module"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        expectOneErrorLine (runHost (inScratch (c.arguments, file ("."))), c.exitCode);
    }
}

TEST_F (ErrorHandling, HelpIsNotAnError)
{
    const auto run = runHost ({ "--help" });
    EXPECT_EQ (run.exitCode, 0);
    EXPECT_TRUE (run.err.isEmpty());
    // StringArray indexing past the end yields an empty string, so an empty stdout fails this
    // check instead of crashing.
    EXPECT_TRUE (run.out[0].startsWith ("usage: zorv-host"));
}
