// The option table: what a command line asks for, the custom path list, the refused command lines and the help
// text.
#include "CommandLine.h"
#include "InvalidCommandLine.h"

#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

using CorvaneCommandLine::CommandLine;
using CorvaneCommandLine::InvalidCommandLine;
using CorvaneCommon::ScanType;

// The order here is the order in which Given reports, whatever the command line's own order. An
// option missing from this list would go unnoticed by the tests that compare with Given.
const char* const Options[] = {"help",
                               "updatedefs",
                               "quick",
                               "full",
                               "custom",
                               "product-info",
                               "definitions-info",
                               "updateapp",
                               "enabled-realtime-protection",
                               "enable-realtime-protection",
                               "last-full-scan-time",
                               "verify-authenticity",
                               "update-urls"};

// Makes the label that SCOPED_TRACE shows for a failing case. An empty word still adds its space
// once there is text before it.
std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

// The program's own path comes first, as the process receives it.
std::vector<std::string> Arguments(std::vector<std::string> words) {
    // CommandLine skips the first element, so without this path the first word of a case would be
    // lost. The words are taken by value, which leaves the case tables as they are.
    words.insert(words.begin(), "/opt/corvane/CorvaneCommandLine");
    return words;
}

// EXPECT and not ASSERT, since gtest's ASSERT macros can return only from a void function.
std::wstring WorkingFolder() {
    char folder[4096];
    EXPECT_NE(::getcwd(folder, sizeof folder), nullptr);
    return StringHelper::ToWide(folder);
}

// Asks for each full option name, so an abbreviation such as --cust has to come back as "custom".
std::vector<std::string> Given(const CommandLine& commandLine) {
    std::vector<std::string> given;
    for (const char* option : Options)
        if (commandLine.Has(option)) given.push_back(option);
    return given;
}

// The whole list is compared, so an option reported in excess fails a case just as a missing one
// does. --full --quick yields quick, full, because Given follows the order of Options.
// --enable-realtime-protection is no prefix of --enabled-realtime-protection (they part at the "-"
// and the "d"), so each is read as itself.
TEST(CommandLine, ReadsTheOptionsOfTheTable) {
    const struct {
        std::vector<std::string> words;
        std::vector<std::string> given;
    } cases[] = {
        {{}, {}},
        {{"--quick"}, {"quick"}},
        {{"--full", "--quick"}, {"quick", "full"}},
        {{"--custom", "/srv/a"}, {"custom"}},
        {{"--custom=/srv/a"}, {"custom"}},
        {{"--update-urls", "--help"}, {"help", "update-urls"}},
        {{"--enable-realtime-protection"}, {"enable-realtime-protection"}},
        {{"--enabled-realtime-protection"}, {"enabled-realtime-protection"}},
        // Unambiguous abbreviations.
        {{"--cust", "/srv/a"}, {"custom"}},
        {{"--last"}, {"last-full-scan-time"}},
        {{"--updated"}, {"updatedefs"}},
        {{"--product"}, {"product-info"}},
        // A custom value that looks like the end of the options is still the value.
        {{"--custom", "--"}, {"custom"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.words));
        // A refused command line throws out of the loop here, so the cases after it would not run.
        EXPECT_EQ(Given(CommandLine(Arguments(c.words))), c.given);
    }
}

TEST(CommandLine, TheProgramPathIsNeverReadAsAnOption) {
    // The only element stands where the program's path belongs, so nothing is left to read.
    EXPECT_EQ(Given(CommandLine({"--quick"})), std::vector<std::string>{});
    // An argument list without even a program path must be accepted too; the tests below use it to
    // get the help text.
    EXPECT_EQ(Given(CommandLine({})), std::vector<std::string>{});
}

// The messages are compared word for word, including the order in which an ambiguous prefix lists
// its matches. --update begins three options and is refused, while --updated, accepted above,
// begins only one.
TEST(CommandLine, RefusesWhatTheParserCannotRead) {
    const struct {
        std::vector<std::string> words;
        std::string message;
    } cases[] = {
        {{"--foo"}, "unrecognised option '--foo'"},
        {{"--Quick"}, "unrecognised option '--Quick'"},
        {{"-q"}, "unrecognised option '-q'"},
        {{"--custom"}, "the required argument for option '--custom' is missing"},
        {{"--quick", "--custom"}, "the required argument for option '--custom' is missing"},
        {{"--custom", "/a", "--custom", "/b"}, "option '--custom' cannot be specified more than once"},
        {{"--update", "--quick"},
         "option '--update' is ambiguous and matches '--update-urls', '--updateapp', and "
         "'--updatedefs'"},
        {{"--quick=yes"}, "option '--quick' does not take any arguments"},
        // An empty value is given as an empty argument after the option, not after "=".
        {{"--custom="}, "the argument for option '--custom' should follow immediately after the equal sign"},
        // Words that are no options: a path without --custom would otherwise be dropped and another command run.
        {{"/srv/a"}, "unrecognised word '/srv/a'"},
        {{"/srv/a", "--full", "quick"}, "unrecognised word '/srv/a'"},
        {{"--full", "quick"}, "unrecognised word 'quick'"},
        {{"--custom", "/srv/a", "/srv/b"}, "unrecognised word '/srv/b'"},
        {{"--"}, "unrecognised word '--'"},
        {{"--quick", "--"}, "unrecognised word '--'"},
        {{"--", "--quick"}, "unrecognised word '--quick'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.words));
        try {
            CommandLine commandLine(Arguments(c.words));
            // Reached only when the constructor did not throw. It records the failure without
            // ending the loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const InvalidCommandLine& invalid) {
            EXPECT_EQ(invalid.Message(), c.message);
            // No CommandLine exists after a refusal, so the exception has to carry the same help
            // text that an accepted command line gives.
            EXPECT_EQ(invalid.Help(), CommandLine({}).Help());
        }
    }
}

// The scan type follows a fixed rank and not the order of the words: --custom /a --full is Full,
// and --full --quick is Quick.
TEST(CommandLine, QuickBeforeFullBeforeCustom) {
    const struct {
        std::vector<std::string> words;
        ScanType::Enum expected;
    } cases[] = {
        {{"--quick"}, ScanType::Quick},
        {{"--full"}, ScanType::Full},
        {{"--custom", "/a"}, ScanType::Custom},
        {{"--full", "--quick"}, ScanType::Quick},
        {{"--custom", "/a", "--quick"}, ScanType::Quick},
        {{"--custom", "/a", "--full"}, ScanType::Full},
        // Asked without a scan option (the dispatch never does), the answer is Quick.
        {{}, ScanType::Quick},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.words));
        EXPECT_EQ(CommandLine(Arguments(c.words)).ScanType(), c.expected);
    }
}

