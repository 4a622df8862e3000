#include "PlatformProcesses/Processes.h"

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

using Platform::Processes::Child;
using Platform::Processes::SplitCommandLine;
using Platform::Processes::Start;
using Platform::Processes::StartRequest;

StartRequest Shell(const std::string& script) {
    StartRequest request;
    request.program = "/bin/sh";
    request.arguments = {"sh", "-c", script};
    return request;
}

int RunToEnd(const StartRequest& request) {
    Child child;
    EXPECT_TRUE(Start(request, child)) << std::strerror(errno);
    int code = -1;
    EXPECT_TRUE(child.Wait(code));
    return code;
}

TEST(SplitCommandLine, FollowsTheWindowsQuotingRules) {
    struct Case {
        const char* commandLine;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {R"("/opt/My Programs/tray" --show-scan)", {"/opt/My Programs/tray", "--show-scan"}},
        {R"("/bin/x")", {"/bin/x"}},
        {R"("/bin/x"  a   b)", {"/bin/x", "a", "b"}},
        {R"(/bin/x "a b" c)", {"/bin/x", "a b", "c"}},
        {R"("C:\dir\"x a\\\"b" c\\"d e")", {R"(C:\dir\)", "x", R"(a\"b c\d)", "e"}},
        {R"(x a\\b "c\\")", {"x", R"(a\\b)", R"(c\)"}},
        {R"(x "a ""quoted"" word")", {"x", R"(a "quoted" word)"}},
        {R"(x "")", {"x", ""}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.commandLine), c.arguments) << c.commandLine;
}

TEST(Start, ReportsExitCodesAndSignals) {
    EXPECT_EQ(RunToEnd(Shell("exit 0")), 0);
    EXPECT_EQ(RunToEnd(Shell("exit 3")), 3);
    EXPECT_EQ(RunToEnd(Shell("kill -9 $$")), 128 + 9);
}

TEST(Start, AMissingProgramFailsToStartWithItsError) {
    StartRequest request;
    request.program = "/nonexistent/program";
    Child child;
    EXPECT_FALSE(Start(request, child));
    EXPECT_EQ(errno, ENOENT);
    request.detached = true;
    EXPECT_FALSE(Start(request, child));
    EXPECT_EQ(errno, ENOENT);
}

TEST(Start, TheProgramInheritsNoOpenDescriptor) {
    CorvaneTestSupport::TemporaryFolder folder;
    // A descriptor opened without close-on-exec, as a careless library might.
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 0);
    const std::string out = (folder.Path() / "fds").string();
    EXPECT_EQ(RunToEnd(Shell("ls /proc/self/fd > '" + out + "'")), 0);
    ::close(leaked);
    const std::string listing = CorvaneTestSupport::ReadFile(out);
    // ls itself holds 0, 1, 2 and the folder it reads.
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 4) << listing;
}

TEST(Start, DetachedProgramRunsOnAndReportsItsPid) {
    CorvaneTestSupport::TemporaryFolder folder;
    const std::string out = (folder.Path() / "pid").string();
    StartRequest request = Shell("echo $$ > '" + out + ".tmp' && mv '" + out + ".tmp' '" + out + "'");
    request.detached = true;
    Child child;
    ASSERT_TRUE(Start(request, child));
    EXPECT_GT(child.Pid(), 0);
    Platform::Processes::WaitForExit(static_cast<std::uint32_t>(child.Pid()));
    EXPECT_EQ(CorvaneTestSupport::ReadFile(out), std::to_string(child.Pid()) + "\n");
}

