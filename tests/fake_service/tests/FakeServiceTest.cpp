/*
 * Runs the fake service inside the test process and talks to it through real clients over named
 * pipes. Each test first scripts the fake, then calls it through a client, then checks what the
 * client got back and what the fake recorded. For callbacks the roles turn round: a client also
 * brings a server of its own, and the fake calls into that. Such a connection has to be registered
 * with the fake before anything is emitted, which is why the callback tests wait for it first. The
 * last tests stop and restart the fake and check what becomes of calls and connections that were
 * open at that moment.
 */
#include "FakeService/FakeService.h"

#include "CorvaneTestSupport/Wait.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using namespace CorvaneServiceKernel;
using FakeService::Record;

// The interface alone selects both the client type and the pipe name, so a test cannot pair a
// client with another interface's pipe. Making a client needs no running service: one test below
// makes its client while the fake is stopped, and the first use fails instead.
template <class I>
typename I::RcfClientT MakeClient() {
    return typename I::RcfClientT(RCF::Win32NamedPipeEndpoint(PipeName<I>()));
}

// The fake compares the process id given to Identify with that of the caller, so tests that want
// to be accepted must pass this one.
std::uint32_t OwnPid() { return static_cast<std::uint32_t>(::getpid()); }

// A program's callback server with a scripted receiver of the application's callbacks.
struct CallbackProgram {
    // The order matters: the receiver is bound before the server starts, and the server runs
    // before the connection is handed over, so that no callback can arrive without a receiver.
    // Identify names this process, which the fake accepts.
    CallbackProgram() : client(MakeClient<IRpcApplication>()), server(RCF::Win32NamedPipeEndpoint()) {
        server.bind<IRpcApplicationSignal>(receiver);
        server.start();
        client.Identify(OwnPid(), L"/opt/corvane/CorvaneDesktop");
        RCF::createCallbackConnection(client, server);
    }
    RcfClient<IRpcApplication> client;
    // Declared before the server and so destroyed after it: the server never outlives the object
    // it dispatches to.
    RCF::ScriptedServant<IRpcApplicationSignal> receiver;
    RCF::RcfServer server;
};

TEST(FakeServiceTest, ScriptedAnswersAndOutArgumentsComeBackAndUnscriptedCallsGetDefaults) {
    FakeService::FakeService fake;
    fake.Reply<IRpcScanner::Method::Initialized>(true);
    // The handler takes the method's out arguments by reference; what it assigns travels back to
    // the caller.
    fake.On<IRpcScanner::Method::DatabaseInfo>([](std::uint32_t& version, std::wstring& text) {
        version = 7;
        text = L"2026-12-17";
    });
    auto scanner = MakeClient<IRpcScanner>();
    EXPECT_TRUE(scanner.Initialized());
    std::uint32_t version = 0;
    // Starts with other text, so that the check below proves the answer replaced it.
    std::wstring text = L"before";
    scanner.DatabaseInfo(version, text);
    EXPECT_EQ(version, 7u);
    EXPECT_EQ(text, L"2026-12-17");
    EXPECT_EQ(scanner.DefinitionsVersion(), L"");  // not scripted
    // Scripts belong to one interface: the scanner's scripted Initialized leaves the method of the
    // same name here at its default.
    auto pin = MakeClient<IRpcPinCode>();
    EXPECT_FALSE(pin.Initialized());

    // Takes effect on a client that is already connected; the answer falls back from true to
    // false.
    fake.ClearScripts();
    EXPECT_FALSE(scanner.Initialized());
}

TEST(FakeServiceTest, RecordsEveryCallInOrderWithItsArgumentsAndThePeer) {
    FakeService::FakeService fake;
    auto pin = MakeClient<IRpcPinCode>();
    pin.Identify(OwnPid(), L"/opt/corvane/CorvaneDesktop");
    // The setter and the getter share one name. They must be recorded as different methods, which
    // is why the checks below pick the overload by its signature with Of.
    pin.PinSetupCompleted(true);
    (void)pin.PinSetupCompleted();
    pin.SendPinCode("a", L"b", L"c", -4);

    const std::vector<Record> records = fake.Records();
    // An assertion that ends the test, because the checks below index up to records[3].
    ASSERT_EQ(records.size(), 4u);
    EXPECT_TRUE(records[0].Is<IRpcPinCode::Method::Identify>());
    // The client runs in this same process, so the peer the fake sees is the test itself.
    EXPECT_EQ(records[0].peerPid, static_cast<std::int32_t>(OwnPid()));
    EXPECT_EQ((FakeService::FakeService::Arguments<IRpcPinCode::Method::Identify>(records[0])),
              std::make_tuple(OwnPid(), std::wstring(L"/opt/corvane/CorvaneDesktop")));
    EXPECT_TRUE(records[1].Is<IRpcPinCode::Method::PinSetupCompleted::Of<void(bool)>>());
    EXPECT_EQ(std::get<0>(FakeService::FakeService::Arguments<IRpcPinCode::Method::PinSetupCompleted::Of<void(bool)>>(
                  records[1])),
              true);
    EXPECT_TRUE(records[2].Is<IRpcPinCode::Method::PinSetupCompleted::Of<bool()>>());
    EXPECT_EQ((FakeService::FakeService::Arguments<IRpcPinCode::Method::SendPinCode>(records[3])),
              std::make_tuple(std::string("a"), std::wstring(L"b"), std::wstring(L"c"), std::int32_t(-4)));
}

