// The PIN lock's interface over its socket on the real PIN module: the first set-up, who may change the lock
// directly, the guarded setters behind the caller's own session, and that the PIN never comes back.

#include "Rpc/RpcIgnoreList.h"
#include "Rpc/RpcPinCode.h"
#include "Rpc/RpcReset.h"
#include "modules/CorvanePinCode/src/PinHash.h"
#include "service/CorvaneServiceKernel/tests/scanning/ScanningTestSupport.h"

#include "RCF/Exception.h"

#include <unistd.h>

namespace ApplicationTests {
namespace {

using HostingTests::Callbacks;
using HostingTests::ClientProgram;
using HostingTests::WaitUntil;
using ::testing::ElementsAre;
namespace Kernel = CorvaneServiceKernel;

typedef ClientProgram<Kernel::RpcPinCodeData> PinProgram;

class PinCodeRpcTest : public ScanningTests::ScanningFixture {
  protected:
    // Lowers the hash's iteration count to 1000 for these tests. The setting is static and
    // outlives the fixture, so the destructor sets 0 again and the test value does not carry over
    // to other tests in the same program.
    PinCodeRpcTest() { CorvanePinCode::Detail::PinHash::SetIterationsForTesting(1000); }
    ~PinCodeRpcTest() override { CorvanePinCode::Detail::PinHash::SetIterationsForTesting(0); }

    // Call it before Connect, so that no event finds its handler missing. The handlers capture the
    // fixture, which outlives the program because the program is a local variable of the test
    // body.
    void Listen(PinProgram& program) {
        program.receiver.on<Kernel::IRpcPinCodeSignal::Method::PinCodeRequested>(
            [this] { callbacks_.Add("PinCodeRequested"); });
        program.receiver.on<Kernel::IRpcPinCodeSignal::Method::PinCodeEnterCanceled>(
            [this] { callbacks_.Add("PinCodeEnterCanceled"); });
        program.receiver.on<Kernel::IRpcPinCodeSignal::Method::PinCodeEnterTimeout>(
            [this] { callbacks_.Add("PinCodeEnterTimeout"); });
        // std::to_string turns the flag into a digit: a wrong PIN is noted as "PinCodeConfirmed
        // 0", the right one as "PinCodeConfirmed 1".
        program.receiver.on<Kernel::IRpcPinCodeSignal::Method::PinCodeConfirmed>(
            [this](bool ok) { callbacks_.Add("PinCodeConfirmed " + std::to_string(ok)); });
        program.receiver.on<Kernel::IRpcPinCodeSignal::Method::PinCodeSendSucceeded>(
            [this] { callbacks_.Add("PinCodeSendSucceeded"); });
        program.receiver.on<Kernel::IRpcPinCodeSignal::Method::PinCodeSendFailed>(
            [this] { callbacks_.Add("PinCodeSendFailed"); });
        program.receiver.on<Kernel::IRpcPinCodeSignal::Method::Enabled>(
            [this](bool on) { callbacks_.Add("Enabled " + std::to_string(on)); });
        program.receiver.on<Kernel::IRpcPinCodeSignal::Method::RetrievalEmailChanged>(
            [this](const std::wstring& address) {
                callbacks_.Add("RetrievalEmailChanged " + ScanningTests::Narrow(address));
            });
        // Notes the text that came with the event, so a PIN sent along would appear after the
        // space. The tests expect nothing there.
        program.receiver.on<Kernel::IRpcPinCodeSignal::Method::SecurityPinChanged>(
            [this](const std::wstring& pin) { callbacks_.Add("SecurityPinChanged " + ScanningTests::Narrow(pin)); });
        program.receiver.on<Kernel::IRpcPinCodeSignal::Method::PinCodeSetupRequested>(
            [this] { callbacks_.Add("PinCodeSetupRequested"); });
    }
    // The error a call ended with; 0 when it returned.
    template <class Call>
    int ErrorOf(Call call) {
        // Only RCF errors become a number; any other exception passes through and fails the test.
        // A call that wrongly succeeds gives 0, which does not match the expected access error.
        try {
            call();
            return 0;
        } catch (const RCF::Exception& e) {
            return e.getErrorId();
        }
    }