TEST(Start, AnOpenExecutableRunsWhateverItsPathNowNames) {
    CorvaneTestSupport::TemporaryFolder folder;
    const int shell = ::open("/bin/sh", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(shell, 0);
    StartRequest request = Shell("exit 7");
    // The path no longer leads to the file that was opened: what runs is the opened file.
    request.program = (folder.Path() / "gone").string();
    request.executable = shell;
    EXPECT_EQ(RunToEnd(request), 7);
    request.detached = true;
    Child detached;
    EXPECT_TRUE(Start(request, detached));
    ::close(shell);

    // A script cannot be run through its descriptor: its interpreter would open it again by name.
    const boost::filesystem::path script = folder.Path() / "script";
    CorvaneTestSupport::WriteFile(script, "#!/bin/sh\nexit 0\n");
    ::chmod(script.c_str(), 0755);
    const int opened = ::open(script.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(opened, 0);
    request = StartRequest();
    request.program = script.string();
    request.executable = opened;
    Child child;
    EXPECT_FALSE(Start(request, child));
    ::close(opened);
}

TEST(Start, WaitForTimesOutThenSeesTheEnd) {
    Child child;
    ASSERT_TRUE(Start(Shell("exec sleep 30"), child));
    int code = -1;
    EXPECT_FALSE(child.WaitFor(std::chrono::milliseconds(50), code));
    child.Kill();
    EXPECT_TRUE(child.WaitFor(std::chrono::seconds(30), code));
    EXPECT_EQ(code, 128 + 9);
}

TEST(Start, RunsAsAnotherUserWhenRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may start a program as another user";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    CorvaneTestSupport::TemporaryFolder folder;
    ::chmod(folder.Path().c_str(), 0777);
    const std::string out = (folder.Path() / "id").string();
    StartRequest request = Shell("id -u > '" + out + "'; id -G >> '" + out + "'");
    Platform::Processes::Credentials user;
    user.uid = nobody->pw_uid;
    user.gid = nobody->pw_gid;
    user.groups = {nobody->pw_gid};
    request.user = user;
    request.detachStandardStreams = true;
    EXPECT_EQ(RunToEnd(request), 0);
    EXPECT_EQ(CorvaneTestSupport::ReadFile(out),
              std::to_string(nobody->pw_uid) + "\n" + std::to_string(nobody->pw_gid) + "\n");
}

// A start that inherits the environment copies it under the lock that environment changes take (a change may
// replace the C library's array and free the old one): while a change holds the lock, the start waits.
TEST(Start, AnInheritedEnvironmentIsCopiedUnderTheEnvironmentLock) {
    CorvaneTestSupport::ScopedEnvironment marker("CORVANE_TEST_MARKER", "kept");
    std::unique_lock<std::mutex> change(Platform::Processes::Detail::EnvironmentLockForTesting());
    std::atomic<bool> started{false};
    int code = -1;
    std::thread starter([&] {
        code = RunToEnd(Shell("test \"$CORVANE_TEST_MARKER\" = kept"));
        started = true;
    });
    // Nothing more happens within a while: a start that did not wait for the lock would have ended by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(started) << "the environment was read while a change held its lock";
    change.unlock();
    starter.join();
    EXPECT_EQ(code, 0);
    const auto snapshot = Platform::Processes::EnvironmentSnapshot();
    EXPECT_NE(std::find(snapshot.begin(), snapshot.end(), "CORVANE_TEST_MARKER=kept"), snapshot.end());
}

// An abandoned child is still reaped when it ends: no zombie is left behind.
TEST(Start, AnAbandonedChildIsReapedWhenItEnds) {
    Child child;
    ASSERT_TRUE(Start(Shell("sleep 0.2"), child));
    const pid_t pid = child.Pid();
    Platform::Processes::Abandon(std::move(child));
    CorvaneTestSupport::PollUntil([&] { return ::kill(pid, 0) != 0; }, std::chrono::seconds(20));
    EXPECT_NE(::kill(pid, 0), 0) << "still there (a zombie answers too)";
    EXPECT_EQ(errno, ESRCH);
}

TEST(Processes, ReadsItsOwnIdentityNameAndStartTime) {
    const auto self = static_cast<std::uint32_t>(::getpid());
    std::vector<std::uint32_t> ids;
    ASSERT_TRUE(Platform::Processes::ListProcessIds(ids));
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_NE(std::find(ids.begin(), ids.end(), self), ids.end());
    EXPECT_EQ(Platform::Processes::ExecutableName(self), "PlatformProcessesTests");

    const auto credentials = Platform::Processes::ReadCredentials(self);
    ASSERT_TRUE(credentials);
    EXPECT_EQ(credentials->uid, ::geteuid());
    EXPECT_EQ(credentials->gid, ::getegid());
    // The environment the process started with.
    EXPECT_NE(std::find_if(credentials->environment.begin(), credentials->environment.end(),
                           [](const std::string& entry) { return entry.rfind("PATH=", 0) == 0; }),
              credentials->environment.end());

    const auto started = Platform::Processes::StartTimeMicroseconds(self);
    ASSERT_TRUE(started);
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t nowMicro = static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
    EXPECT_LE(*started, nowMicro + 1000000);
    EXPECT_GT(*started, nowMicro - 600LL * 1000000);

    EXPECT_FALSE(Platform::Processes::ReadCredentials(0x7ffffff0u));
    EXPECT_EQ(Platform::Processes::ExecutableName(0x7ffffff0u), "");
}

TEST(Processes, WaitForExitOfAProcessThatDoesNotExistReturnsAtOnce) {
    EXPECT_TRUE(Platform::Processes::WaitForExit(0x7ffffff0u));
}

TEST(Processes, AdministratorProgramsComeFromTheSetting) {
    EXPECT_TRUE(Platform::Processes::RequiresAdministrator("/opt/x/CorvaneServiceHelper"));
    EXPECT_FALSE(Platform::Processes::RequiresAdministrator("/opt/x/CorvaneTray"));
    const CorvaneTestSupport::ScopedEnvironment setting("CORVANE_ADMINISTRATOR_PROGRAMS", "a:CorvaneTray");
    EXPECT_TRUE(Platform::Processes::RequiresAdministrator("/opt/x/CorvaneTray"));
    EXPECT_FALSE(Platform::Processes::RequiresAdministrator("/opt/x/CorvaneTra"));
}

}  // namespace
