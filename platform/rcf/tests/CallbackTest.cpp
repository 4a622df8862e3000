// Callback connections: a client program turns its connection around, the service's hook builds a stub of the
// callback interface on it, and callbacks flow back in order.

#include "Connection.h"
#include "CorvaneTestSupport/Wait.h"
#include "Logger/LoggerHolder.h"
#include "RCF/Exception.h"
#include "RcfTestSupport.h"
#include "StringHelper/StringHelper.h"

#include <boost/make_shared.hpp>

#include <gmock/gmock.h>

#include <stdexcept>
#include <string>
#include <thread>

#include <unistd.h>

namespace RcfTest {
namespace {

using SignalStub = RcfClient<ITestSignal>;

class CallbackSendTimeout {
  public:
    explicit CallbackSendTimeout(unsigned milliseconds) : previous_(RCF::getDefaultCallbackSendTimeoutMs()) {
        RCF::setDefaultCallbackSendTimeoutMs(milliseconds);
    }
    ~CallbackSendTimeout() { RCF::setDefaultCallbackSendTimeoutMs(previous_); }

  private:
    unsigned previous_;
};

class CallbackQueueLimits {
  public:
    CallbackQueueLimits(std::size_t frames, std::size_t bytes)
        : frames_(RCF::getDefaultCallbackQueueFrames()), bytes_(RCF::getDefaultCallbackQueueBytes()) {
        RCF::setDefaultCallbackQueueLimits(frames, bytes);
    }
    ~CallbackQueueLimits() { RCF::setDefaultCallbackQueueLimits(frames_, bytes_); }

  private:
    std::size_t frames_;
    std::size_t bytes_;
};

// The framework's log lines while it lives.
class LogRecorder {
  public:
    LogRecorder() { Logger::LoggerHolder::Instance().Set(logger_); }
    ~LogRecorder() { Logger::LoggerHolder::Instance().Set(boost::shared_ptr<Logger::ILogger>()); }
    std::vector<std::wstring> Lines() const { return logger_->Lines(); }

  private:
    boost::shared_ptr<RecordingLogger> logger_ = boost::make_shared<RecordingLogger>();
};

// A client program: its callback server with a receiver bound, and its client object of the service.
struct ClientProgram {
    explicit ClientProgram(const std::wstring& pipeName)
        : callbackServer(std::make_unique<RCF::RcfServer>(RCF::Win32NamedPipeEndpoint())),
          client(RCF::Win32NamedPipeEndpoint(pipeName)) {
        callbackServer->bind<ITestSignal>(receiver);
        callbackServer->start();
    }
    ~ClientProgram() {
        receiver.gate.Release();
        callbackServer.reset();
    }

    SignalReceiver receiver;
    std::unique_ptr<RCF::RcfServer> callbackServer;
    RcfClient<ITest> client;
};

class Callbacks : public ServerFixture {
  protected:
    Callbacks() {
        server->setOnCallbackConnectionCreated(
            [this](RCF::RcfSessionPtr session, RCF::ClientTransportAutoPtr transport) {
                if (throwFromHook) throw std::runtime_error("refused");
                if (leaveTransport) return;
                const int fd = transport->getConnection().Fd();
                auto stub = std::make_shared<SignalStub>(std::move(transport), "");
                const std::uint32_t number = service.ConnectionNumber();
                std::lock_guard<std::mutex> lock(mutex_);
                stubs_.push_back(stub);
                hookConnections_.push_back(number);
                hookPeers_.push_back(session->getPeerCredentials().pid);
                hookFds_.push_back(fd);
                changed_.notify_all();
            });
    }

    std::shared_ptr<SignalStub> WaitForStub(std::size_t index) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!changed_.wait_for(lock, Patience, [&] { return stubs_.size() > index; })) return nullptr;
        return stubs_[index];
    }
    std::uint32_t HookConnection(std::size_t index) {
        std::lock_guard<std::mutex> lock(mutex_);
        return hookConnections_.at(index);
    }
    std::int32_t HookPeer(std::size_t index) {
        std::lock_guard<std::mutex> lock(mutex_);
        return hookPeers_.at(index);
    }
    // The service's descriptor of the callback connection.
    int HookFd(std::size_t index) {
        std::lock_guard<std::mutex> lock(mutex_);
        return hookFds_.at(index);
    }
    // Lets the stub go with the test's own reference.
    void ForgetStub(std::size_t index) {
        std::lock_guard<std::mutex> lock(mutex_);
        stubs_.at(index).reset();
    }

    bool throwFromHook = false;
    bool leaveTransport = false;

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::shared_ptr<SignalStub>> stubs_;
    std::vector<std::uint32_t> hookConnections_;
    std::vector<std::int32_t> hookPeers_;
    std::vector<int> hookFds_;
};

