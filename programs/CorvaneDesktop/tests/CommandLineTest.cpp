// The desktop's switches.

#include "CoreTestSupport.h"
#include "CorvaneDesktop/CommandLine.h"

namespace CorvaneDesktopTests {
namespace {

using CorvaneDesktop::CommandLine;

// Builds CommandLine from argument lists and reads back its three switches and what it logged. A
// valid list sets exactly the switches it names and logs nothing, while an invalid one leaves all
// three unset and logs one error. The last test takes the arguments of the running test program
// instead of a made-up list.
class CommandLineTest : public CoreTest {};

TEST_F(CommandLineTest, EachSwitchAndItsUniquePrefixesAreRecognised) {
    struct Case {
        std::vector<std::string> arguments;
        bool showScan, pinCodeRequest, showRtpHistory;
    };
    // A prefix counts when it fits one switch only: "--show-s" can only be --show-scan and
    // "--show-r" only --show-rtp-history. A word without dashes is passed over, and a list without
    // even a program path is valid.
    const Case cases[] = {
        {{"/opt/Corvane/11/CorvaneDesktop"}, false, false, false},
        {{"/opt/Corvane/11/CorvaneDesktop", "--show-scan"}, true, false, false},
        {{"CorvaneDesktop", "--pin"}, false, true, false},
        {{"CorvaneDesktop", "--show-r"}, false, false, true},
        {{"CorvaneDesktop", "--show-rtp-history", "--pin-code-request"}, false, true, true},
        {{"CorvaneDesktop", "stray", "--show-s"}, true, false, false},
        {{}, false, false, false},
    };
    for (const Case& c : cases) {
        const CommandLine line(c.arguments);
        EXPECT_EQ(line.ShowScan(), c.showScan);
        EXPECT_EQ(line.PinCodeRequest(), c.pinCodeRequest);
        EXPECT_EQ(line.ShowRtpHistory(), c.showRtpHistory);
    }
    EXPECT_TRUE(logger_->Lines().empty());
}

TEST_F(CommandLineTest, AnAmbiguousOrUnknownSwitchOrAValueLeavesNoSwitchSet) {
    // "--show" begins two switches and is ambiguous. Where a valid switch precedes the bad one, it
    // is dropped too, so a line is taken whole or not at all.
    const std::vector<std::vector<std::string>> lines = {
        {"CorvaneDesktop", "--show"},
        {"CorvaneDesktop", "--show-scan", "--updateapp"},
        {"CorvaneDesktop", "--show-scan=yes"},
        {"CorvaneDesktop", "--pin-code-request", "-x"},
    };
    for (const auto& arguments : lines) {
        // Cleared for each list, so the single error found below belongs to this one.
        logger_->Clear();
        const CommandLine line(arguments);
        EXPECT_FALSE(line.ShowScan());
        EXPECT_FALSE(line.PinCodeRequest());
        EXPECT_FALSE(line.ShowRtpHistory());
        const auto errors = logger_->Find(4000, L"Invalid command line. Error:");
        ASSERT_EQ(errors.size(), 1u) << arguments.back();
        EXPECT_EQ(errors[0].function, "CorvaneDesktop::CommandLine::CommandLine");
    }
}

TEST_F(CommandLineTest, TheProcessesOwnArgumentsStartWithItsPath) {
    const std::vector<std::string> arguments = CommandLine::ProcessArguments();
    ASSERT_FALSE(arguments.empty());
    EXPECT_NE(arguments[0].find("CorvaneDesktopCoreTests"), std::string::npos);
    // A reverse search from position 0 can match only at the start, so 0 means that the text
    // begins with the path.
    EXPECT_EQ(CommandLine::ProcessCommandLineText().rfind(arguments[0], 0), 0u);
    // This program's own switches are none of the desktop's.
    CommandLine line;
    EXPECT_FALSE(line.ShowScan());
}

}  // namespace
}  // namespace CorvaneDesktopTests
