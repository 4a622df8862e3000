// Servers: stopping, the socket folder rules and the per-user connection limit.

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "RCF/Exception.h"
#include "RcfTestSupport.h"

#include <gmock/gmock.h>

#include <boost/filesystem/operations.hpp>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace RcfTest {
namespace {

using ::testing::HasSubstr;

class Servers : public ServerFixture {};

// lstat looks at the entry itself, so a link whose target is gone still exists here. A failure for
// another reason also reads as false.
bool Exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

mode_t Mode(const std::string& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    // Drops the file type and keeps the permission, set-id and sticky bits, so a socket's 0140666
    // becomes 0666. If lstat fails, the zeroed struct gives 0.
    return status.st_mode & 07777;
}

TEST_F(Servers, StopWaitsForRunningCallsAndStopsAcceptingFirst) {
    std::atomic<bool> callAnswered{false};
    std::thread caller([&] {
        RcfClient<ITest> client = NewClient();
        try {
            client.Block();
            callAnswered = true;
        } catch (const RCF::Exception& e) {
            ADD_FAILURE() << e.getErrorString();
        }
    });
    // EXPECT and not ASSERT while threads are running: leaving the test with an unjoined
    // std::thread would end the whole process.
    EXPECT_TRUE(service.gate.WaitEntered(1));

    RcfClient<ITest> idle = NewClient();
    // The ping makes sure the connection is really open before the stop, so that the last check
    // has something to see closed.
    idle.getClientStub().ping();

    std::atomic<bool> stopReturned{false};
    // A plain int is enough: the stopper writes it and the test reads it only after the join. The
    // value -1 would show that it was never set.
    int callsLeftWhenStopped = -1;
    std::thread stopper([&] {
        server->stop();
        callsLeftWhenStopped = service.gate.Left();
        stopReturned = true;
    });
    const std::string path = SocketPath(pipeName);
    // The vanished socket file is the sign that the stop has begun. The gate is still shut at this
    // point, so a stop that had already returned would have left the call behind.
    EXPECT_TRUE(WaitUntil([&] { return !Exists(path); })) << "the server kept listening";
    EXPECT_FALSE(stopReturned) << "stop returned while a call was running";

    service.gate.Release();
    stopper.join();
    caller.join();
    EXPECT_EQ(callsLeftWhenStopped, 1) << "stop returned before the running call finished";
    EXPECT_TRUE(callAnswered) << "the running call got its reply";
    EXPECT_FALSE(idle.getClientStub().isConnected()) << "idle connections were closed";
}

class SocketFolder : public ::testing::Test {
  protected:
    // Every case gets its own socket folder.
    std::string UseFolder(const std::string& name) {
        // The folder is only named, not created; a test that needs it to exist makes it itself.
        folder_ = temporary_.Path().string() + "/" + name;
        // The old setting has to end before the new one begins. A plain assignment would build the
        // new object first and destroy the old one after it, which could undo the new value.
        environment_.reset();
        environment_ = std::make_unique<CorvaneTestSupport::ScopedEnvironment>("CORVANE_RPC_DIR", folder_);
        return folder_;
    }

    // Tries a second server on the same pipe name. No servant is bound, as the start is expected
    // to fail before a call could arrive.
    void ExpectStartFails(int errorId, const std::string& text) {
        RCF::RcfServer server{RCF::Win32NamedPipeEndpoint(pipe_)};
        try {
            server.start();
            ADD_FAILURE() << "the server started";
        } catch (const RCF::Exception& e) {
            EXPECT_EQ(e.getErrorId(), errorId) << e.getErrorString();
            EXPECT_THAT(e.getErrorString(), HasSubstr(text));
        }
        EXPECT_FALSE(server.isStarted());
    }

    // What a server that died leaves: a socket file nobody listens on.
    void BindAndAbandonSocket() {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = SocketAddress(SocketFile());
        // bind creates the file and close doesn't remove it. Without a listen, a connection to it
        // is refused.
        EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
        ::close(fd);
        EXPECT_TRUE(Exists(SocketFile()));
    }

    // Swaps the server's folder for this test's: with the folder "/run/x", the path "/run/x/name"
    // loses 7 characters, slash included, and leaves "name".
    std::string SocketFile() const { return folder_ + "/" + SocketPath(pipe_).substr(RCF::RpcDirectory().size() + 1); }

    std::wstring pipe_ = NewPipeName();
    TestService service_;