TEST(FakeServiceTest, IdentifyNamingAnotherProcessIsRefusedAndStillRecorded) {
    FakeService::FakeService fake;
    auto application = MakeClient<IRpcApplication>();
    try {
        // One more than the caller's own id is certain to differ from it, whatever the id is.
        application.Identify(OwnPid() + 1, L"/x");
        FAIL() << "Identify of another process was accepted";
    } catch (const RCF::RemoteException& e) {
        EXPECT_EQ(e.getErrorId(), RCF::RcfError_AccessDenied);
    }
    // Exactly one: the refusal neither drops the record nor doubles it.
    EXPECT_EQ(fake.Count([](const Record& r) { return r.Is<IRpcApplication::Method::Identify>(); }), 1u);
}

TEST(FakeServiceTest, ScriptedErrorsReachTheCallerPerMethodOrForTheWholeInterface) {
    struct Case {
        std::int32_t scripted;
        int errorId;
    };
    // With id 1 the call to Reset fails but Identify passes; with AllMethods both fail.
    for (const Case& c :
         {Case{1, RCF::RcfError_UnknownFunction}, Case{FakeService::AllMethods, RCF::RcfError_FeatureNotAvailable}}) {
        // A new fake for each case, so that the first case's script cannot affect the second.
        FakeService::FakeService fake;
        fake.Fail<IRpcReset>(c.scripted, c.errorId, "scripted failure");
        auto reset = MakeClient<IRpcReset>();
        try {
            reset.Reset();
            FAIL() << "no error for " << c.scripted;
        } catch (const RCF::RemoteException& e) {
            EXPECT_EQ(e.getErrorId(), c.errorId);
            EXPECT_NE(e.getErrorString().find("scripted failure"), std::string::npos);
        }
        // Identify is a method of the interface too: only the whole interface's script reaches it.
        bool identifyFailed = false;
        // No failure is reported here, since either outcome may be right; the comparison after it
        // decides by the case.
        try {
            reset.Identify(OwnPid(), L"/x");
        } catch (const RCF::RemoteException&) {
            identifyFailed = true;
        }
        EXPECT_EQ(identifyFailed, c.scripted == FakeService::AllMethods);
    }
}

TEST(FakeServiceTest, EmittedCallbacksReachEveryCallbackClientAndTheConnectionIsRecorded) {
    FakeService::FakeService fake;
    CallbackProgram first;
    CallbackProgram second;
    ASSERT_TRUE(fake.WaitForCallbackClients<IRpcApplication>(2));
    EXPECT_EQ(fake.Count([](const Record& r) { return r.IsCallbackConnection<IRpcApplication>(); }), 2u);
    std::wstring restored;
    // Atomic because both receivers count into it and may run on different threads; the text is
    // written by the first receiver alone.
    std::atomic<int> restores{0};
    first.receiver.on<IRpcApplicationSignal::Method::Restore>([&](const std::wstring& text) {
        restored = text;
        ++restores;
    });
    second.receiver.on<IRpcApplicationSignal::Method::Restore>([&](const std::wstring&) { ++restores; });

    // Emit returns how many clients it reached. The counts are read right after it without
    // waiting, so this also checks that the receivers have run by the time it returns.
    EXPECT_EQ((fake.Emit<IRpcApplicationSignal::Method::Restore>(std::wstring(L"userCorvaneDesktop.exe"))), 2u);
    EXPECT_EQ(restores, 2);
    EXPECT_EQ(restored, L"userCorvaneDesktop.exe");
    // An id the callback interface does not declare is answered by the program's server with an error.
    EXPECT_EQ(fake.SendRaw<IRpcApplication>(99), std::vector<int>(2, RCF::RcfError_UnknownFunction));
    // Id 1 is Close in the callback interface, as the next check shows. The result holds one error
    // code for each connected client, hence two.
    EXPECT_EQ(fake.SendRaw<IRpcApplication>(1), std::vector<int>(2, RCF::RcfError_Ok));
    EXPECT_EQ(first.receiver.callCount<IRpcApplicationSignal::Method::Close>(), 1u);
}

