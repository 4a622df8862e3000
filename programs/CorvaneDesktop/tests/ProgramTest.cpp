// The desktop program from a copy of the install tree, with the fake service in the test process.

#include "CorvaneTestSupport/RunRoot.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"
#include "FakeService/FakeService.h"
#include "InstalledService.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformHelpers/SystemHelper/Computer.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using namespace ServiceProgramsTestSupport;
using CorvaneServiceKernel::IRpcApplication;
using FakeService::Record;

// The path is fixed at compile time. The tests copy from this tree and delete or replace files in
// the copy, so the installed files stay as they are for the next test.
const fs::path InstallRoot = CORVANE_INSTALL_ROOT;

// The processes whose program is that file.
std::vector<pid_t> RunningFrom(const fs::path& program) {
    std::vector<pid_t> found;
    for (fs::directory_iterator entry("/proc"), end; entry != end; ++entry) {
        const std::string name = entry->path().filename().string();
        // A process folder is named by digits alone, so "417" is kept while "self" or "meminfo" is
        // skipped. This check also keeps std::stoi below from meeting text it cannot convert.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        boost::system::error_code error;
        // The link cannot be read when the process ended since the listing or belongs to a user we
        // may not inspect. The error_code overload turns that into a skipped entry instead of an
        // exception that would end the test.
        const fs::path exe = fs::read_symlink(entry->path() / "exe", error);
        if (!error && exe == program) found.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return found;
}

// A started program that the test ends however the test ends.
struct Started {
    // The child is moved in, so this object alone reaps it. The tests declare it as a local, so a
    // failing ASSERT that returns early still runs the destructor.
    explicit Started(Platform::Processes::Child started) : child(std::move(started)) {}
    ~Started() {
        int code = 0;
        // A wait of zero milliseconds is a poll: it is true if the child has already ended, and
        // then nothing is signalled. Otherwise SIGKILL, which cannot be caught, makes sure that
        // the blocking Wait below returns and leaves no zombie.
        if (child.Pid() > 0 && !child.WaitFor(std::chrono::milliseconds(0), code)) {
            ::kill(child.Pid(), SIGKILL);
            child.Wait(code);
        }
    }
    Platform::Processes::Child child;
};

// The fixture gives each test its own copy of the install tree and its own fake service. A test
// starts the desktop from the copy, waits until the service has recorded its Start call, and then
// checks exit codes, logs and recorded calls. Waiting for Start first matters, because a signal or
// a second instance sent earlier would meet a program that is still starting.
class DesktopProgramTest : public ::testing::Test {
  protected:
    void SetUp() override { IntegrationTests::CopyInstallTree(InstallRoot, installRoot_); }

    fs::path Program() const { return installRoot_ / IntegrationTests::InstallFolderName / "CorvaneDesktop"; }

    bool StartedBy(pid_t pid) {
        // The pid is compared as well as the method, so with two desktops running, the Start of
        // one is not taken for that of the other.
        return fake_.WaitFor(
            [pid](const Record& r) { return r.Is<IRpcApplication::Method::Start>() && r.peerPid == pid; });
    }

    // The order of these members matters: installRoot_ is built from folder_, and destruction runs
    // backwards, so the service goes before the folder is removed.
    const CorvaneTestSupport::TemporaryFolder folder_;
    const fs::path installRoot_ = folder_.Path() / "install";
    FakeService::FakeService fake_;
};

TEST_F(DesktopProgramTest, ASecondStartRestoresTheFirstWhichEndsCleanlyOnSigterm) {
    Started first(StartProgram(Program()));
    ASSERT_TRUE(StartedBy(first.child.Pid()));

    pid_t secondPid = 0;
    // RunProgram returns when the second instance has ended, so its records and log can be read
    // straight away without waiting.
    EXPECT_EQ(RunProgram(Program(), {}, {}, &secondPid), 0);
    const std::vector<Record> records = fake_.Records();
    std::vector<std::wstring> restores;
    for (const Record& record : records)
        if (record.Is<IRpcApplication::Method::Restore>())
            restores.push_back(
                std::get<0>(FakeService::FakeService::Arguments<IRpcApplication::Method::Restore>(record)));
    // Comparing the whole vector demands exactly one Restore call. Its argument is the user name
    // joined to the program name with no separator: for a user "anna" it is
    // "annaCorvaneDesktop.exe".
    EXPECT_EQ(restores, std::vector<std::wstring>{SystemHelper::Computer::UserName() + L"CorvaneDesktop.exe"});
    EXPECT_THAT(Messages(ReadProgramLog("CorvaneDesktop", secondPid)), ::testing::Contains(L"Desktop already started"));
    int code = 0;
    EXPECT_FALSE(first.child.WaitFor(std::chrono::milliseconds(0), code)) << "the first instance ended";

    // The first lines, and the tray that is not there: one line, and the start went on.
    const std::vector<LogEntry> log = ReadProgramLog("CorvaneDesktop", first.child.Pid());
    // This has to be an ASSERT, since the lines below index the first two entries and a shorter
    // log would be read out of bounds.
    ASSERT_GE(log.size(), 2u);
    EXPECT_THAT(log[0].message, ::testing::StartsWith(L"version="));
    EXPECT_EQ(log[0].function, "CorvaneDesktop::Main::Run");
    EXPECT_EQ(log[1].message, L"User name: " + SystemHelper::Computer::UserName());
    // The tray beside it started (no line), found no session bus under the run's settings and ended by itself.
    std::size_t trayLines = 0;
    for (const LogEntry& entry : log) trayLines += entry.function == "CorvaneDesktop::Main::StartTray" ? 1 : 0;
    EXPECT_EQ(trayLines, 0u);
    const fs::path tray = installRoot_ / IntegrationTests::InstallFolderName / "CorvaneTray";
    // The tray ends in its own time, so its absence is polled for. The comparison uses the path
    // inside this test's copy, so a tray running from another folder does not count.
    EXPECT_TRUE(WaitUntil([&] { return RunningFrom(tray).empty(); })) << "a tray was left behind";

    // One callback client must be connected before the signal is sent. Without that, the zero from
    // Emit at the end would also hold for a desktop that had never subscribed.
    ASSERT_TRUE(fake_.WaitForCallbackClients<IRpcApplication>(1));
    ASSERT_EQ(::kill(first.child.Pid(), SIGTERM), 0);
    EXPECT_EQ(WaitForExit(first.child), 0);
    EXPECT_EQ((fake_.Emit<CorvaneServiceKernel::IRpcApplicationSignal::Method::Close>()), 0u);
}

TEST_F(DesktopProgramTest, AtDebugTheCommandLineIsTheSecondLine) {
    Started first(StartProgram(Program(), {}, {"CORVANE_LOG_LEVEL=Debug"}));
    ASSERT_TRUE(StartedBy(first.child.Pid()));
    const std::vector<LogEntry> log = ReadProgramLog("CorvaneDesktop", first.child.Pid());
    ASSERT_GE(log.size(), 3u);
    EXPECT_THAT(log[0].message, ::testing::StartsWith(L"version="));
    EXPECT_THAT(log[1].message, ::testing::StartsWith(L"command_line="));
    EXPECT_EQ(log[1].level, 1000u);
    ::kill(first.child.Pid(), SIGTERM);
    EXPECT_EQ(WaitForExit(first.child), 0);
}

TEST_F(DesktopProgramTest, AnotherRuntimeFolderOrSessionStartsASecondDesktop) {
    Started first(StartProgram(Program(), {}, {"XDG_SESSION_ID=1"}));
    ASSERT_TRUE(StartedBy(first.child.Pid()));
    // The folder is declared before the second program, so it is destroyed after it and still
    // exists while that program runs or is being killed.
    const CorvaneTestSupport::TemporaryFolder otherRuntime;
    Started second(StartProgram(Program(), {}, {"XDG_RUNTIME_DIR=" + otherRuntime.Path().string()}));
    // A Start call carrying the second pid shows that this instance ran on as a desktop of its
    // own, instead of handing over to the first and ending.
    EXPECT_TRUE(StartedBy(second.child.Pid()));
    ::kill(second.child.Pid(), SIGTERM);
    EXPECT_EQ(WaitForExit(second.child), 0);
    ::kill(first.child.Pid(), SIGTERM);
    EXPECT_EQ(WaitForExit(first.child), 0);
}

TEST_F(DesktopProgramTest, ASecondStartWithTheServiceDownSendsNothingAndEndsWithZero) {
    Started first(StartProgram(Program()));
    ASSERT_TRUE(StartedBy(first.child.Pid()));
    // The service is stopped after the first Start has arrived, so the second instance finds a
    // running desktop but no service to pass a restore through.
    fake_.Stop();
    pid_t secondPid = 0;
    EXPECT_EQ(RunProgram(Program(), {}, {}, &secondPid), 0);
    const std::vector<LogEntry> log = ReadProgramLog("CorvaneDesktop", secondPid);
    EXPECT_THAT(Messages(log), ::testing::Contains(L"Desktop already started"));
    // A log line from RestoreApplication would mean that the second instance had tried to restore
    // and reported it. Here it has to end quietly with code zero.
    for (const LogEntry& entry : log) EXPECT_NE(entry.function, "CorvaneDesktop::Main::RestoreApplication");
    ::kill(first.child.Pid(), SIGTERM);
    EXPECT_EQ(WaitForExit(first.child), 0);
}

TEST_F(DesktopProgramTest, AMissingLocalizationLibraryEndsTheStartWithAFailureBeforeTheLoop) {
    fs::remove(installRoot_ / IntegrationTests::InstallFolderName / "libLocalization.so");
    pid_t pid = 0;
    EXPECT_NE(RunProgram(Program(), {}, {}, &pid), 0);
    const std::vector<LogEntry> log = ReadProgramLog("CorvaneDesktop", pid);
    std::vector<std::wstring> failures;
    for (const LogEntry& entry : log)
        if (entry.function == "CorvaneDesktop::Main::StartApplication") failures.push_back(entry.message);
    // Exactly one line is wanted: none would leave the failure unexplained, and two would mean it
    // was reported twice. The ASSERT also guards the index below.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_THAT(failures[0], ::testing::HasSubstr(L"Localization"));
    // The program has already ended, so this count is final and needs no wait. Zero means that the
    // start stopped before the service was told of it.
    EXPECT_EQ(fake_.Count([](const Record& r) { return r.Is<IRpcApplication::Method::Start>(); }), 0u);
}

TEST_F(DesktopProgramTest, AStubTrayInTheFolderIsStartedOnce) {
    const fs::path marker = folder_.Path() / "tray-started";
    const fs::path tray = installRoot_ / IntegrationTests::InstallFolderName / "CorvaneTray";
    {
        // The inner block closes the stream before the desktop starts. Until then the script may
        // still sit in the buffer, and Linux refuses to execute a file that is open for writing.
        std::ofstream script(tray.string());
        // The script appends, so a second start would leave "started" twice in the marker. With a
        // plain overwrite, one start and two would look the same.
        script << "#!/bin/sh\necho started >> '" << marker.string() << "'\n";
    }
    // A newly written file has no execute permission, and without it the desktop could not start
    // the script.
    fs::permissions(tray, fs::owner_all);
    Started first(StartProgram(Program()));
    ASSERT_TRUE(StartedBy(first.child.Pid()));
    // The stand-in's shell creates the marker before it writes its line.
    ASSERT_EQ(CorvaneTestSupport::WaitForLines(marker), "started\n");
    ::kill(first.child.Pid(), SIGTERM);
    EXPECT_EQ(WaitForExit(first.child), 0);
    // The marker is read again after the desktop has ended, which also catches a second start that
    // came after the first check.
    EXPECT_EQ(CorvaneTestSupport::ReadFile(marker), "started\n") << "one start only";
}

}  // namespace