  private:
    CorvaneTestSupport::TemporaryFolder temporary_;
    std::string folder_;
    std::unique_ptr<CorvaneTestSupport::ScopedEnvironment> environment_;
};

TEST_F(SocketFolder, AMissingFolderIsCreatedForTheServiceAndTheSocketIsOpenToAll) {
    // Neither "missing" nor "rpc" exists yet, so the server has to create the parent as well.
    const std::string folder = UseFolder("missing/rpc");
    {
        RCF::RcfServer server{RCF::Win32NamedPipeEndpoint(pipe_)};
        server.bind<ITest>(service_);
        server.start();
        // Only the owner may add or remove entries in the folder, while the socket itself is
        // writable for everyone, which Linux requires of a user who connects.
        EXPECT_EQ(Mode(folder), 0755u);
        EXPECT_EQ(Mode(SocketFile()), 0666u);
        RcfClient<ITest> client{RCF::Win32NamedPipeEndpoint(pipe_)};
        EXPECT_EQ(client.Add(1, 2), 3);
    }
    EXPECT_FALSE(Exists(SocketFile())) << "a stopped server removes its socket file";
}

TEST_F(SocketFolder, AFolderOthersCanWriteIsRefused) {
    struct Case {
        const char* name;
        mode_t mode;
    };
    // Each mode opens the folder in another way: 0775 to the group, 0757 to others, 01777 to all.
    // The sticky bit keeps users from removing each other's files, but they can still add their
    // own, so it is refused too.
    for (const Case c : {Case{"group-writable", 0775}, Case{"other-writable", 0757}, Case{"sticky-public", 01777}}) {
        SCOPED_TRACE(c.name);
        const std::string folder = UseFolder(c.name);
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        // mkdir's mode is reduced by the umask, so the exact bits are set in a second step.
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        ExpectStartFails(RCF::RcfError_SocketFolder, "written by other users");
        EXPECT_FALSE(Exists(SocketFile()));
    }
}

TEST_F(SocketFolder, AFolderThatIsALinkIsRefused) {
    const std::string target = UseFolder("real");
    // The target is a folder that would be accepted on its own, which leaves the link as the only
    // ground for refusal.
    ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
    const std::string link = UseFolder("link");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ExpectStartFails(RCF::RcfError_SocketFolder, "is not a folder");
}

TEST_F(SocketFolder, AFolderOrASocketOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can hand a folder to another user";
    constexpr uid_t nobody = 65534;
    const std::string theirs = UseFolder("theirs");
    ASSERT_EQ(::mkdir(theirs.c_str(), 0755), 0);
    ASSERT_EQ(::chown(theirs.c_str(), nobody, nobody), 0);
    ExpectStartFails(RCF::RcfError_SocketFolder, "belongs to user 65534");

    // The second half has a good folder with another user's socket in it, and the error is a
    // different one: ServerTransport instead of SocketFolder.
    const std::string ours = UseFolder("ours");
    ASSERT_EQ(::mkdir(ours.c_str(), 0755), 0);
    BindAndAbandonSocket();
    ASSERT_EQ(::lchown(SocketFile().c_str(), nobody, nobody), 0);
    ExpectStartFails(RCF::RcfError_ServerTransport, "belongs to user 65534");
    EXPECT_TRUE(Exists(SocketFile())) << "another user's socket is left alone";
}

TEST_F(SocketFolder, AStaleSocketIsReplacedAndALiveOneIsNot) {
    const std::string folder = UseFolder("rpc");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    BindAndAbandonSocket();

    RCF::RcfServer server{RCF::Win32NamedPipeEndpoint(pipe_)};
    server.bind<ITest>(service_);
    server.start();

    // The rival finds a listener that answers and must give up without touching its file; the call
    // after it would fail if the rival had removed the socket on its way out.
    ExpectStartFails(RCF::RcfError_ServerAlreadyRunning, "answers");
    RcfClient<ITest> client{RCF::Win32NamedPipeEndpoint(pipe_)};
    EXPECT_EQ(client.Add(2, 3), 5) << "the live server still serves";
}

// The previous run of a server, killed a moment ago, may still answer on its socket while it goes (its listening
// sockets close after its lock). A socket whose listener is gone or ending is waited for, a while, and the new
// server then takes the name: here the listener is gone and a process it forked still holds the socket for half a
// second.
TEST_F(SocketFolder, ASocketStillAnsweredForAListenerThatIsGoneIsWaitedFor) {
    const std::string folder = UseFolder("rpc");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const sockaddr_un address = SocketAddress(SocketFile());
    // The address is computed before the fork. Both children leave through _exit, so they don't
    // run the test's destructors, which would remove the temporary folder under the parent.
    const pid_t listener = ::fork();
    ASSERT_GE(listener, 0);
    if (listener == 0) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd, 8) != 0)
            ::_exit(1);
        // The second child inherits the listening socket, which therefore stays open after the
        // process that called listen has ended.
        if (::fork() == 0) {
            const timespec half{0, 500000000};
            // A child that keeps the listening socket for half a second: the time is what the test sets up.
            ::nanosleep(&half, nullptr);
            ::_exit(0);
        }
        ::_exit(0);
    }
    int status = 0;
    // waitpid covers only the direct child: from here on the listener is gone while its own child
    // still sleeps.
    ASSERT_EQ(::waitpid(listener, &status, 0), listener);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Nobody accepts, yet connect succeeds, because the kernel queues connections as long as the
    // listening socket is open.
    ASSERT_EQ(::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << "it still answers";
    ::close(probe);

    RCF::RcfServer server{RCF::Win32NamedPipeEndpoint(pipe_)};
    server.bind<ITest>(service_);
    ASSERT_NO_THROW(server.start());
    RcfClient<ITest> client{RCF::Win32NamedPipeEndpoint(pipe_)};
    EXPECT_EQ(client.Add(2, 3), 5) << "the new server serves";
}

