// The service's own start of the tray, as on a machine: the real service from a copy of the install tree finds a
// user's session shell and starts the tray the build signed in that session, as that user. A tray whose signature
// does not hold is never started.

#include "CorvaneTestSupport/PrivateSessionBus.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/TestPanel.h"
#include "InstallCopy.h"
#include "InstalledService.h"
#include "PlatformProcesses/Processes.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "SigningAuthority.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using namespace std::chrono_literals;
using ServiceProgramsTestSupport::WaitUntil;

class SignedStartTest : public ::testing::Test {
  protected:
    // The temporary folder is opened to other accounts because the shell and the tray run as
    // nobody and must reach their files through it. The shell comes last: its environment needs
    // the bus address, and a failed assertion there still keeps the test body from running.
    void SetUp() override {
        nobody_ = ::getpwnam("nobody");
        if (::geteuid() != 0 || !nobody_) GTEST_SKIP() << "needs root, and the account nobody for the session";
        ::chmod(folder_.Path().c_str(), 0755);
        folder = CorvaneTrayTests::CopyInstallTreeWithSkin(CORVANE_INSTALL_ROOT, installRoot_);
        // The session's own run-time folder, as a login makes it.
        fs::create_directories(runtime_);
        ::chown(runtime_.c_str(), nobody_->pw_uid, nobody_->pw_gid);
        ::chmod(runtime_.c_str(), 0700);
        // A session bus normally admits just the user who runs it, here root, so the account of
        // the session is named to it.
        bus_ = std::make_unique<CorvaneTestSupport::PrivateSessionBus>(std::vector<std::string>{"nobody"});
        panel_ = std::make_unique<CorvaneTestSupport::TestPanel>(bus_->Address());
        StartSessionShell();
    }

    // Runs after a skipped SetUp too, when no shell was made.
    void TearDown() override {
        // No running tray gives 0, and kill with 0 would signal the test's own process group.
        if (const pid_t tray = IntegrationTests::ProcessOf(folder / "CorvaneTray")) ::kill(tray, SIGTERM);
        if (shell_) {
            shell_->Kill();
            int ignored = 0;
            shell_->Wait(ignored);
        }
    }

    // The stand-in of the user's session shell: a program of the shell's name running as that user, whose
    // environment names the session's run-time folder and bus.
    void StartSessionShell() {
        const fs::path shell = folder_.Path() / "shells" / shellName_;
        fs::create_directories(shell.parent_path());
        fs::copy_file("/bin/sleep", shell);
        Platform::Processes::StartRequest request;
        request.program = shell.string();
        // The first argument is the program's own name, so sleep gets 600 and ends by itself after
        // ten minutes if TearDown is never reached.
        request.arguments = {shell.string(), "600"};
        Platform::Processes::Credentials user;
        user.uid = nobody_->pw_uid;
        user.gid = nobody_->pw_gid;
        // The supplementary groups are set as well, so that none of root's stay with the shell.
        user.groups = {user.gid};
        request.user = user;
        request.environment = std::vector<std::string>{"XDG_RUNTIME_DIR=" + runtime_.string(),
                                                       "DBUS_SESSION_BUS_ADDRESS=" + bus_->Address(),
                                                       "LANG=C.UTF-8"};
        request.detachStandardStreams = true;
        shell_.emplace();
        ASSERT_TRUE(Platform::Processes::Start(request, *shell_)) << std::strerror(errno);
    }

    // Whether the service that runs logged the line.
    bool ServiceLogged(const std::wstring& line) const {
        // The log is looked up by process id, so a service that is not up yet counts as not logged
        // and WaitUntil asks again.
        const pid_t service = IntegrationTests::ProcessOf(folder / "CorvaneService");
        if (service <= 0) return false;
        for (const auto& entry : ServiceProgramsTestSupport::ReadProgramLog("CorvaneService", service))
            if (entry.message == line) return true;
        return false;
    }

