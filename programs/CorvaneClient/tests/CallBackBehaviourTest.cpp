// The callback objects at their edges: undeclared ids, bodies shorter than the declaration, order, copies, a
// cleared loop and the end of the connection while callbacks still arrive.

#include "CallBackTestSupport.h"
#include "CorvaneClient/CorvaneCommon/ApplicationUpdaterHelper.h"
#include "RCF/ClientStub.h"
#include "RCF/Exception.h"

#include <gmock/gmock.h>

namespace CorvaneDesktopCallBackTests {
namespace {

using CorvaneCommon::Detail::IncompatiblesServerCallBack;
using CorvaneCommon::Detail::NetworkProtectionServerCallBack;
using CorvaneCommon::Detail::RealTimeProtectionServerCallBack;
using CorvaneCommon::Detail::ResetServerCallBack;
using CorvaneCommon::Detail::ScannerHistoryServerCallBack;
using CorvaneCommon::Detail::ScannerServerCallBack;
using CorvaneServiceKernel::IRpcIncompatiblesSignal;
using CorvaneServiceKernel::IRpcNetworkProtectionSignal;
using CorvaneServiceKernel::IRpcRealTimeProtectionSignal;
using CorvaneServiceKernel::IRpcResetSignal;
using CorvaneServiceKernel::IRpcScannerHistorySignal;
using CorvaneServiceKernel::IRpcScannerSignal;
using ::testing::HasSubstr;

// The callback interfaces as a sender that knows more ids than they declare.
RCF_BEGIN(ScannerSignalBeyond, "IRpcScannerSignal")
RCF_METHOD_V0(23, Beyond)
RCF_METHOD_V0(200, Last)
RCF_END(ScannerSignalBeyond)

RCF_BEGIN(IncompatiblesSignalAny, "IRpcIncompatiblesSignal")
RCF_METHOD_V0(0, First)
RCF_METHOD_V0(200, Last)
RCF_END(IncompatiblesSignalAny)

class CallBackBehaviourTest : public CallBackTableTest {
  protected:
    // Runs the call and hands back the remote error it threw, so that a test can check both its id
    // and its text. Only RCF::RemoteException is caught; another exception leaves the helper and
    // fails the test by itself.
    template <class Call>
    RCF::RemoteException ExpectRemoteError(Call call) {
        try {
            call();
        } catch (const RCF::RemoteException& error) {
            return error;
        }
        // ADD_FAILURE is used because the fatal ASSERT macros need a function that returns void.
        // The test goes on after it.
        ADD_FAILURE() << "the call did not fail";
        // The Ok id equals none of the ids the tests compare with, so the caller's own check fails
        // as well.
        return RCF::RemoteException(RCF::RcfError_Ok, "");
    }

    // Sends an id for which the client's interface has no method, by building the call by hand on
    // its stub. The error has to name the id, so for 201 its text must contain "201".
    template <class Client>
    void ExpectUnknownId(Client& client, std::int32_t id) {
        const RCF::RemoteException error = ExpectRemoteError([&] {
            RCF::Detail::OutgoingCall call(client.getClientStub(), id, RCF::Twoway);
            call.Complete();
        });
        EXPECT_EQ(error.getErrorId(), RCF::RcfError_UnknownFunction) << id;
        EXPECT_THAT(error.getErrorString(), HasSubstr(std::to_string(id)));
    }