TEST_F(Callbacks, CallbacksArriveInOrderAndTheClientMovesToAFreshConnection) {
    ClientProgram program(pipeName);
    const std::uint32_t connection = program.client.ConnectionNumber();
    RCF::createCallbackConnection(program.client, *program.callbackServer);

    const std::shared_ptr<SignalStub> signal = WaitForStub(0);
    ASSERT_TRUE(signal);
    // The hook ran on the connection that was turned around, with its session current.
    EXPECT_EQ(HookConnection(0), connection);
    EXPECT_EQ(HookPeer(0), ::getpid());

    std::vector<std::int32_t> sent;
    for (std::int32_t i = 0; i < 500; ++i) {
        signal->Event(i);
        sent.push_back(i);
    }
    ASSERT_TRUE(program.receiver.WaitForEvents(sent.size()));
    EXPECT_EQ(program.receiver.Events(), sent);

    EXPECT_NE(program.client.ConnectionNumber(), connection) << "the next call opened a fresh connection";
    EXPECT_EQ(program.client.Add(1, 2), 3);
}

TEST_F(Callbacks, StoppingTheServerLeavesTheCallbackConnectionsOpen) {
    ClientProgram program(pipeName);
    RCF::createCallbackConnection(program.client, *program.callbackServer);
    const std::shared_ptr<SignalStub> signal = WaitForStub(0);
    ASSERT_TRUE(signal);

    server->stop();
    // What the kernel's teardown does after it stopped serving: tell every client it closes.
    signal->Event(7);
    ASSERT_TRUE(program.receiver.WaitForEvents(1));
    EXPECT_EQ(program.receiver.Events(), std::vector<std::int32_t>{7});
}

// A program that stops reading never holds the thread that sends: its callbacks wait in its queue, and once the
// queue is full the program is dropped, with one line naming its process and user. With no send time-out at all,
// nothing but the bound of the queue can end the sends, so their ending shows that none waited for the program.
TEST_F(Callbacks, AClientThatStopsReadingIsDroppedWhenItsQueueIsFullAndOthersGoOn) {
    const CallbackSendTimeout noTimeout(0);
    const CallbackQueueLimits limits(8, 1u << 20);
    const LogRecorder log;
    ClientProgram stalled(pipeName);
    ClientProgram healthy(pipeName);
    RCF::createCallbackConnection(stalled.client, *stalled.callbackServer);
    const std::shared_ptr<SignalStub> toStalled = WaitForStub(0);
    RCF::createCallbackConnection(healthy.client, *healthy.callbackServer);
    const std::shared_ptr<SignalStub> toHealthy = WaitForStub(1);
    ASSERT_TRUE(toStalled && toHealthy);

    stalled.receiver.holdPayloads = true;
    const std::string payload(256 * 1024, 'p');
    int sends = 0;
    try {
        // The first payload holds the stalled program's only callback thread; the rest fill the socket buffers,
        // then the queue.
        for (; sends < 1000; ++sends) {
            toStalled->Payload(payload);
            toHealthy->Event(sends);
        }
        FAIL() << "every send went through";
    } catch (const RCF::Exception& e) {
        EXPECT_EQ(e.getErrorId(), RCF::RcfError_PeerDisconnect) << e.getErrorString();
        EXPECT_EQ(e.getSubSystemError(), RCF::SubSystemError_PipeClosed);
    }
    EXPECT_GE(sends, 1);
    const std::vector<std::wstring> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(L"dropped the callback connection of process " + std::to_wstring(::getpid()) +
                            L" of user " + std::to_wstring(::getuid()) + L": its callback queue is full"),
              std::wstring::npos)
        << StringHelper::ToNarrow(lines[0]);
    EXPECT_FALSE(toStalled->getClientStub().isConnected());

    // Dropped: later sends fail at once, the same way.
    try {
        toStalled->Event(1);
        FAIL() << "the dropped connection took a callback";
    } catch (const RCF::Exception& e) {
        EXPECT_EQ(e.getSubSystemError(), RCF::SubSystemError_PipeClosed);
    }

    // The other program got every callback, in order.
    ASSERT_TRUE(healthy.receiver.WaitForEvents(static_cast<std::size_t>(sends)));
    std::vector<std::int32_t> expected;
    for (std::int32_t i = 0; i < sends; ++i) expected.push_back(i);
    EXPECT_EQ(healthy.receiver.Events(), expected);
    EXPECT_EQ(log.Lines().size(), 1u);
}