TEST_F(SocketFolder, SomethingElseInThePlaceOfTheSocketIsLeftAlone) {
    const std::string folder = UseFolder("rpc");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    CorvaneTestSupport::WriteFile(SocketFile(), "not a socket");
    ExpectStartFails(RCF::RcfError_ServerTransport, "not a socket");
    EXPECT_EQ(CorvaneTestSupport::ReadFile(SocketFile()), "not a socket");
}

TEST_F(SocketFolder, ASocketsNameAppearsOnlyOnceItTakesConnections) {
    // A client that watches the folder and connects the moment the name is there, as programs and tests do.
    const std::string folder = UseFolder("rpc");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string file = SocketFile();
    const sockaddr_un address = SocketAddress(file);
    // The gap between a name appearing and its socket listening would be very short, so one round
    // could easily miss it.
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        std::atomic<bool> stop{false};
        std::atomic<int> refused{0}, connected{0};
        std::thread client([&] {
            while (!stop && connected == 0) {
                // While the name is missing the thread just looks again. Only a refusal after the
                // name was seen counts against the server; other connect errors are not counted.
                if (!Exists(file)) continue;
                const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
                    ++connected;
                else if (errno == ECONNREFUSED)
                    ++refused;
                ::close(fd);
            }
        });
        {
            RCF::RcfServer server{RCF::Win32NamedPipeEndpoint(pipe_)};
            server.bind<ITest>(service_);
            server.start();
            EXPECT_TRUE(WaitUntil([&] { return connected > 0; }));
            stop = true;
            // The watcher ends before the server does. Otherwise it could meet the socket during
            // shutdown and count a refusal that has nothing to do with the start.
            client.join();
        }
        EXPECT_EQ(refused, 0) << "the name was there before the socket listened";
        EXPECT_FALSE(Exists(file));
    }
    // Nothing of the staging is left beside the socket.
    std::size_t entries = 0;
    // An entry's path is never empty, so each one adds 1. The server has removed its socket by
    // now, which makes 0 the right total.
    for (const auto& entry : boost::filesystem::directory_iterator(folder)) entries += entry.path().empty() ? 0 : 1;
    EXPECT_EQ(entries, 0u);
}

class ConnectionLimit : public ServerFixture {
  protected:
    // The limit applies to the whole process, so the old value is kept and put back for later
    // tests. The base fixture has already started its server here, so the new limit must take
    // effect on a running one.
    ConnectionLimit() : previous_(RCF::getConnectionLimitPerUser()) { RCF::setConnectionLimitPerUser(3); }
    ~ConnectionLimit() override { RCF::setConnectionLimitPerUser(previous_); }

  private:
    std::size_t previous_;
};

TEST_F(ConnectionLimit, AUserOverTheLimitIsRefusedUntilAConnectionCloses) {
    std::vector<RcfClient<ITest>> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(NewClient());
        // The ping opens the connection at once, so that three places are really taken before the
        // fourth client tries.
        clients.back().getClientStub().ping();
    }
    RcfClient<ITest> extra = NewClient();
    try {
        extra.getClientStub().ping();
        FAIL() << "a fourth connection was served";
    } catch (const RCF::Exception& e) {
        EXPECT_EQ(e.getErrorId(), RCF::RcfError_ConnectionLimit) << e.getErrorString();
        EXPECT_THAT(e.getErrorString(), HasSubstr("3"));
    }

    clients.front().getClientStub().disconnect();
    // The server notices the closed connection on its own thread; until then the place is still taken.
    EXPECT_TRUE(WaitUntil([&] {
        try {
            // An attempt made too early throws and counts as not yet; the same client object tries
            // again until a place is free.
            return extra.Add(1, 1) == 2;
        } catch (const RCF::Exception& e) {
            return false;
        }
    }));
}

}  // namespace
}  // namespace RcfTest