namespace {

TEST_F(DesktopProgramTest, AFaultWhileTheLoopRunsLeavesOneReportAndEndsByTheSignal) {
    // The user's own folder, which the crash handler makes when it is loaded.
    const fs::path dumps = CorvaneCommon::UserStateFolder() / "CrashDumps";
    Started first(StartProgram(Program()));
    ASSERT_TRUE(StartedBy(first.child.Pid()));
    ASSERT_EQ(::kill(first.child.Pid(), SIGSEGV), 0);
    // A process ended by a signal is reported as 128 plus the signal number, which for SIGSEGV on
    // Linux is 128 + 11 = 139. A handler that wrote its report and then exited normally would fail
    // here.
    EXPECT_EQ(WaitForExit(first.child), 128 + SIGSEGV);
    std::vector<std::string> reports;
    // If the folder is missing, the list stays empty and the count below fails with a clear
    // message, where iterating over the missing folder would throw.
    if (fs::is_directory(dumps))
        for (const fs::directory_entry& entry : fs::directory_iterator(dumps)) {
            const std::string name = entry.path().filename().string();
            // The underscore closes the number: for pid 41 the text "PID41_" is not found in
            // "PID417_", so reports of other processes in the shared folder are left out.
            if (name.find("PID" + std::to_string(first.child.Pid()) + "_") != std::string::npos)
                reports.push_back(name);
        }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_THAT(reports[0], ::testing::EndsWith("_Corvane11Desktop.txt"));
}

}  // namespace

