// The tray start: once per session shell process, as that process's user, only for a tray file whose
// signature is the maker's.

#include "KernelTestSupport.h"
#include "PlatformProcesses/Processes.h"
#include "SigningAuthority.h"

#include <gmock/gmock.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace KernelTests {
namespace {

using SigningTests::SigningAuthority;
using ::testing::ElementsAre;

// A test signs or spoils the copied tray, starts processes that pass for session shells, and then
// starts the kernel, which looks for both while starting. The tray notes each of its runs as a
// line in a journal, and the tests compare those lines and the kernel's "StartTray" messages.
class TrayStart : public KernelFixture {
  protected:
    TrayStart()
        : tray_(install_ / "CorvaneTray"),
          anchor_(folder_.Path() / "anchor.pem"),
          anchorSetting_("CORVANE_TRUST_ANCHOR", anchor_.string()),
          trayJournal_(folder_.Path() / "tray" / "journal"),
          shellName_("corvane-test-shell-" + std::to_string(::getpid())),
          sessionShellSetting_("CORVANE_SESSION_SHELL", shellName_) {
        // The environment variable set above holds only the path; the file must exist before a
        // kernel checks a signature against it.
        authority_.WriteAnchor(anchor_);
        // A copy for each test, because the tests sign, change, rename or delete it.
        fs::copy_file(CORVANE_FAKE_TRAY, tray_);
        ::chmod(tray_.c_str(), 0755);
        // The tray may run as another user, who must be able to note that it ran.
        fs::create_directories(trayJournal_.parent_path());
        ::chmod(trayJournal_.parent_path().c_str(), 0777);
    }

    // The shells would otherwise sleep on for up to 600 seconds. Wait() after Kill() collects each
    // ended child; its exit status doesn't matter.
    ~TrayStart() override {
        for (auto& shell : shells_) {
            shell.Kill();
            int ignored = 0;
            shell.Wait(ignored);
        }
    }

    // The user the sessions belong to: nobody when the test can start programs as somebody else.
    static Platform::Processes::Credentials SessionUser() {
        // Starts from the test's own user, which remains the answer when the test isn't root, or
        // when the system has no "nobody". In that last case the user is root, and the test that
        // needs two users skips itself.
        Platform::Processes::Credentials user;
        user.uid = ::geteuid();
        user.gid = ::getegid();
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (nobody) {
                user.uid = nobody->pw_uid;
                user.gid = nobody->pw_gid;
            }
        }
        user.groups = {user.gid};
        return user;
    }

    // A session shell process of the session user (or of root), whose run-time folder holds the tray's
    // journal; its environment also carries what must not reach the tray.
    void StartSessionShell(bool asRoot = false) {
        // The program is a copy of sleep under the name that CORVANE_SESSION_SHELL gives. The
        // test's process id in that name keeps test processes running side by side from finding
        // each other's shells.
        const fs::path shell = folder_.Path() / "shells" / shellName_;
        // copy_file fails if the target exists, so a second shell in the same test uses the first
        // one's copy.
        if (!fs::exists(shell)) {
            fs::create_directories(shell.parent_path());
            fs::copy_file("/bin/sleep", shell);
        }
        Platform::Processes::StartRequest request;
        request.program = shell.string();
        request.arguments = {shell.string(), "600"};
        // Without a user the process keeps the test's own, which is root in the one test that
        // passes true.
        if (!asRoot) request.user = SessionUser();
        request.environment = std::vector<std::string>{"XDG_RUNTIME_DIR=" + trayJournal_.parent_path().string(),
                                                       "PATH=/nonexistent/bin:/usr/bin:/bin",
                                                       "LD_LIBRARY_PATH=/nonexistent",
                                                       "LANG=C.UTF-8",
                                                       "LC_MESSAGES=C",
                                                       "CORVANE_FROM_THE_SESSION=1"};
        request.detachStandardStreams = true;
        // The entry is added first so that Start() fills the element the destructor will kill. A
        // failed ASSERT below leaves only this function, not the test that called it.
        shells_.emplace_back();
        ASSERT_TRUE(Platform::Processes::Start(request, shells_.back())) << std::strerror(errno);
    }

    // Returns the lines read last, even when fewer than expected arrived in time, so that the
    // caller's check shows them.
    std::vector<std::string> TrayRuns(std::size_t expected) const {
        std::vector<std::string> runs;
        WaitUntil([&] {
            runs.clear();
            if (!fs::exists(trayJournal_)) return expected == 0;
            std::istringstream lines(CorvaneTestSupport::ReadFile(trayJournal_));
            for (std::string line; std::getline(lines, line);) runs.push_back(line);
            return runs.size() >= expected;
        });
        return runs;
    }

    SigningAuthority authority_;
    const fs::path tray_;
    const fs::path anchor_;
    // Members are initialised in the order of their declaration, so anchor_ has to stand before
    // this one, as shellName_ has to stand before sessionShellSetting_.
    CorvaneTestSupport::ScopedEnvironment anchorSetting_;
    const fs::path trayJournal_;
    const std::string shellName_;
    CorvaneTestSupport::ScopedEnvironment sessionShellSetting_;
    std::vector<Platform::Processes::Child> shells_;
};