    // The loop has to run first: callbacks wait on it until then, and an empty journal would prove
    // nothing.
    void ExpectNothingRaised() {
        driver_->RunUntilIdle();
        EXPECT_EQ(journal_, std::vector<std::string>());
    }
};

// The connected slots belong to the two lowest ids and the highest one, the likeliest to be hit if
// an id out of range were clamped or wrapped. Counted from 0, EmailCleanConfirmation is 22, which
// makes 23 the first id beyond the declaration.
TEST_F(CallBackBehaviourTest, UndeclaredIdsFailWithError37AndRaiseNothing) {
    Harness<ScannerServerCallBack, IRpcScannerSignal> harness;
    harness.object->ConnectScannerBusy(Record("ScannerBusy"));
    harness.object->ConnectEmailCleanConfirmation(Record("EmailCleanConfirmation"));
    harness.object->ConnectInitialized(Record("Initialized"));

    // This client shares the pipe and the interface name with the harness's own client, so the
    // server takes its calls for the same interface and only the ids are foreign.
    RcfClient<ScannerSignalBeyond> beyond{RCF::Win32NamedPipeEndpoint(harness.pipe)};
    RCF::RemoteException error = ExpectRemoteError([&] { beyond.Beyond(RCF::Twoway); });
    // The number is written out here, while ExpectUnknownId compares with the library's constant;
    // both hold only as long as that constant is 37.
    EXPECT_EQ(error.getErrorId(), 37);
    EXPECT_THAT(error.getErrorString(), HasSubstr("23"));
    error = ExpectRemoteError([&] { beyond.Last(RCF::Twoway); });
    EXPECT_EQ(error.getErrorId(), 37);
    EXPECT_THAT(error.getErrorString(), HasSubstr("200"));
    // 200 is the highest id the test interfaces declare, so 201 and the negative id have to go
    // through a call built by hand.
    ExpectUnknownId(harness.client, 201);
    ExpectUnknownId(harness.client, -1);
    ExpectNothingRaised();

    // The server serves on.
    Expect(harness, "ScannerBusy()", [&] { harness.client.ScannerBusy(); });
}

// An interface that declares no callbacks has no valid id at all, so even 0 must fail.
TEST_F(CallBackBehaviourTest, EveryIdOfTheInterfaceWithoutCallbacksFails) {
    Harness<IncompatiblesServerCallBack, IRpcIncompatiblesSignal> harness;
    RcfClient<IncompatiblesSignalAny> any{RCF::Win32NamedPipeEndpoint(harness.pipe)};
    EXPECT_EQ(ExpectRemoteError([&] { any.First(RCF::Twoway); }).getErrorId(), 37);
    EXPECT_EQ(ExpectRemoteError([&] { any.Last(RCF::Twoway); }).getErrorId(), 37);
    ExpectUnknownId(harness.client, 201);
    ExpectUnknownId(harness.client, -1);
    // The first id is sent again to show that the failures before it did not end the connection or
    // change the answer.
    EXPECT_EQ(ExpectRemoteError([&] { any.First(RCF::Twoway); }).getErrorId(), 37);
}

// Sends 201 calls, ids 0 to 200, through one client, so an id handled differently from its
// neighbours is found and named in the failure message.
TEST_F(CallBackBehaviourTest, EveryIdTheInterfaceWithoutCallbacksCouldCarryFailsWithTheLibrarysError) {
    Harness<IncompatiblesServerCallBack, IRpcIncompatiblesSignal> harness;
    for (std::int32_t id = 0; id <= 200; ++id) {
        const RCF::RemoteException error = ExpectRemoteError([&] {
            RCF::Detail::OutgoingCall call(harness.client.getClientStub(), id, RCF::Twoway);
            call.Complete();
        });
        EXPECT_EQ(error.getErrorId(), RCF::RcfError_UnknownFunction) << id;
    }
}

// Two interfaces are tried in turn: one repeats a single callback with different values, the other
// sends three different callbacks. Nothing waits between the sends.
TEST_F(CallBackBehaviourTest, CallbacksSentInQuickSuccessionAreRaisedInTheOrderSent) {
    {
        Harness<NetworkProtectionServerCallBack, IRpcNetworkProtectionSignal> harness;
        harness.object->ConnectIscEnabled(Record("IscEnabled"));
        harness.client.IscEnabled(true);
        harness.client.IscEnabled(false);
        // Waiting for two entries bounds the test at 20 seconds, and the run until idle afterwards
        // lets a surplus entry arrive, so the comparison also catches a callback raised twice.
        ASSERT_TRUE(driver_->RunUntil([&] { return journal_.size() >= 2; }, std::chrono::seconds(20)));
        driver_->RunUntilIdle();
        EXPECT_EQ(journal_, (std::vector<std::string>{"IscEnabled(true)", "IscEnabled(false)"}));
    }
    // The journal belongs to the fixture and outlives the first harness, so its two entries must
    // go before the next comparison.
    journal_.clear();
    Harness<ResetServerCallBack, IRpcResetSignal> harness;
    harness.object->ConnectResetStarted(Record("ResetStarted"));
    harness.object->ConnectResetting(Record("Resetting"));
    harness.object->ConnectResetFinished(Record("ResetFinished"));
    harness.client.ResetStarted();
    harness.client.Resetting();
    harness.client.ResetFinished();
    ASSERT_TRUE(driver_->RunUntil([&] { return journal_.size() >= 3; }, std::chrono::seconds(20)));
    driver_->RunUntilIdle();
    EXPECT_EQ(journal_, (std::vector<std::string>{"ResetStarted()", "Resetting()", "ResetFinished()"}));
}

// Tells apart an argument that is wholly absent, which keeps its default, and one that is cut
// short, which is an error.
TEST_F(CallBackBehaviourTest, AShorterBodyLeavesTheMissingArgumentsAtTheirDefaultsAndABrokenOneRaisesNothing) {
    Harness<ScannerServerCallBack, IRpcScannerSignal> harness;
    harness.object->ConnectScanStarted(Record("ScanStarted"));
    harness.object->ConnectScanStopped(Record("ScanStopped"));
    // Id 6 is ScanStarted, which takes a mode and a type. The body holds only the mode, 1, so the
    // type stays 0 and the slot records "ScanStarted(1, 0)".
    Expect(harness, "ScanStarted(1, 0)", [&] {
        RCF::Detail::OutgoingCall call(harness.client.getClientStub(), 6, RCF::Twoway);
        std::int32_t mode = 1;
        call.Arguments() & mode;
        call.Complete();
    });

    journal_.clear();
    const RCF::RemoteException error = ExpectRemoteError([&] {
        RCF::Detail::OutgoingCall call(harness.client.getClientStub(), 10, RCF::Twoway);
        // Id 10 is ScanStopped, which takes a 64-bit number. A single byte starts that argument
        // but cannot fill it, so reading fails and the slot is not called.
        std::uint8_t part = 7;
        call.Arguments() & part;
        call.Complete();
    });
    EXPECT_EQ(error.getErrorId(), RCF::RcfError_Deserialization);
    ExpectNothingRaised();
}

// The loop runs before the slot for ScanDone is connected, so the 5 has already been raised to
// nobody and must not turn up later.
TEST_F(CallBackBehaviourTest, CallbacksAreRaisedInTheirOrderAndNeverReplayedToLaterSlots) {
    Harness<ScannerServerCallBack, IRpcScannerSignal> harness;
    harness.client.ScanDone(5);
    driver_->RunUntilIdle();
    harness.object->ConnectScanDone(Record("ScanDone"));
    ExpectNothingRaised();

    harness.object->ConnectScanStopped(Record("ScanStopped"));
    std::vector<std::string> expected;
    for (std::uint64_t i = 0; i < 100; ++i) {
        harness.client.ScanStopped(i);
        expected.push_back("ScanStopped(" + std::to_string(i) + ")");
    }
    ASSERT_TRUE(driver_->RunUntil([&] { return journal_.size() >= 100; }, std::chrono::seconds(20)));
    driver_->RunUntilIdle();
    EXPECT_EQ(journal_, expected);
}

// The first slot takes the list by value and appends 99 to its own copy. The second must still see
// [1;2], neither the added number nor a list emptied by a move.
TEST_F(CallBackBehaviourTest, EachSlotOfAListSignalGetsItsOwnCopy) {
    Harness<ScannerHistoryServerCallBack, IRpcScannerHistorySignal> harness;
    harness.object->ConnectReportsDeleted([this](std::vector<std::uint64_t> ids) {
        ids.push_back(99);
        journal_.push_back("first " + Text(ids));
    });
    harness.object->ConnectReportsDeleted(
        [this](const std::vector<std::uint64_t>& ids) { journal_.push_back("second " + Text(ids)); });
    harness.client.ReportsDeleted(std::vector<std::uint64_t>{1, 2});
    ASSERT_TRUE(driver_->RunUntil([&] { return journal_.size() >= 2; }, std::chrono::seconds(20)));
    EXPECT_EQ(journal_, (std::vector<std::string>{"first [1;2;99]", "second [1;2]"}));
}

// Once the loop reference is cleared there is nowhere to raise the signal, yet the sender must get
// no exception: the call below stands outside any try block.
TEST_F(CallBackBehaviourTest, ACallbackAfterTheLoopWasClearedIsAcceptedAndRaisesNothing) {
    Harness<ScannerServerCallBack, IRpcScannerSignal> harness;
    harness.object->ConnectScannerBusy(Record("ScannerBusy"));
    harness.object->ClearGuiLoop();
    EXPECT_FALSE(harness.object->GuiLoop());
    harness.client.ScannerBusy();
    ExpectNothingRaised();
}

TEST_F(CallBackBehaviourTest, CallbacksArrivingWhileTheConnectionEndsCrashNothingAndNothingIsRaisedAfter) {
    Harness<ScannerServerCallBack, IRpcScannerSignal> harness;
    // Atomic because the sender thread runs beside the test; it is declared before the thread, as
    // is the stop flag, so both outlive it.
    std::atomic<int> raised{0};
    harness.object->ConnectScanStopped([&](std::uint64_t) { ++raised; });
    std::atomic<bool> stop{false};
    std::thread sender([&] {
        CorvaneServiceKernel::RcfClient<IRpcScannerSignal> client{RCF::Win32NamedPipeEndpoint(harness.pipe)};
        client.getClientStub().setRemoteCallSemantics(RCF::Twoway);
        while (!stop) {
            // Once the server stops, calls may throw. The exception is swallowed so that the
            // thread keeps sending until it is told to stop.
            try {
                client.ScanStopped(1);
            } catch (const RCF::Exception&) {
            }
        }
    });
    // More than ten raised callbacks show that traffic is really flowing before the end begins.
    ASSERT_TRUE(driver_->RunUntil([&] { return raised > 10; }, std::chrono::seconds(20)));
    // The connection's end: the loop reference first, then the server with its threads.
    harness.object->ClearGuiLoop();
    harness.server.stop();
    driver_->RunUntilIdle();
    // Taken after the loop has drained, so callbacks already queued are counted before the mark
    // and not mistaken for late ones.
    const int atEnd = raised;
    // Nothing more happens within a while: a callback after the end would be raised by the next run of the loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    driver_->RunUntilIdle();
    stop = true;
    sender.join();
    driver_->RunUntilIdle();
    EXPECT_EQ(raised, atEnd);
}

// A callback object let go while its callbacks still wait on the loop: they raise nothing and touch nothing of it.
TEST_F(CallBackBehaviourTest, CallbacksQueuedWhenTheirObjectGoesRaiseNothing) {
    // Unlike the test before, the loop reference stays in place here; what goes away is the object
    // whose signal the queued callbacks would raise.
    Harness<ScannerServerCallBack, IRpcScannerSignal> harness;
    int raised = 0;
    harness.object->ConnectScannerBusy([&] { ++raised; });
    harness.client.ScannerBusy();
    harness.client.ScannerBusy();
    // The server stops before the object is released, so no new callback can reach it. The loop
    // has not run since the sends, so the queued ones meet an object already gone.
    harness.server.stop();
    harness.object.reset();
    driver_->RunUntilIdle();
    EXPECT_EQ(raised, 0);
}

TEST_F(CallBackBehaviourTest, ADetectedPathArrivesAsThePathItNamesWhateverItsBytes) {
    Harness<RealTimeProtectionServerCallBack, IRpcRealTimeProtectionSignal> harness;
    std::vector<boost::filesystem::path> paths;
    harness.object->ConnectThreatQuarantined(
        [&](const boost::filesystem::path& path, const std::wstring&) { paths.push_back(path); });
    // U+DCFF is how a byte 0xFF that is no UTF-8 travels as wide text.
    harness.client.ThreatQuarantined(L"/home/user/caf\xDCFF.exe", L"EICAR");
    // An empty text must arrive as an empty path and still be raised, or the wait for two paths
    // would run out.
    harness.client.ThreatQuarantined(L"", L"EICAR");
    ASSERT_TRUE(driver_->RunUntil([&] { return paths.size() == 2; }, std::chrono::seconds(20)));
    // The escape takes in hex digits as far as they go and ends at the dot, so this is the single
    // byte 0xFF followed by ".exe".
    EXPECT_EQ(paths[0].string(), std::string("/home/user/caf\xFF.exe"));
    EXPECT_TRUE(paths[1].empty());
}

// A plain TEST without the fixture, since the name is read from a static method and needs neither
// loop nor pipe.
TEST(ApplicationUpdaterHelperTest, TheUpdatersProductName) {
    EXPECT_EQ(CorvaneCommon::ApplicationUpdaterHelper::UpdaterProductName(), L"CorvaneUpdater");
}

}  // namespace
}  // namespace CorvaneDesktopCallBackTests