    Callbacks callbacks_;
};

TEST_F(PinCodeRpcTest, WithoutTheModuleReadersAnswerNothingAndChangesAreLost) {
    Serve();
    PinProgram program;
    // The calls are made without Connect, which the tests that listen for events do first.
    EXPECT_FALSE(program.client.Initialized());
    EXPECT_FALSE(program.client.Enabled());
    EXPECT_FALSE(program.client.PinCodeConfirmed());
    EXPECT_FALSE(program.client.PinCodeExists());
    EXPECT_FALSE(program.client.PinSetupCompleted());
    EXPECT_EQ(program.client.RetrievalEmail(), L"");
    EXPECT_EQ(program.client.CurrentPinCode(), L"");
    // A change without the module is no error for the program: these three calls return normally,
    // and an exception from one would fail the test. The read after them shows that the PIN was
    // not kept.
    program.client.EnableWithoutPinRequest(true);
    program.client.Enable(true);
    program.client.SetPinWithoutPinRequest(L"2468");
    EXPECT_FALSE(program.client.PinCodeExists());
}

TEST_F(PinCodeRpcTest, TheFirstSetUpWorksAndAfterItOnlyAConfirmedCallerChangesTheLockDirectly) {
    UsePinCode();
    Serve();
    PinProgram program;
    Listen(program);
    Connect(program, handles_->pinCodeRpc);
    EXPECT_TRUE(program.client.Initialized());

    // The first set-up: no PIN is stored at its first call, the forced PIN opens the caller's session.
    program.client.SetPinWithoutPinRequest(L"2468");
    // Has to come before the next two calls. A PIN is stored by now, so without a session they
    // would be refused like the direct changes further down.
    program.client.ForcePinCode(L"2468");
    program.client.EnableWithoutPinRequest(true);
    program.client.RetrievalEmailWithoutPinRequest(L"owner@example.org");
    // Three events for four calls: the list is compared exactly, so forcing the PIN must not add
    // an event of its own, such as PinCodeConfirmed.
    ASSERT_TRUE(callbacks_.WaitFor(3));
    EXPECT_THAT(callbacks_.Texts(),
                ElementsAre("SecurityPinChanged ", "Enabled 1", "RetrievalEmailChanged owner@example.org"));
    EXPECT_TRUE(program.client.PinCodeExists());
    // The test never sets this flag itself; it is already true as a result of the set-up calls
    // above.
    EXPECT_TRUE(program.client.PinSetupCompleted());
    EXPECT_TRUE(program.client.PinCodeConfirmed());
    EXPECT_EQ(program.client.CurrentPinCode(), L"") << "the PIN never comes back";
    EXPECT_EQ(program.client.RetrievalEmail(), L"owner@example.org");

    // Without a session every direct change is refused and changes nothing.
    program.client.ResetEnteredPin();
    // Only the session has ended. The PIN stays stored, which the last ForcePinCode of this test
    // depends on.
    EXPECT_FALSE(program.client.PinCodeConfirmed());
    // Each refused call carries a value that differs from the stored one, such as "1111" against
    // "2468" or false against true. A change that slipped through would show in the reads that
    // follow.
    EXPECT_EQ(ErrorOf([&] { program.client.SetPinWithoutPinRequest(L"1111"); }), RCF::RcfError_AccessDenied);
    EXPECT_EQ(ErrorOf([&] { program.client.EnableWithoutPinRequest(false); }), RCF::RcfError_AccessDenied);
    EXPECT_EQ(ErrorOf([&] { program.client.RetrievalEmailWithoutPinRequest(L"x@example.net"); }),
              RCF::RcfError_AccessDenied);
    // With an argument this name sets the flag, without one it reads it. Only the setting form
    // needs the session.
    EXPECT_EQ(ErrorOf([&] { program.client.PinSetupCompleted(false); }), RCF::RcfError_AccessDenied);
    EXPECT_TRUE(program.client.Enabled());
    EXPECT_TRUE(program.client.PinSetupCompleted());
    EXPECT_EQ(program.client.RetrievalEmail(), L"owner@example.org");
    EXPECT_EQ(CountLinesContaining(L"Refused IRpcPinCode::SetPinWithoutPinRequest from process", Logger::LevelWarning),
              1u);
    EXPECT_EQ(CountLinesContaining(L"Refused IRpcPinCode::PinSetupCompleted from process", Logger::LevelWarning), 1u);
    // A wrong PIN raises no error here, it just opens no session. Both tries are needed: "1111"
    // failing shows the refused value was not taken, and "2468" working shows the old one
    // survived.
    program.client.ForcePinCode(L"1111");
    EXPECT_FALSE(program.client.PinCodeConfirmed()) << "the refused PIN was not stored";
    program.client.ForcePinCode(L"2468");
    EXPECT_TRUE(program.client.PinCodeConfirmed());
    // Placed last so that it covers the lines of the whole test, at each recorded level, including
    // those written for the refusals.
    for (const LoggerTests::RecordedLine& line : Lines()) {
        EXPECT_EQ(line.message.find(L"2468"), std::wstring::npos);
        EXPECT_EQ(line.message.find(L"owner@example.org"), std::wstring::npos);
    }
}

TEST_F(PinCodeRpcTest, AGuardedChangeWaitsForTheRightPinAndTheResetPromptsEvenWithTheLockOff) {
    UsePinCode();
    Serve();
    PinProgram program;
    Listen(program);
    Connect(program, handles_->pinCodeRpc);
    program.client.SetPinWithoutPinRequest(L"2468");
    // Storing the PIN opened no session, so this guarded call only queues the change and asks for
    // the PIN. It returns before anything has changed.
    program.client.Enable(false);
    ASSERT_TRUE(callbacks_.WaitForPrefix("PinCodeRequested"));
    program.client.EnterPinCode(L"0000");
    ASSERT_TRUE(callbacks_.WaitForPrefix("PinCodeConfirmed 0"));
    // The lock counts as on although the test made no call to turn it on. The wrong PIN has left
    // the change pending: the right PIN below completes it without a second Enable.
    EXPECT_TRUE(program.client.Enabled());
    program.client.EnterPinCode(L"2468");
    ASSERT_TRUE(callbacks_.WaitForPrefix("PinCodeConfirmed 1"));
    EXPECT_FALSE(program.client.Enabled());
    // One request and one execution: the wrong PIN in between neither queued the change again nor
    // ran it.
    EXPECT_EQ(CountLines(L"PinCode::Request - Enable", Logger::LevelDebug), 1u);
    EXPECT_EQ(CountLines(L"PinCode::Execute - Enable", Logger::LevelDebug), 1u);

    // The lock is off, but a reset clears the PIN: it needs the PIN all the same.
    program.client.ResetEnteredPin();
    ClientProgram<Kernel::RpcResetData> reset;
    // The list already holds a PinCodeRequested from the Enable above, so searching by prefix
    // would find that old one. Counting avoids this: with 5 texts before, the test waits for the
    // sixth and reads index 5.
    const std::size_t before = callbacks_.Texts().size();
    reset.client.Reset();
    ASSERT_TRUE(callbacks_.WaitFor(before + 1));
    EXPECT_EQ(callbacks_.Texts()[before], "PinCodeRequested");
    // Cancelling drops the queued reset. Had it run, the PIN would be gone and the last check
    // would fail.
    program.client.Cancel();
    ASSERT_TRUE(callbacks_.WaitForPrefix("PinCodeEnterCanceled"));
    EXPECT_TRUE(program.client.PinCodeExists());
}

TEST_F(PinCodeRpcTest, ChangesAreQueuedForTheCallersUserAndOnlyTheLocksOwnAsLockSettings) {
    // Takes the place of the real PIN module, so this test does not call UsePinCode. It is asked
    // afterwards for whom each change was queued and with which flag.
    const auto pinCode = DllHelper::Create<ScanningTests::GatedPinCode>();
    modules_->SetPinCode(pinCode);
    Serve();
    ClientProgram<Kernel::RpcResetData> reset;
    reset.client.Reset();
    PinProgram program;
    program.client.Enable(true);
    // This and the next call are the setting forms of names that read when called without an
    // argument.
    program.client.RetrievalEmail(L"owner@example.org");
    program.client.CurrentPinCode(L"2468");
    ClientProgram<Kernel::RpcIgnoreListData> ignoreList;
    ignoreList.client.AddExcludeExtensions({L"tmp"});
    ASSERT_TRUE(pinCode->WaitForQueued(5));
    // Client and service run in the same process here, so the expected requester is this process's
    // effective user.
    const std::uint32_t uid = ::geteuid();
    // The pairs follow the order of the calls: reset, enable, retrieval address and PIN are lock
    // settings, with the reset included because it clears the PIN. The excluded extension comes
    // last and carries false.
    EXPECT_THAT(pinCode->Requesters(),
                ElementsAre(std::make_pair(uid, true), std::make_pair(uid, true), std::make_pair(uid, true),
                            std::make_pair(uid, true), std::make_pair(uid, false)));
}

}  // namespace
}  // namespace ApplicationTests