// Each semicolon ends a piece, and an empty piece is kept as an empty path without the working
// folder before it: "a; b;;c" has three semicolons and gives four paths, the third empty. Only a
// value with no characters gives no path at all; one of blanks is a single piece, trimmed to
// nothing. Joining to the working folder resolves neither ".." nor "~".
TEST(CommandLine, SplitsTheCustomValueAtEverySemicolonAndTrimsEachPiece) {
    const std::wstring here = WorkingFolder();
    const struct {
        std::string value;
        std::vector<std::wstring> paths;
    } cases[] = {
        {"/srv/a", {L"/srv/a"}},
        {"a; b;;c", {here + L"/a", here + L"/b", L"", here + L"/c"}},
        {"/srv/a;", {L"/srv/a", L""}},
        {";/srv/a", {L"", L"/srv/a"}},
        {";", {L"", L""}},
        {"", {}},
        {"  /srv/folder name/  ;\t/srv/b\t", {L"/srv/folder name/", L"/srv/b"}},
        {"   ", {L""}},
        // A relative path is taken from the working folder (the service's own means nothing to the user); a
        // missing one goes to the service all the same.
        {"docs/../x;~/y", {here + L"/docs/../x", here + L"/~/y"}},
        // A Windows-style path is only text here, and a relative one.
        {"\"c:\\folder name\\\"", {here + L"/\"c:\\folder name\\\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::vector<std::wstring> paths;
        // The value goes in as its own argument because the table holds an empty one, which
        // "--custom=" would have refused.
        CommandLine(Arguments({"--custom", c.value})).CustomPaths(paths);
        EXPECT_EQ(paths, c.paths);
    }

    // CustomPaths leaves what the caller's vector already holds, which is why the loop above takes
    // a new vector for each case.
    std::vector<std::wstring> paths{L"kept"};
    CommandLine(Arguments({"--custom=/x;/y"})).CustomPaths(paths);
    EXPECT_EQ(paths, (std::vector<std::wstring>{L"kept", L"/x", L"/y"})) << "the paths are appended";
}

TEST(CommandLine, ACustomPathThatIsNotUtf8ComesBackAsTheSameBytes) {
    // In UTF-8 the byte E9 needs two continuation bytes, and "/" is not one; FF and FE occur
    // nowhere in it. The characters after the escapes matter: a hex digit there would be read as
    // part of the escape.
    const std::string path = "/srv/caf\xE9/\xFF\xFE.bin";
    std::vector<std::wstring> paths;
    CommandLine(Arguments({"--custom", path + ";/srv/b"})).CustomPaths(paths);
    // Stops the test before paths[0] is read from a vector that may be empty.
    ASSERT_EQ(paths.size(), 2u);
    // Narrowing has to undo the widening exactly, or the path would name a different file from the
    // one the user typed.
    EXPECT_EQ(StringHelper::ToNarrow(paths[0]), path);
}

TEST(CommandLine, TheHelpTextIsTheOptionTableUnderItsCaption) {
    // The option column is as wide as the longest option needs; descriptions wrap at the line length of 80.
    const std::string expected =
        "Allowed options:\n"
        "  --help                         Print help\n"
        "  --updatedefs                   Update definitions\n"
        "  --quick                        Run quick scan\n"
        "  --full                         Run full scan\n"
        "  --custom <file or folder>      e.g. --custom \"/home/me/folder name\" or \n"
        "                                 \"/home/me/folder name/file name.ext\"\n"
        "  --product-info                 Print product information\n"
        "  --definitions-info             Print definitions information\n"
        "  --updateapp                    Check application update\n"
        "  --enabled-realtime-protection  Check whether real time protection enabled\n"
        "  --enable-realtime-protection   Enable real time protection\n"
        "  --last-full-scan-time          Retrieve last full scan time\n"
        "  --verify-authenticity          Verify services authenticity\n"
        "  --update-urls                  URLs listing the latest definition update \n"
        "                                 version, time, signature and engine version\n";
    // The longest option takes 31 characters with its indent and dashes, and two spaces more put
    // every description at column 33, counted from zero. A longer option would shift all these
    // lines. Wrapped descriptions keep the space before their line break, so the expected text
    // must keep it too.
    EXPECT_EQ(CommandLine({}).Help(), expected);
}

}  // namespace