TEST_F(TrayStart, ASignedTrayStartsOnceForEverySessionShellAsItsUser) {
    authority_.Issue("Tallomir").Sign(tray_);
    // Two shells of the same user: two runs are expected, so the tray is started for each shell
    // and not for each user.
    StartSessionShell();
    StartSessionShell();
    auto kernel = Start();

    // Read without a wait, so the whole walk over the shells has to be done by the time Start()
    // returns.
    EXPECT_THAT(Messages("StartTray"), ElementsAre(L"Start tray from service.", L"Tray start finished."));
    // Only the desktop's variables pass, with a PATH of the service's choosing, and where this service's sockets
    // and data are (not its trust anchor, nor anything else of its own environment).
    const std::string run = std::to_string(SessionUser().uid) + " " + tray_.string() +
                            " 0 /usr/local/bin:/usr/bin:/bin "
                            "CORVANE_COMMON_APPDATA,CORVANE_RPC_DIR,HOME,LANG,LC_MESSAGES,LOGNAME,PATH,USER,"
                            "XDG_RUNTIME_DIR " +
                            std::getenv("CORVANE_RPC_DIR") + " " + std::getenv("CORVANE_COMMON_APPDATA");
    // Each line begins with the user id and the tray's path. LD_LIBRARY_PATH and
    // CORVANE_FROM_THE_SESSION, which the shell did carry, are absent from the names, and the
    // shell's PATH has been replaced.
    EXPECT_THAT(TrayRuns(2), ElementsAre(run, run));
}

TEST_F(TrayStart, ASessionShellRunningAsRootGetsNoTray) {
    if (::geteuid() != 0 || SessionUser().uid == 0) GTEST_SKIP() << "needs root and another user for the session";
    authority_.Issue("Tallomir").Sign(tray_);
    // With one shell of root's and one of the user's, the test shows that the first is passed over
    // without keeping the second from its tray.
    StartSessionShell(true);
    StartSessionShell();
    auto kernel = Start();
    EXPECT_THAT(Messages("StartTray"), ElementsAre(L"Start tray from service.", L"Tray start finished."));
    kernel.reset();
    const auto runs = TrayRuns(1);
    ASSERT_EQ(runs.size(), 1u);
    // The text before the first space is the user id: a line beginning "65534 /" gives "65534".
    EXPECT_EQ(runs[0].substr(0, runs[0].find(' ')), std::to_string(SessionUser().uid));
}

// Finding no shell is no error: the same two messages are logged as after a successful start.
TEST_F(TrayStart, NoSessionShellNoStart) {
    authority_.Issue("Tallomir").Sign(tray_);
    auto kernel = Start();
    EXPECT_THAT(Messages("StartTray"), ElementsAre(L"Start tray from service.", L"Tray start finished."));
}

// Each case spoils the tray file or its signature; none may start.
struct SpoiledTray {
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // or underscores.
    const char* name;
    // Gets the tray as the fixture left it, executable but unsigned, so a case that needs a
    // signature has to make it itself.
    std::function<void(const fs::path& tray, const SigningAuthority& authority)> spoil;
};

class SpoiledTrayStart : public TrayStart, public ::testing::WithParamInterface<SpoiledTray> {};

TEST_P(SpoiledTrayStart, IsRefusedBeforeAnySessionIsLookedAt) {
    GetParam().spoil(tray_, authority_);
    // A shell is there to receive a tray, so its absence can't be the reason that none starts.
    StartSessionShell();
    auto kernel = Start();
    EXPECT_THAT(Messages("StartTray"),
                ElementsAre(L"Start tray from service.", L"CorvaneTray.exe has an invalid digital signature."));
    kernel.reset();
    EXPECT_TRUE(TrayRuns(0).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Tray, SpoiledTrayStart,
    ::testing::Values(SpoiledTray{"Unsigned", [](const fs::path&, const SigningAuthority&) {}},
                      SpoiledTray{"SignedByAnotherPublisher",
                                  [](const fs::path& tray, const SigningAuthority& authority) {
                                      // The authority is the one in the anchor file; only the
                                      // publisher's name differs.
                                      authority.Issue("Somebody Else").Sign(tray);
                                  }},
                      SpoiledTray{"SignedUnderAnUntrustedAuthority",
                                  [](const fs::path& tray, const SigningAuthority&) {
                                      // The reverse: the right publisher's name, issued by an
                                      // authority that isn't in the anchor file.
                                      SigningAuthority("Another Anchor").Issue("Tallomir").Sign(tray);
                                  }},
                      SpoiledTray{"ChangedAfterSigning",
                                  [](const fs::path& tray, const SigningAuthority& authority) {
                                      authority.Issue("Tallomir").Sign(tray);
                                      // The temporary stream is closed at the end of this
                                      // statement, so the added bytes are in the file before the
                                      // kernel starts.
                                      std::ofstream(tray.string(), std::ios::app) << "appended";
                                  }},
                      SpoiledTray{"ALinkToASignedTray",
                                  [](const fs::path& tray, const SigningAuthority& authority) {
                                      const fs::path real = tray.parent_path() / "RealTray";
                                      fs::rename(tray, real);
                                      authority.Issue("Tallomir").Sign(real);
                                      fs::create_symlink(real, tray);
                                      // The signature is also put beside the link, under the
                                      // link's own name, so that a missing signature file can't be
                                      // the cause of the refusal.
                                      fs::copy_file(fs::path(real.string() + ".sig"), fs::path(tray.string() + ".sig"));
                                  }},
                      SpoiledTray{"WritableByOthers",
                                  [](const fs::path& tray, const SigningAuthority& authority) {
                                      // Signed properly and left unchanged: only the mode set next
                                      // differs from the 0755 of a tray that is accepted.
                                      authority.Issue("Tallomir").Sign(tray);
                                      ::chmod(tray.c_str(), 0777);
                                  }},
                      SpoiledTray{"Missing", [](const fs::path& tray, const SigningAuthority&) { fs::remove(tray); }}),
    [](const ::testing::TestParamInfo<SpoiledTray>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace KernelTests
