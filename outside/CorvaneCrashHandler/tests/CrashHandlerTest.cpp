#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformProcesses/Processes.h"

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <signal.h>
#include <sys/stat.h>

#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using CorvaneTestSupport::ReadFile;
using CorvaneTestSupport::ScopedEnvironment;
using CorvaneTestSupport::TemporaryFolder;

// The crashing program in a folder of its own, with or without the crash-handler library beside it.
class CrashHandlerTest : public ::testing::Test {
  protected:
    void Place(bool withLibrary) {
        fs::copy_file(CORVANE_CRASH_CHILD, program_.Path() / "CrashChild");
        if (withLibrary) fs::copy_file(CORVANE_CRASH_HANDLER_LIBRARY, program_.Path() / "libCorvaneCrashHandler.so");
    }

    // Runs the program to its end; the exit code, 128 plus the signal for a program a signal ended.
    int Run(const std::string& mode, const std::string& kind = "user") {
        Platform::Processes::StartRequest request;
        request.program = (program_.Path() / "CrashChild").string();
        request.arguments = {request.program, mode, kind};
        request.detachStandardStreams = true;
        Platform::Processes::Child child;
        EXPECT_TRUE(Platform::Processes::Start(request, child));
        pid_ = child.Pid();
        int code = -1;
        EXPECT_TRUE(child.Wait(code));
        return code;
    }

    // The reports of the last run's process, in the user's folder or the service's.
    std::vector<fs::path> Reports(const fs::path& folder = CorvaneCommon::UserStateFolder() / "CrashDumps") const {
        std::vector<fs::path> found;
        const std::string marker = "PID" + std::to_string(pid_) + "_";
        if (!fs::exists(folder)) return found;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().find(marker) != std::string::npos) found.push_back(entry.path());
        return found;
    }

    TemporaryFolder program_;
    pid_t pid_ = 0;
};

TEST_F(CrashHandlerTest, ACrashLeavesExactlyOneCompleteReport) {
    Place(true);
    const struct {
        const char* mode;
        int signal;
        const char* name;
    } cases[] = {
        {"segv", SIGSEGV, "SIGSEGV"},
        {"abort", SIGABRT, "SIGABRT"},
        {"two-threads", SIGSEGV, "SIGSEGV"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // The process still ends with the signal's own default action.
        EXPECT_EQ(Run(c.mode), 128 + c.signal);
        const std::vector<fs::path> reports = Reports();
        ASSERT_EQ(reports.size(), 1u);
        const std::string name = reports[0].filename().string();
        EXPECT_TRUE(std::regex_match(name, std::regex("[0-9]{8}T[0-9]{6}PID[0-9]+_CorvaneCrashTest\\.txt"))) << name;
        struct stat status {};
        ASSERT_EQ(::stat(reports[0].c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);

        const std::string report = ReadFile(reports[0]);
        EXPECT_EQ(report.rfind("Crash report\nApplication: CorvaneCrashTest\n", 0), 0u) << report;
        EXPECT_NE(report.find("\nProcess: " + std::to_string(pid_) + "\n"), std::string::npos);
        EXPECT_NE(report.find("\nSignal: " + std::to_string(c.signal) + " " + c.name + "\n"), std::string::npos);
        EXPECT_NE(report.find("\nBacktrace:\n"), std::string::npos);
        EXPECT_NE(report.find("CrashChild"), std::string::npos);
        // Cut short neither by a second failing thread nor by the end of the process.
        EXPECT_EQ(report.substr(report.size() - 14), "End of report\n");
    }
}

TEST_F(CrashHandlerTest, AFaultReportsItsAddress) {
    Place(true);
    ASSERT_EQ(Run("segv"), 128 + SIGSEGV);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_NE(ReadFile(Reports()[0]).find("\nAddress: 0x0\n"), std::string::npos);
}

TEST_F(CrashHandlerTest, WithoutTheLibraryACrashEndsTheProcessWithoutAReport) {
    Place(false);
    EXPECT_EQ(Run("none"), 1) << "the filter installed itself without the library";
    EXPECT_EQ(Run("segv"), 128 + SIGSEGV);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(CrashHandlerTest, NothingIsWrittenWithoutACrash) {
    Place(true);
    EXPECT_EQ(Run("none"), 0);
    EXPECT_TRUE(Reports().empty());
}

// A user's program's report is the user's: it goes into the user's own state folder, made when there is a report and
// only then, a folder only the user may enter, never the service's data folder; the service's goes into the data
// folder's, which the service's tree made, and makes nothing in its user's folder.
TEST_F(CrashHandlerTest, AUsersProgramsReportGoesIntoTheUsersOwnFolderAndTheServicesIntoItsOwn) {
    Place(true);
    const fs::path users = CorvaneCommon::UserStateFolder() / "CrashDumps";
    EXPECT_EQ(Run("none"), 0);
    EXPECT_FALSE(fs::exists(users)) << "a program that does not crash makes no folder";
    ASSERT_EQ(Run("segv"), 128 + SIGSEGV);
    ASSERT_EQ(Reports().size(), 1u);
    struct stat status {};
    ASSERT_EQ(::stat(users.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, ::geteuid());
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_FALSE(fs::exists(CorvaneCommon::DataFolder() / "CrashDumps"));

    fs::remove_all(CorvaneCommon::UserStateFolder());
    CorvaneCommon::CreateDataFolderTree();
    ASSERT_EQ(Run("segv", "service"), 128 + SIGSEGV);
    EXPECT_EQ(Reports(CorvaneCommon::DataFolder() / "CrashDumps").size(), 1u);
    EXPECT_FALSE(fs::exists(CorvaneCommon::UserStateFolder())) << "the service makes nothing in its user's folder";
}

TEST_F(CrashHandlerTest, AStateFolderThatCannotBeMadeOnlyLosesTheReport) {
    Place(true);
    TemporaryFolder elsewhere;
    CorvaneTestSupport::WriteFile(elsewhere.Path() / "file", "a file where the folder would be");
    ScopedEnvironment state("XDG_STATE_HOME", (elsewhere.Path() / "file").string());
    EXPECT_EQ(Run("segv"), 128 + SIGSEGV);
    EXPECT_TRUE(Reports().empty());
}

}  // namespace