namespace {

TEST_F(DesktopProgramTest, AStorageLibraryWithoutGetStorageGivesOneLineAndTheLoopNeverRuns) {
    const fs::path storage = installRoot_ / IntegrationTests::InstallFolderName / "libVaultrix.so";
    // The old file goes first because copy_file fails on an existing target. Where the copy holds
    // a link into the build tree, remove takes away the link and not the library behind it.
    fs::remove(storage);
    fs::copy_file(CORVANE_EMPTY_TEST_LIBRARY, storage);
    pid_t pid = 0;
    EXPECT_NE(RunProgram(Program(), {}, {}, &pid), 0);
    const std::vector<LogEntry> log = ReadProgramLog("CorvaneDesktop", pid);
    std::vector<std::wstring> failures;
    for (const LogEntry& entry : log)
        if (entry.level == 4000 && entry.function == "CorvaneDesktop::Main::StartApplication")
            failures.push_back(entry.message);
    ASSERT_EQ(failures.size(), 1u);
    // The replacement library loads but lacks the function, so the message has to name the missing
    // symbol.
    EXPECT_THAT(failures[0], ::testing::HasSubstr(L"GetStorage"));
    EXPECT_EQ(fake_.Count([](const Record& r) { return r.Is<IRpcApplication::Method::Start>(); }), 0u);
}

}  // namespace