// A program that reads nothing of a waiting callback for its send time-out is dropped even though its queue has
// room; one that reads late gets what waited, in order, also after the stub that sent it went.
TEST_F(Callbacks, WaitingCallbacksGoOutInOrderOrTheProgramIsDroppedAfterTheSendTimeout) {
    const CallbackSendTimeout shortTimeout(200);
    const LogRecorder log;
    ClientProgram stalled(pipeName);
    ClientProgram late(pipeName);
    RCF::createCallbackConnection(stalled.client, *stalled.callbackServer);
    std::shared_ptr<SignalStub> toStalled = WaitForStub(0);
    RCF::createCallbackConnection(late.client, *late.callbackServer);
    std::shared_ptr<SignalStub> toLate = WaitForStub(1);
    ASSERT_TRUE(toStalled && toLate);
    // The late program's pause is the test's own: its stub has no time-out.
    toLate->getClientStub().setRemoteCallTimeoutMs(0);

    stalled.receiver.holdPayloads = true;
    late.receiver.holdPayloads = true;
    const std::string payload(256 * 1024, 'p');
    for (int i = 0; i < 8; ++i) {
        toStalled->Payload(payload);
        toLate->Payload(payload);
    }
    std::vector<std::int32_t> sent;
    for (std::int32_t i = 0; i < 100; ++i) {
        toLate->Event(i);
        sent.push_back(i);
    }
    // The late program reads again once its sender is gone.
    toLate.reset();
    ForgetStub(1);
    late.receiver.gate.Release();
    ASSERT_TRUE(late.receiver.WaitForEvents(sent.size()));
    EXPECT_EQ(late.receiver.Events(), sent);

    bool dropped = false;
    EXPECT_TRUE(WaitUntil([&] {
        try {
            toStalled->Event(0);
        } catch (const RCF::Exception& e) {
            dropped = e.getSubSystemError() == RCF::SubSystemError_PipeClosed;
            return true;
        }
        return false;
    }));
    EXPECT_TRUE(dropped);
    const std::vector<std::wstring> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(L"it read nothing of its callbacks for 200 ms"), std::wstring::npos)
        << StringHelper::ToNarrow(lines[0]);
}

TEST_F(Callbacks, ACallbackClientThatIsGoneGivesSubSystemError232) {
    ClientProgram program(pipeName);
    RCF::createCallbackConnection(program.client, *program.callbackServer);
    const std::shared_ptr<SignalStub> signal = WaitForStub(0);
    ASSERT_TRUE(signal);

    // Releasing the callback server stops its threads and closes its connection.
    program.callbackServer.reset();
    try {
        signal->Event(1);
        FAIL() << "a callback reached a program that is gone";
    } catch (const RCF::Exception& e) {
        EXPECT_EQ(e.getErrorId(), RCF::RcfError_PeerDisconnect);
        EXPECT_EQ(e.getSubSystemError(), 232);
    }
}

// A program that ends without another callback coming: the service's end of its callback connection is closed
// when it hangs up, not kept until a callback finds it gone (a service that seldom calls back would hold one per
// program that ever came). The stub still tells the next caller the program is gone.
TEST_F(Callbacks, TheServicesEndOfAGoneProgramsCallbackConnectionIsClosedWithoutACallback) {
    ClientProgram program(pipeName);
    RCF::createCallbackConnection(program.client, *program.callbackServer);
    const std::shared_ptr<SignalStub> signal = WaitForStub(0);
    ASSERT_TRUE(signal);
    // The service's end, told by its socket's inode (a closed descriptor's number may be taken again), and looked at
    // through /proc: the service's thread closes the descriptor, and no call on it here may race that close.
    const std::string entry = "/proc/self/fd/" + std::to_string(HookFd(0));
    const auto linked = [&entry] {
        char link[64] = {};
        const ssize_t length = ::readlink(entry.c_str(), link, sizeof link - 1);
        return length > 0 ? std::string(link, static_cast<std::size_t>(length)) : std::string();
    };
    const std::string socket = linked();
    ASSERT_EQ(socket.rfind("socket:[", 0), 0u) << socket;
    const auto open = [&] { return linked() == socket; };
    program.callbackServer.reset();
    CorvaneTestSupport::PollUntil([&] { return !open(); }, std::chrono::seconds(2));
    EXPECT_FALSE(open()) << "the service still holds the connection of a program that is gone";
    EXPECT_FALSE(signal->getClientStub().isConnected());
    try {
        signal->Event(1);
        FAIL() << "a callback reached a program that is gone";
    } catch (const RCF::Exception& e) {
        EXPECT_EQ(e.getSubSystemError(), 232);
    }
}

TEST_F(Callbacks, AHookThatRefusesTheConnectionLeavesTheServerServing) {
    for (const bool throws : {true, false}) {
        SCOPED_TRACE(throws ? "the hook throws" : "the hook leaves the transport");
        throwFromHook = throws;
        leaveTransport = !throws;
        ClientProgram program(pipeName);
        RCF::createCallbackConnection(program.client, *program.callbackServer);
        EXPECT_EQ(program.client.Add(1, 1), 2);
        EXPECT_EQ(NewClient().Add(2, 2), 4);
    }
}

class ServerWithoutHook : public ServerFixture {};

TEST_F(ServerWithoutHook, RefusesCallbackConnections) {
    ClientProgram program(pipeName);
    try {
        RCF::createCallbackConnection(program.client, *program.callbackServer);
        FAIL() << "the callback connection was made";
    } catch (const RCF::RemoteException& e) {
        EXPECT_EQ(e.getErrorId(), RCF::RcfError_CallbackConnectionUnsupported);
    }
    EXPECT_EQ(program.client.Add(3, 4), 7);
}

}  // namespace
}  // namespace RcfTest
