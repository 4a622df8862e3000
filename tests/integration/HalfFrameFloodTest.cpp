// An unprivileged local user who opens many connections to the running service and leaves a large half frame on
// each: the service holds a bounded amount of memory for them, closes them once the call time-out has passed, and
// serves other users meanwhile. Needs root, to run the flood as `nobody`.
#include "InstalledService.h"

#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "RCF/Endpoint.h"
#include "RCF/RcfInitDeinit.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace IntegrationTests {
namespace {

namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;

constexpr int Connections = 128;
// Each connection announces the largest frame and sends this much of it: without a bound the service would hold
// at least this much for each, 128 MiB in all.
constexpr std::size_t HalfFrame = 1024 * 1024;
// What the service may hold for one user's unfinished frames.
constexpr std::size_t PerUserLimit = 64 * 1024 * 1024;

std::string ScannerSocket() {
    return RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcScanner>()).getSocketPath();
}

void AppendU32(std::string& bytes, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(value >> shift & 0xff));
}

// A ping frame padded to `size` bytes of body (a server ignores what follows a ping's header).
std::string PaddedPing(std::uint32_t requestId, std::size_t size) {
    std::string body(1, '\3');
    AppendU32(body, requestId);
    AppendU32(body, 11);
    body += "IRpcScanner";
    AppendU32(body, 0);
    body.resize(std::max(body.size(), size), '\0');
    std::string frame;
    AppendU32(frame, static_cast<std::uint32_t>(body.size()));
    return frame + body;
}

bool SendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads until the server closes the connection, or `patience` runs out; true when it closed.
bool WaitForClose(int fd, std::chrono::steady_clock::time_point until) {
    char buffer[4096];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd descriptor{fd, POLLIN, 0};
        if (::poll(&descriptor, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return true;
    }
}

// A child process running as another user; it reports on a pipe and waits for the parent's word on another.
class ChildAs {
  public:
    template <class Work>
    ChildAs(uid_t uid, gid_t gid, Work work) {
        int toParent[2];
        int toChild[2];
        if (::pipe2(toParent, O_CLOEXEC) != 0 || ::pipe2(toChild, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(toParent[0]);
            ::close(toChild[1]);
            const gid_t groups[] = {gid};
            if (::setgroups(1, groups) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
            ::_exit(work(toParent[1], toChild[0]));
        }
        ::close(toParent[1]);
        ::close(toChild[0]);
        fromChild_ = toParent[0];
        toChild_ = toChild[1];
    }
    ~ChildAs() {
        if (pid_ <= 0) return;
        Tell();
        ::kill(pid_, SIGKILL);
        Wait();
        ::close(fromChild_);
    }
    ChildAs(const ChildAs&) = delete;
    ChildAs& operator=(const ChildAs&) = delete;

    bool Started() const { return pid_ > 0; }
    // Waits for the child's report: true when it said it is ready.
    bool Ready() {
        char byte = 0;
        return ::read(fromChild_, &byte, 1) == 1;
    }
    // Lets the child go on.
    void Tell() {
        if (toChild_ >= 0) ::close(toChild_);
        toChild_ = -1;
    }
    // The child's exit status; -1 when it did not exit normally.
    int Wait() {
        if (status_ == NotWaited) {
            int status = 0;
            status_ = ::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return status_;
    }

    // In the child: reports and waits for the parent's word.
    static void ReportAndWait(int toParent, int fromParent) {
        const char ready = 1;
        (void)!::write(toParent, &ready, 1);
        char byte;
        (void)!::read(fromParent, &byte, 1);
    }

  private:
    static constexpr int NotWaited = -2;
    pid_t pid_ = -1;
    int fromChild_ = -1;
    int toChild_ = -1;
    int status_ = NotWaited;
};

TEST(HalfFrameFlood, ManyHalfFramesOfOneUserHoldBoundedMemoryAreClosedInTimeAndOthersAreServed) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can connect as another user";
    const struct passwd* nobody = ::getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "no user nobody";
    const uid_t floodUser = nobody->pw_uid;
    const gid_t floodGroup = nobody->pw_gid;
    // Another unprivileged user, who needs no account to connect.
    const uid_t otherUser = floodUser - 1;

    const CorvaneTestSupport::TemporaryFolder folder;
    const fs::path installRoot = folder.Path() / "install";
    CopyInstallTree(InstallRoot, installRoot);
    const RunningService service(installRoot / InstallFolderName);
    ASSERT_TRUE(service.Started());
    const RCF::RcfInitDeinit framework;
    Kernel::RcfClient<Kernel::IRpcScanner> scanner(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcScanner>()));
    ASSERT_TRUE(ServiceProgramsTestSupport::WaitUntil([&] {
        try {
            scanner.getClientStub().ping();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }));
    const std::string socket = ScannerSocket();
    const pid_t servicePid = PeerPid(socket);
    ASSERT_GT(servicePid, 0);
    const std::size_t before = ResidentBytes(servicePid);
    ASSERT_GT(before, 0u);

    std::string halfFrame;
    AppendU32(halfFrame, 16 * 1024 * 1024);
    halfFrame.resize(4 + HalfFrame, 'x');
    ChildAs flood(floodUser, floodGroup, [&](int toParent, int fromParent) {
        std::vector<int> connections;
        for (int i = 0; i < Connections; ++i) {
            const int fd = ConnectLocal(socket);
            if (fd < 0) return 2;
            // The service may close a connection over the bound while the frame is sent.
            SendAll(fd, halfFrame);
            connections.push_back(fd);
        }
        ChildAs::ReportAndWait(toParent, fromParent);
        // Each half frame's time ran out, or runs out, ten seconds after its first byte.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (const int fd : connections)
            if (!WaitForClose(fd, until)) return 3;
        return 0;
    });
    ASSERT_TRUE(flood.Started());
    ASSERT_TRUE(flood.Ready()) << "the flood ended early: " << flood.Wait();

    const std::size_t during = ResidentBytes(servicePid);
    EXPECT_LT(during, before + PerUserLimit + 16 * 1024 * 1024)
        << "resident before " << before / 1024 << " KiB, during the flood " << during / 1024 << " KiB";

    {
        SCOPED_TRACE("root");
        EXPECT_NO_THROW(scanner.Identify(static_cast<std::uint32_t>(::getpid()), L"/test/HalfFrameFlood"));
    }
    {
        SCOPED_TRACE("another unprivileged user, with a frame that needs room of its own");
        ChildAs other(otherUser, floodGroup, [&](int, int) {
            const int fd = ConnectLocal(socket);
            if (fd < 0 || !SendAll(fd, PaddedPing(7, 4 * 1024 * 1024))) return 2;
            const timeval patience{30, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
            char reply[9];
            std::size_t got = 0;
            while (got < sizeof reply) {
                const ssize_t n = ::recv(fd, reply + got, sizeof reply - got, 0);
                if (n <= 0) return 3;
                got += static_cast<std::size_t>(n);
            }
            // Length 5, status success, request id 7.
            return reply[0] == 5 && reply[4] == 0 && reply[5] == 7 ? 0 : 4;
        });
        ASSERT_TRUE(other.Started());
        EXPECT_EQ(other.Wait(), 0);
    }

    flood.Tell();
    EXPECT_EQ(flood.Wait(), 0) << "3: a half frame's connection was still open 30 s after the time-out";
}

}  // namespace
}  // namespace IntegrationTests