namespace {

TEST_F(DesktopProgramTest, AMissingPageModelLibraryIsNamedOnStandardErrorWithAFailureCode) {
    fs::remove(installRoot_ / IntegrationTests::InstallFolderName / "libMarkupFrame.so");
    const fs::path errors = folder_.Path() / "stderr.txt";
    // The shell is there to redirect standard error into a file. Through exec the desktop takes
    // the place of the shell, so the exit code is the desktop's own.
    EXPECT_NE(RunProgram("/bin/sh", {"-c", "exec '" + Program().string() + "' 2>'" + errors.string() + "'"}), 0);
    std::ifstream text(errors.string());
    const std::string written((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
    EXPECT_THAT(written, ::testing::HasSubstr("MarkupFrame"));
    // Counting line ends checks that the failure gives a single line, with no second message after
    // it.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1);
}

}  // namespace

namespace {

// No runtime folder in the environment, and the fallback "corvane-<uid>" of the temporary folder made first by
// another user: the desktop refuses it, with one line in the log and on standard error, exit 1 and no crash. The
// temporary folder is the test's own, never the machine's.
TEST_F(DesktopProgramTest, ARuntimeFolderMadeByAnotherUserIsRefusedWithOneLineAndExitOne) {
    const fs::path temporary = folder_.Path() / "tmp";
    // The name has to match the one the desktop builds from its user id, for example
    // "corvane-1000" for uid 1000. With another name the desktop would make a fresh folder and the
    // test would prove nothing.
    const fs::path squatted = temporary / ("corvane-" + std::to_string(::geteuid()));
    fs::create_directories(squatted);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(squatted.c_str(), 65534, 65534), 0);
    } else {
        // Without root the folder cannot change hands: one others may write is refused alike.
        fs::permissions(squatted, fs::perms(0777));
    }
    const fs::path errors = folder_.Path() / "stderr.txt";
    pid_t pid = 0;
    // Because of exec, the pid given back for the shell is also the desktop's, and the log is
    // looked up by it further down.
    const int code = RunProgram("/bin/sh", {"-c", "exec '" + Program().string() + "' 2>'" + errors.string() + "'"},
                                {"XDG_RUNTIME_DIR", "TMPDIR=" + temporary.string()}, &pid);
    EXPECT_EQ(code, 1);
    std::ifstream text(errors.string());
    const std::string written((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << written;
    // The line must contain the full path, so that a user can tell which folder was refused.
    EXPECT_THAT(written, ::testing::HasSubstr(squatted.string()));
    std::vector<std::wstring> lines;
    for (const LogEntry& entry : ReadProgramLog("CorvaneDesktop", pid))
        if (entry.level == 4000) lines.push_back(entry.message);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], ::testing::HasSubstr(L"runtime folder"));
    // The refusal comes before any contact with the service, so not even a Start call may be
    // recorded.
    EXPECT_TRUE(fake_.Records().empty());
}

}  // namespace

