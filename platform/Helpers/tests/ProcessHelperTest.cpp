#include "PlatformHelpers/ProcessHelper/Process.h"
#include "ProcessHelper/Event.h"
#include "ProcessHelper/ThreadPriority.h"

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"
#include "ExceptionHelper/Exception.h"
#include "PlatformHelpers/SystemHelper/Computer.h"
#include "PlatformShell/Shell.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>
#include <boost/exception/get_error_info.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/thread.hpp>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>

namespace {

using CorvaneTestSupport::ReadFile;
using CorvaneTestSupport::TemporaryFolder;
using ProcessHelper::Process;

// A script the tests start as a program; its file name is what the suite looks processes up by.
boost::filesystem::path WriteScript(const TemporaryFolder& folder, const std::string& name, const std::string& body) {
    const auto path = folder.Path() / name;
    CorvaneTestSupport::WriteFile(path, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

TEST(ProcessHelper, MapsTheSuitesProgramNamesToFiles) {
    EXPECT_EQ(ProcessHelper::ProgramFileName("CorvaneTray.exe"), "CorvaneTray");
    EXPECT_EQ(ProcessHelper::ProgramFileName("/opt/Corvane/11/CorvaneWscRegistrar.EXE"),
              "/opt/Corvane/11/CorvaneWscRegistrar");
    EXPECT_EQ(ProcessHelper::ProgramFileName("explorer"), "explorer");
}

TEST(ProcessHelper, ExecutableAndModulePaths) {
    EXPECT_EQ(Process::ExecutablePath().filename(), "CorvaneCommonAllTests");
    void* library = ::dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(Process::Path(library).filename(), "libz.so.1");
    ::dlclose(library);
}

TEST(ProcessHelper, WaitedSpawnGivesExitCodeAndArgumentsKeepTheirQuoting) {
    TemporaryFolder folder;
    const auto out = folder.Path() / "args";
    // A folder name with a blank: the quoted program path must stay one argument.
    TemporaryFolder spaced;
    boost::filesystem::create_directories(spaced.Path() / "My Programs");
    const auto script = WriteScript(spaced, "My Programs/tool",
                                    "for a in \"$@\"; do echo \"[$a]\"; done > '" + out.string() + "'; exit 7");
    EXPECT_EQ(Process::Spawn(script, L"--install \"a b\" c\\\"d", true), 7u);
    EXPECT_EQ(ReadFile(out), "[--install]\n[a b]\n[c\"d]\n");
    EXPECT_EQ(Process::Run(script), 7u);
    EXPECT_EQ(ReadFile(out), "");
}

TEST(ProcessHelper, ExitCodeOfAKilledProgramIsNotSuccess) {
    TemporaryFolder folder;
    EXPECT_EQ(Process::Run(WriteScript(folder, "dies", "kill -TERM $$")), 128u + SIGTERM);
}

TEST(ProcessHelper, StartFailureThrowsCouldntCreateProcessWithTheError) {
    ProcessHelper::ProcessInformationPtr information;
    try {
        Process::Spawn("/nonexistent/CorvaneTray", L"", false, &information);
        FAIL() << "started";
    } catch (const ExceptionHelper::Windows& e) {
        EXPECT_STREQ(e.what(), "Couldn't create process");
        EXPECT_EQ(*boost::get_error_info<ExceptionHelper::ErrorInfo>(e), static_cast<std::uint32_t>(ENOENT));
    }
    EXPECT_TRUE(information);  // handed out before the start, as the caller may rely on
}

TEST(ProcessHelper, ProgramsThatNeedAdministratorRightsDoNotStartForOthers) {
    if (::geteuid() == 0) GTEST_SKIP() << "root is an administrator";
    TemporaryFolder folder;
    const auto program = WriteScript(folder, "CorvaneServiceHelper", "exit 0");
    EXPECT_THROW(Process::Launch(program, L"--service-start"), ExceptionHelper::Windows);
}

TEST(ProcessHelper, FindByNameIsExactAndAppends) {
    TemporaryFolder folder;
    const auto program = WriteScript(folder, "corvane-sleeper", "exec sleep 30");
    const std::uint32_t first = Process::Launch(program);
    const std::uint32_t second = Process::Launch(program);
    // The script execs sleep: wait until both carry the new program's name.
    std::vector<std::uint32_t> ids;
    CorvaneTestSupport::PollUntil([&] {
        ids = {42};
        EXPECT_EQ(Process::FindByName(L"sleep", ids), 0u);
        return std::find(ids.begin(), ids.end(), first) != ids.end() &&
               std::find(ids.begin(), ids.end(), second) != ids.end();
    });
    EXPECT_EQ(ids.front(), 42u);
    EXPECT_NE(std::find(ids.begin(), ids.end(), first), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), second), ids.end());
    EXPECT_TRUE(std::is_sorted(ids.begin() + 1, ids.end()));

    std::vector<std::uint32_t> none;
    Process::FindByName(L"SLEEP", none);
    EXPECT_TRUE(none.empty());

    Process::TerminateByName(L"corvane-no-such-program");
    ::kill(static_cast<pid_t>(first), SIGKILL);
    ::kill(static_cast<pid_t>(second), SIGKILL);
    Process::Join(first);
    Process::Join(second);
}

TEST(ProcessHelper, OpenTokenOfOwnAndMissingProcess) {
    const auto token = Process::OpenToken(static_cast<std::uint32_t>(::getpid()));
    ASSERT_TRUE(token);
    EXPECT_EQ(token->uid, ::geteuid());
    EXPECT_FALSE(Process::OpenToken(0x7ffffff0u));
}

TEST(ProcessHelper, SpawnAsUserRunsWithTheTokensIdentityAndNoDescriptors) {
    TemporaryFolder folder;
    ::chmod(folder.Path().c_str(), 0777);
    const auto out = folder.Path() / "who.out";
    const auto program = WriteScript(folder, "who",
                                     "{ id -u; id -g; echo \"$HOME\"; ls /proc/self/fd | wc -l; echo \"$PATH\"; "
                                     "env | cut -d= -f1 | sort | tr '\\n' ' '; } > '" +
                                         out.string() + "'");
    ::chmod(folder.Path().c_str(), 0777);

    ProcessHelper::Credentials credentials = *Process::OpenToken(static_cast<std::uint32_t>(::getpid()));
    // Only the desktop's variables pass; what changes how a program loads or what it runs does not.
    credentials.environment = {"LD_PRELOAD=/nonexistent/preload.so",
                               "LD_LIBRARY_PATH=/nonexistent",
                               "PATH=/nonexistent/bin:/usr/bin",
                               "HOME=/nonexistent",
                               "SHELL=/bin/false",
                               "CORVANE_ANYTHING=1",
                               "DISPLAY=:7",
                               "LANG=C.UTF-8",
                               "LC_TIME=C",
                               "XDG_RUNTIME_DIR=/nonexistent/run",
                               "XDG_STATE_HOME=/nonexistent/state",
                               "XDG_CONFIG_HOME=/nonexistent/config",
                               "LCX=1"};
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        credentials.uid = nobody->pw_uid;
        credentials.gid = nobody->pw_gid;
        credentials.groups = {nobody->pw_gid};
    }
    const ProcessHelper::Token token = boost::make_shared<const ProcessHelper::Credentials>(credentials);
    // A descriptor opened without close-on-exec, as a library might leave one: only the start's own closing
    // keeps it from the program.
    const int planted = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(planted, 0);
    ASSERT_EQ(::fcntl(planted, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(Process::SpawnAsUser(token, program, L"", true), 0u);
    ::close(planted);

    const passwd* user = ::getpwuid(credentials.uid);
    ASSERT_NE(user, nullptr);
    // ls holds 0, 1, 2 and the folder it reads; wc's pipe replaces nothing of ours.
    EXPECT_EQ(ReadFile(out), std::to_string(credentials.uid) + "\n" + std::to_string(credentials.gid) + "\n" +
                                 user->pw_dir + "\n4\n/usr/local/bin:/usr/bin:/bin\n" +
                                 "DISPLAY HOME LANG LC_TIME LOGNAME PATH PWD USER XDG_RUNTIME_DIR XDG_STATE_HOME ");
}

TEST(ProcessHelper, SpawnAsUserRefusesALongCommandLineBeforeStarting) {
    const auto token = Process::OpenToken(static_cast<std::uint32_t>(::getpid()));
    const std::string path = "/" + std::string(250, 'x');  // 251 characters + 2 quotes = 253
    try {
        Process::SpawnAsUser(token, path, std::wstring(7, L'a'), false);  // 253 + 1 + 7 = 261
        FAIL();
    } catch (const ExceptionHelper::Exception& e) {
        EXPECT_STREQ(e.what(), "command line length > MAX_PATH");
    }
    // Exactly 260 is allowed: it fails later, on the missing program.
    EXPECT_THROW(Process::SpawnAsUser(token, path, std::wstring(6, L'a'), false), ExceptionHelper::Windows);
}

// A wait slice that merely times out is no failure, whatever error an earlier call of the thread left behind.
TEST(ProcessHelper, InterruptibleWaitOutlastsItsSlicesWhateverErrnoHeld) {
    TemporaryFolder folder;
    const auto program = WriteScript(folder, "slow", "sleep 1.5; exit 3");
    errno = ENOENT;
    EXPECT_EQ(Process::SpawnWithInterruption(program, L"", true, false), 3u);
}

TEST(ProcessHelper, InterruptedWaitPropagatesTheInterruptionAndEndsTheChild) {
    TemporaryFolder folder;
    const auto marker = folder.Path() / "pid";
    const auto program = WriteScript(folder, "waiter", "echo $$ > '" + marker.string() + "'; exec sleep 60");
    std::atomic<bool> interrupted{false};
    std::atomic<bool> returned{false};
    boost::thread worker([&] {
        try {
            Process::SpawnWithInterruption(program, L"", true, true);
            returned = true;
        } catch (const boost::thread_interrupted&) {
            interrupted = true;
        }
    });
    // The shell creates the marker before it writes the number: its line says the program runs.
    EXPECT_TRUE(CorvaneTestSupport::WaitForLines(marker));
    worker.interrupt();
    worker.join();
    EXPECT_TRUE(interrupted);
    EXPECT_FALSE(returned);
    const auto pid = static_cast<pid_t>(std::stoul(ReadFile(marker)));
    EXPECT_NE(::kill(pid, 0), 0);  // killed and reaped
}

// Without terminate the program runs on after the interruption, and is still reaped when it ends.
TEST(ProcessHelper, InterruptedWaitWithoutTerminateLeavesNoZombie) {
    TemporaryFolder folder;
    const auto marker = folder.Path() / "pid";
    const auto release = folder.Path() / "release";
    const auto program = WriteScript(
        folder, "runs-on",
        "echo $$ > '" + marker.string() + "'; while [ ! -e '" + release.string() + "' ]; do sleep 0.05; done");
    boost::thread worker([&] {
        try {
            Process::SpawnWithInterruption(program, L"", true, false);
        } catch (const boost::thread_interrupted&) {
        }
    });
    EXPECT_TRUE(CorvaneTestSupport::WaitForLines(marker));
    worker.interrupt();
    worker.join();
    const auto pid = static_cast<pid_t>(std::stoul(ReadFile(marker)));
    EXPECT_EQ(::kill(pid, 0), 0) << "not terminated";
    CorvaneTestSupport::WriteFile(release, "");
    EXPECT_TRUE(CorvaneTestSupport::PollUntil([pid] { return ::kill(pid, 0) != 0; })) << "left as a zombie";
}

// A watched start gives the code of a program that ended within the watch and nothing for one that runs on, which
// it leaves running and, once ended, reaped.
TEST(ProcessHelper, AWatchedLaunchGivesTheEarlyEndsCodeAndLeavesARunningProgramToRunWithoutAZombie) {
    TemporaryFolder folder;
    EXPECT_EQ(Process::LaunchAndWatch(WriteScript(folder, "fails", "exit 3"), L"", std::chrono::seconds(20)),
              std::optional<int>(3));
    EXPECT_EQ(Process::LaunchAndWatch(WriteScript(folder, "hands-over", "exit 0"), L"", std::chrono::seconds(20)),
              std::optional<int>(0));
    const auto marker = folder.Path() / "pid";
    const auto release = folder.Path() / "release";
    const auto program = WriteScript(
        folder, "runs-on",
        "echo $$ > '" + marker.string() + "'; while [ ! -e '" + release.string() + "' ]; do sleep 0.05; done");
    EXPECT_EQ(Process::LaunchAndWatch(program, L"", std::chrono::milliseconds(200)), std::nullopt);
    ASSERT_TRUE(CorvaneTestSupport::WaitForLines(marker));
    const auto pid = static_cast<pid_t>(std::stoul(ReadFile(marker)));
    EXPECT_EQ(::kill(pid, 0), 0) << "not left to run";
    CorvaneTestSupport::WriteFile(release, "");
    EXPECT_TRUE(CorvaneTestSupport::PollUntil([pid] { return ::kill(pid, 0) != 0; })) << "left as a zombie";
    EXPECT_THROW(Process::LaunchAndWatch("/nonexistent/CorvaneDesktop", L"", std::chrono::seconds(1)),
                 ExceptionHelper::Windows);
}

class RecordingShell : public Platform::Shell::IShell {
  public:
    int Open(const std::string& target) override {
        opened = target;
        return 0;
    }
    int RunAsAdministrator(const std::string& program, const std::vector<std::string>& arguments) override {
        elevated = program;
        elevatedArguments = arguments;
        return answer;
    }
    int Reboot() override { return answer; }
    std::string opened, elevated;
    std::vector<std::string> elevatedArguments;
    int answer = 0;
};

TEST(ProcessHelper, ShellOpenAndRunAsAdministratorGoThroughTheShell) {
    auto shell = std::make_shared<RecordingShell>();
    Platform::Shell::SetShellForTesting(shell);
    Process::ShellOpen(nullptr, L"https://example.invalid/\u00e9");
    EXPECT_EQ(shell->opened, "https://example.invalid/\xc3\xa9");

    std::wstring error;
    EXPECT_TRUE(Process::RunAsAdministrator(L"/opt/CorvaneUpdater", L"/update \"a b\"", &error));
    EXPECT_EQ(shell->elevated, "/opt/CorvaneUpdater");
    EXPECT_EQ(shell->elevatedArguments, (std::vector<std::string>{"/update", "a b"}));
    shell->answer = 126;
    EXPECT_FALSE(Process::RunAsAdministrator(L"/opt/CorvaneUpdater", L"", &error));
    EXPECT_EQ(error, L"Couldn't run as administrator. Path: /opt/CorvaneUpdater. Error: 126");
    Platform::Shell::SetShellForTesting(nullptr);
}

// The real shell over a stand-in elevation tool that answers as the real one does: 126 when the user declined,
// 127 when it was refused or could not run, else the program's own result. The call waits for the tool and
// reports a decline or refusal as failure.
TEST(ProcessHelper, RunAsAdministratorWaitsForTheElevationAndReportsADeclineAsFailure) {
    TemporaryFolder folder;
    const auto seen = folder.Path() / "seen";
    const auto answer = folder.Path() / "answer";
    const auto elevate = WriteScript(
        folder, "pkexec", "sleep 0.2; echo \"$@\" > '" + seen.string() + "'; exit $(cat '" + answer.string() + "')");
    Platform::Shell::Programs programs;
    programs.elevate = elevate.string();
    Platform::Shell::SetShellForTesting(Platform::Shell::CreateSystemShell(programs));
    struct Case {
        const char* answer;
        bool succeeds;
        int error;
    };
    for (const Case& c :
         {Case{"0", true, 0}, Case{"3", true, 0}, Case{"126", false, ECANCELED}, Case{"127", false, EACCES}}) {
        SCOPED_TRACE(c.answer);
        CorvaneTestSupport::WriteFile(answer, c.answer);
        boost::filesystem::remove(seen);
        std::wstring error;
        EXPECT_EQ(Process::RunAsAdministrator(L"/opt/CorvaneUpdater", L"/update \"a b\"", &error), c.succeeds);
        EXPECT_EQ(ReadFile(seen), "/opt/CorvaneUpdater /update a b\n") << "returned before the tool ended";
        EXPECT_EQ(error, c.succeeds ? L""
                                    : L"Couldn't run as administrator. Path: /opt/CorvaneUpdater. Error: " +
                                          std::to_wstring(c.error));
    }
    Platform::Shell::SetShellForTesting(nullptr);
}

// The real shell over a stand-in opener: one that ends at once with its own failure is reported with why (no program
// to show the target with, the target missing), one still running after a moment has handed the target on.
TEST(ProcessHelper, ShellOpenReportsAnOpenerThatCouldNotOpenAndTakesOneStillRunningAsHandedOn) {
    TemporaryFolder folder;
    const auto answer = folder.Path() / "answer";
    const auto open = WriteScript(
        folder, "xdg-open",
        "case $(cat '" + answer.string() + "') in sleep) sleep 5;; *) exit $(cat '" + answer.string() + "');; esac");
    Platform::Shell::Programs programs;
    programs.open = open.string();
    Platform::Shell::SetShellForTesting(Platform::Shell::CreateSystemShell(programs));
    const struct {
        const char* answer;
        const char* thrown;
    } cases[] = {
        {"0", nullptr},
        {"sleep", nullptr},
        {"2", "Couldn't open /srv/logs: No such file or directory"},
        {"3", "Couldn't open /srv/logs: Package not installed"},
        {"4", "Couldn't open /srv/logs: Input/output error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        CorvaneTestSupport::WriteFile(answer, c.answer);
        const auto started = std::chrono::steady_clock::now();
        try {
            Process::ShellOpen(nullptr, L"/srv/logs");
            EXPECT_EQ(c.thrown, nullptr);
        } catch (const ExceptionHelper::Windows& e) {
            ASSERT_NE(c.thrown, nullptr) << e.what();
            EXPECT_STREQ(e.what(), c.thrown);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4)) << "waited for the opener's end";
    }
    Platform::Shell::SetShellForTesting(nullptr);
}

TEST(Computer, RebootGoesThroughTheShellAndReportsRefusal) {
    auto shell = std::make_shared<RecordingShell>();
    Platform::Shell::SetShellForTesting(shell);
    EXPECT_NO_THROW(SystemHelper::Computer::Reboot());
    shell->answer = EPERM;
    try {
        SystemHelper::Computer::Reboot();
        ADD_FAILURE() << "refusal not reported";
    } catch (const ExceptionHelper::Windows& e) {
        EXPECT_STREQ(e.what(), "ExitWindowsEx() failed.");
        EXPECT_EQ(*boost::get_error_info<ExceptionHelper::ErrorInfo>(e), static_cast<std::uint32_t>(EPERM));
    }
    Platform::Shell::SetShellForTesting(nullptr);
}

TEST(Computer, InternetCheckConnectsToTheAddressesHostAndPort) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const std::wstring port = std::to_wstring(ntohs(address.sin_port));
    EXPECT_TRUE(SystemHelper::Computer::IsInternetConnected(L"http://127.0.0.1:" + port + L"/page?x=1"));
    EXPECT_TRUE(SystemHelper::Computer::IsInternetConnected(L"HTTPS://127.0.0.1:" + port + L"/"));
    // Whatever listens there, an address that is no web address is never reachable: the shell would open it as a
    // file or a program.
    for (const std::wstring& other : std::initializer_list<std::wstring>{
             L"ftp://127.0.0.1:" + port + L"/", L"file://127.0.0.1:" + port + L"/etc/passwd",
             L"javascript://127.0.0.1:" + port + L"/", L"127.0.0.1:" + port, std::wstring(L"/usr/bin/xterm")})
        EXPECT_FALSE(SystemHelper::Computer::IsInternetConnected(other)) << StringHelper::ToNarrow(other);
    ::close(listener);
    EXPECT_FALSE(SystemHelper::Computer::IsInternetConnected(L"http://127.0.0.1:" + port + L"/"));
    EXPECT_FALSE(SystemHelper::Computer::IsInternetConnected(L""));
}

TEST(ProcessHelper, CurrentCreationTimeIsRecent) {
    const auto created = Process::CurrentCreationTime();
    const auto now = boost::posix_time::microsec_clock::universal_time();
    EXPECT_LE(created, now + boost::posix_time::seconds(1));
    EXPECT_GT(created, now - boost::posix_time::minutes(10));
    EXPECT_THROW(Process::CreationTime(0x7ffffff0u), ExceptionHelper::Windows);
}

TEST(ProcessHelper, AnAutoResetEventReleasesOneWaiterAndStaysSetUntilTheNextWait) {
    ProcessHelper::Event event(false, false);
    std::atomic<int> released{0};
    boost::thread first([&] {
        event.Wait();
        ++released;
    });
    boost::thread second([&] {
        event.Wait();
        ++released;
    });
    event.Set();
    CorvaneTestSupport::PollUntil([&] { return released != 0; }, std::chrono::seconds(1));
    // Nothing to wait for but a while: the second waiter must not be released too.
    boost::this_thread::sleep_for(boost::chrono::milliseconds(50));
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(event.IsSet());
    event.Set();
    first.join();
    second.join();
    EXPECT_EQ(released, 2);
    // Set with nobody waiting: the next wait passes at once, and resets it.
    event.Set();
    event.Wait();
    EXPECT_FALSE(event.IsSet());
    // A wait is an interruption point.
    boost::thread waiting([&] { event.Wait(); });
    waiting.interrupt();
    waiting.join();
}

TEST(ProcessHelper, TheLowestThreadPriorityRaisesTheThreadsNiceOnlyAndLeavesTheProcessAlone) {
    const auto niceOf = [](long thread) { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(thread)); };
    const int processNice = niceOf(::getpid());
    std::array<int, 2> seen{};
    std::thread lowered([&] {
        seen[0] = ProcessHelper::SetLowestThreadPriority();
        seen[1] = niceOf(::syscall(SYS_gettid));
    });
    lowered.join();
    EXPECT_EQ(seen[0], 0);
    EXPECT_EQ(seen[1], std::max(processNice, ProcessHelper::LowestThreadNice));
    std::thread nicer([&] {
        const long self = ::syscall(SYS_gettid);
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(self), 15);
        seen[0] = ProcessHelper::SetLowestThreadPriority();
        seen[1] = niceOf(self);
    });
    nicer.join();
    EXPECT_EQ(seen[0], 0);
    EXPECT_EQ(seen[1], 15);
    EXPECT_EQ(niceOf(::getpid()), processNice);
}

}  // namespace