TEST(FakeServiceTest, ACallCanReactWithCallbacks) {
    FakeService::FakeService fake;
    CallbackProgram program;
    ASSERT_TRUE(fake.WaitForCallbackClients<IRpcApplication>(1));
    // Emits from within the handler, while the program's own call is still being served.
    fake.On<IRpcApplication::Method::Restore>(
        [&](std::wstring& text) { fake.Emit<IRpcApplicationSignal::Method::Restore>(text); });
    program.client.Restore(L"userCorvaneDesktop.exe");
    EXPECT_TRUE(program.receiver.waitForCalls(1, std::chrono::seconds(20)));
    EXPECT_EQ(program.receiver.callCount<IRpcApplicationSignal::Method::Restore>(), 1u);
}

TEST(FakeServiceTest, AHungCallWaitsUntilReleasedAndAClosedOneFails) {
    FakeService::FakeService fake;
    fake.Hang<IRpcQuarantine::Method::Initialized>();
    auto quarantine = MakeClient<IRpcQuarantine>();
    // Keeps the test short: the client gives up after 200 ms, while the fake goes on holding the
    // call, so one is still counted as hanging.
    quarantine.getClientStub().setRemoteCallTimeoutMs(200);
    EXPECT_THROW((void)quarantine.Initialized(), RCF::Exception);
    EXPECT_EQ(fake.HangingCalls(), 1u);
    fake.ReleaseHangs();
    // A released call ends on its own thread a little later, so the count is polled before it is
    // checked.
    CorvaneTestSupport::PollUntil([&] { return fake.HangingCalls() == 0; }, std::chrono::seconds(20));
    EXPECT_EQ(fake.HangingCalls(), 0u);

    fake.Close<IRpcNotice>(FakeService::AllMethods);
    auto notice = MakeClient<IRpcNotice>();
    try {
        notice.Identify(OwnPid(), L"/x");
        FAIL() << "a closed connection answered";
    } catch (const RCF::RemoteException&) {
        FAIL() << "a closed connection is no remote error";
    } catch (const RCF::Exception&) {
    }
}

TEST(FakeServiceTest, StopReleasesHangsClosesCallbackConnectionsAndStartServesAgainOnTheSameSockets) {
    FakeService::FakeService fake;
    CallbackProgram program;
    ASSERT_TRUE(fake.WaitFor([](const Record& r) { return r.IsCallbackConnection<IRpcApplication>(); }));
    fake.Hang<IRpcAvcEngine::Method::Initialized>();
    // The hung call blocks its caller, so it needs a thread of its own while the test goes on to
    // stop the fake.
    std::thread hung([] {
        auto engine = MakeClient<IRpcAvcEngine>();
        EXPECT_THROW((void)engine.Initialized(), RCF::Exception);
    });
    // Stop may only come once the call has arrived; otherwise there might be no hanging call to
    // release.
    ASSERT_TRUE(fake.WaitFor([&](const Record& r) { return r.Is<IRpcAvcEngine::Method::Initialized>(); }));
    fake.Stop();
    // Returns only when the hung call has ended, which the thread expects to be with an exception.
    hung.join();
    EXPECT_EQ(fake.CallbackClients<IRpcApplication>(), 0u);
    auto scanner = MakeClient<IRpcScanner>();
    EXPECT_THROW(scanner.getClientStub().ping(), RCF::Exception);

    // Scripted while stopped: the script has to survive Start, and the client that just failed has
    // to connect anew.
    fake.Reply<IRpcScanner::Method::Initialized>(true);
    fake.Start();
    EXPECT_TRUE(scanner.Initialized());
}

}  // namespace

namespace {

// A connection a program opened before the stop answers nothing once Stop returned: a ping on it fails at once, as
// on a service that ended, in every round (twenty stops and starts).
TEST(FakeServiceTest, AConnectionOpenedBeforeTheStopAnswersNothingOnceStopReturned) {
    FakeService::FakeService fake;
    for (int round = 0; round < 20; ++round) {
        auto scanner = MakeClient<IRpcScanner>();
        // The ping opens the connection, so that there is one for Stop to close.
        ASSERT_NO_THROW(scanner.getClientStub().ping()) << round;
        // A program's connection beside its callback connection, as the desktop's is.
        CallbackProgram program;
        program.client.Identify(OwnPid(), L"/opt/corvane/CorvaneDesktop");
        ASSERT_NO_THROW(program.client.getClientStub().ping()) << round;
        fake.Stop();
        // Checked before the ping, which could itself change the connection's state. Both come
        // before Start, while nothing is there to reconnect to.
        EXPECT_FALSE(scanner.getClientStub().isConnected()) << round;
        EXPECT_THROW(scanner.getClientStub().ping(), RCF::Exception) << round;
        EXPECT_FALSE(program.client.getClientStub().isConnected()) << round;
        EXPECT_THROW(program.client.getClientStub().ping(), RCF::Exception) << round;
        fake.Start();
    }
}

}  // namespace