    // Declared first because the paths below derive from it, and so destroyed last, after the
    // shell and the bus.
    const CorvaneTestSupport::TemporaryFolder folder_;
    const fs::path installRoot_ = folder_.Path() / "install";
    const fs::path runtime_ = folder_.Path() / "runtime";
    // Process 4242 gives "corvane-session-4242", so test programs running side by side look for
    // different shells.
    const std::string shellName_ = "corvane-session-" + std::to_string(::getpid());
    const CorvaneTestSupport::ScopedEnvironment shellSetting_{"CORVANE_SESSION_SHELL", shellName_};
    fs::path folder;
    const passwd* nobody_ = nullptr;
    std::unique_ptr<CorvaneTestSupport::PrivateSessionBus> bus_;
    std::unique_ptr<CorvaneTestSupport::TestPanel> panel_;
    std::optional<Platform::Processes::Child> shell_;
};

TEST_F(SignedStartTest, TheServiceStartsTheSignedTrayInTheUsersSessionAndItTurnsActive) {
    IntegrationTests::RunningService service(folder);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(panel_->WaitForRegistrations(1));
    pid_t tray = 0;
    // The id is kept from the successful look-up for the checks below.
    ASSERT_TRUE(WaitUntil([&] { return (tray = IntegrationTests::ProcessOf(folder / "CorvaneTray")) > 0; }));
    struct stat status {};
    // The owner of a process's /proc entry is the user it runs as.
    ASSERT_EQ(::stat(("/proc/" + std::to_string(tray)).c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, nobody_->pw_uid);
    const std::string item = "org.kde.StatusNotifierItem-" + std::to_string(tray) + "-1";
    // Registering with the panel needs just the bus; this icon shows that the tray has reached the
    // service too.
    EXPECT_TRUE(WaitUntil([&] { return CorvaneTrayTests::ReachableIcon(panel_->ItemString(item, "IconName")); }, 30s));

    // Any user can check the copy's programs against the anchor installed beside them.
    std::string output;
    EXPECT_EQ(IntegrationTests::RunProgramAsNobody({(folder / "CorvaneCommandLine").string(), "--verify-authenticity"},
                                                   &output),
              0);
    std::string expected;
    for (const char* program : {"CorvaneService", "CorvaneDesktop", "CorvaneTray", "CorvaneWscRegistrar"})
        expected += std::string("Component Name: ") + program + ".exe. Status: Valid. Publisher: Tallomir\n";
    // The whole output is compared, so the order of the programs counts and an extra line fails.
    EXPECT_EQ(output, expected);
}

struct Spoiling {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    std::function<void(const fs::path& tray)> spoil;
};

class SpoiledSignedStartTest : public SignedStartTest, public ::testing::WithParamInterface<Spoiling> {};

TEST_P(SpoiledSignedStartTest, TheServiceLogsTheInvalidSignatureAndNoTrayRuns) {
    const fs::path tray = folder / "CorvaneTray";
    // Done before the service starts, so that it never sees the intact tray.
    GetParam().spoil(tray);
    IntegrationTests::RunningService service(folder);
    ASSERT_TRUE(service.Started());
    EXPECT_TRUE(WaitUntil([&] { return ServiceLogged(L"CorvaneTray.exe has an invalid digital signature."); }));
    // Checked after the log line has come; earlier, no tray would prove nothing, as the service
    // might not have got to it yet.
    EXPECT_EQ(IntegrationTests::ProcessOf(tray), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Tray, SpoiledSignedStartTest,
    ::testing::Values(Spoiling{"SignatureRemoved", [](const fs::path& tray) { fs::remove(tray.string() + ".sig"); }},
                      Spoiling{"AByteAppended",
                               [](const fs::path& tray) { std::ofstream(tray.string(), std::ios::app) << '\0'; }},
                      Spoiling{"AnotherAuthority",
                               [](const fs::path& tray) {
                                   fs::remove(tray.string() + ".sig");
                                   // The publisher is the same Tallomir as on the valid programs,
                                   // so the name alone must not be enough: the issuing authority
                                   // is what differs.
                                   SigningTests::SigningAuthority("Another Anchor").Issue("Tallomir").Sign(tray);
                               }}),
    [](const ::testing::TestParamInfo<Spoiling>& info) { return std::string(info.param.name); });

}  // namespace
