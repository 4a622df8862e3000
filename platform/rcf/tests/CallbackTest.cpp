// Callback connections: a client program turns its connection around, the service's hook builds a stub of the
// callback interface on it, and callbacks flow back in order.

#include "RCF/Exception.h"
#include "RcfTestSupport.h"

#include <gmock/gmock.h>

#include <stdexcept>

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
                auto stub = std::make_shared<SignalStub>(std::move(transport), "");
                const std::uint32_t number = service.ConnectionNumber();
                std::lock_guard<std::mutex> lock(mutex_);
                stubs_.push_back(stub);
                hookConnections_.push_back(number);
                hookPeers_.push_back(session->getPeerCredentials().pid);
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

    bool throwFromHook = false;
    bool leaveTransport = false;

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::shared_ptr<SignalStub>> stubs_;
    std::vector<std::uint32_t> hookConnections_;
    std::vector<std::int32_t> hookPeers_;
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

TEST_F(Callbacks, AClientThatStopsReadingIsDroppedAfterTheSendTimeoutAndOthersGoOn) {
    const CallbackSendTimeout shortTimeout(200);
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
        // The first payload holds the stalled program's only callback thread; the rest fill the socket buffers.
        for (; sends < 200; ++sends) toStalled->Payload(payload);
        FAIL() << "every send went through";
    } catch (const RCF::Exception& e) {
        EXPECT_EQ(e.getErrorId(), RCF::RcfError_ClientCallTimeout) << e.getErrorString();
        EXPECT_EQ(e.getSubSystemError(), RCF::SubSystemError_PipeClosed);
    }
    EXPECT_GE(sends, 1);

    // Dropped: later sends fail at once, the same way.
    try {
        toStalled->Event(1);
        FAIL() << "the dropped connection took a callback";
    } catch (const RCF::Exception& e) {
        EXPECT_EQ(e.getSubSystemError(), RCF::SubSystemError_PipeClosed);
    }

    toHealthy->Event(5);
    ASSERT_TRUE(healthy.receiver.WaitForEvents(1));
    EXPECT_EQ(healthy.receiver.Events(), std::vector<std::int32_t>{5});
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