namespace {

// A user the system has no name for: what a failed user-name lookup gives.
TEST_F(DesktopProgramTest, AnEmptyUserNameEndsTheStartWithOneLineAndNoLock) {
    if (::geteuid() != 0) GTEST_SKIP() << "starting a program as another user needs root";
    const uid_t nameless = 54321;
    // The test rests on this uid having no passwd entry. If the machine has one, the lookup would
    // succeed and the desktop would start normally.
    ASSERT_EQ(::getpwuid(nameless), nullptr) << "uid " << nameless << " has a name on this machine";
    // The copied install tree links its libraries from the build tree; a build tree inside a private folder (a
    // clone in a 0700 temporary folder) hides them from that user.
    std::vector<std::string> needed = {Program().string()};
    for (const fs::directory_entry& entry : fs::directory_iterator(Program().parent_path()))
        if (entry.path().extension() == ".so") needed.push_back(entry.path().string());
    // Whether the other user can read the files is tried out in a child process, because giving up
    // root cannot be undone and the test itself still needs it.
    const pid_t probe = ::fork();
    if (probe == 0) {
        // The order is fixed: groups and gid can be changed only while the process is still root,
        // so setuid comes last. The child leaves through _exit, so it does not run the test
        // program's exit handlers or flush its buffers a second time.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nameless) != 0 || ::setuid(nameless) != 0) ::_exit(2);
        for (const std::string& path : needed)
            if (::access(path.c_str(), R_OK) != 0) ::_exit(1);
        ::_exit(0);
    }
    int probeStatus = 0;
    ASSERT_EQ(::waitpid(probe, &probeStatus, 0), probe);
    // Any result but a normal exit with 0 skips the test: code 1 for an unreadable file, 2 for a
    // failed change of user, or an end by a signal.
    if (!WIFEXITED(probeStatus) || WEXITSTATUS(probeStatus) != 0)
        GTEST_SKIP() << "uid " << nameless << " cannot reach " << Program();
    // The copy must be readable by that user: the temporary folder is the test's own.
    fs::permissions(folder_.Path(), fs::perms(0755));
    const CorvaneTestSupport::TemporaryFolder runtime;
    // The nameless user must be able to write here. Otherwise the folder would stay empty at the
    // end because of its permissions, and not because the desktop made no lock.
    fs::permissions(runtime.Path(), fs::perms(0777));
    pid_t pid = 0;
    const std::string id = std::to_string(nameless);
    // The program setpriv changes the ids and then executes the desktop in the same process, so
    // the pid and the exit code are the desktop's.
    EXPECT_NE(RunProgram("/usr/bin/setpriv", {"--reuid=" + id, "--regid=" + id, "--clear-groups", Program().string()},
                         {"XDG_RUNTIME_DIR=" + runtime.Path().string(),
                          "XDG_STATE_HOME=" + CorvaneTestSupport::StateHomeFor(nameless, nameless)},
                         &pid),
              0);
    const std::vector<LogEntry> log = ReadProgramLog("CorvaneDesktop", pid);
    std::vector<std::wstring> errors;
    for (const LogEntry& entry : log)
        if (entry.level == 4000) errors.push_back(entry.message);
    EXPECT_EQ(errors, std::vector<std::wstring>{L"Empty user name"});
    EXPECT_TRUE(fs::is_empty(runtime.Path()));
    EXPECT_TRUE(fake_.Records().empty());
}

}  // namespace

namespace {

TEST_F(DesktopProgramTest, TheLocalizationLibraryGetsItsFourParametersInOrderThenTheLanguages) {
    const fs::path library = installRoot_ / IntegrationTests::InstallFolderName / "libLocalization.so";
    fs::remove(library);
    fs::copy_file(CORVANE_RECORDING_LOCALIZATION, library);
    const fs::path record = folder_.Path() / "localization.txt";
    Started first(StartProgram(Program(), {}, {"CORVANE_TEST_LOCALIZATION_RECORD=" + record.string()}));
    ASSERT_TRUE(StartedBy(first.child.Pid()));
    ::kill(first.child.Pid(), SIGTERM);
    EXPECT_EQ(WaitForExit(first.child), 0);
    // The record is read after the desktop has ended, so calls made late in its run are included
    // too.
    std::ifstream text(record.string());
    std::vector<std::string> calls;
    for (std::string line; std::getline(text, line);) calls.push_back(line);
    // Whole vectors are compared, so a missing, extra or swapped call fails. The four setters must
    // come between CreateParameters and CreateDirector, and the languages and the locale after
    // both.
    EXPECT_EQ(calls, (std::vector<std::string>{"CreateParameters", "SetLogger set", "SetStorage set",
                                               "SetComponentName CorvaneDesktop", "SetDatabasePath Language.db",
                                               "CreateDirector", "SetLanguages 22", "SetCurrentLocale 0"}));
}

}  // namespace
