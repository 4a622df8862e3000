// The center's list, counts and protection status, and IRpcNotificationCenter over its socket.
#include "NotificationTestSupport.h"
#include "Rpc/RpcNotificationCenter.h"

#include <boost/thread/thread.hpp>

#include <stdexcept>
#include <thread>

namespace NotificationTests {
namespace {

using Kernel::ProtectionStatus;
using ::testing::ElementsAre;
// Exercises the notification center at two levels: NotificationCenterTest calls it directly,
// NotificationCenterRpcTest goes through a client program connected to the served object. A test
// puts fake modules into `modules_`, starts the center with MakeCenter or Serve, then changes a
// module or applies an Action and compares protection status, counts, log lines and change
// signals. Modules whose signals matter are set before the start, because that is when handlers
// are attached; a scanner or history set later is still seen the next time the status is asked
// for. Actions that switch a protection back on wait in the PIN module's queue until the test
// confirms them.
typedef HostingTests::ClientProgram<Kernel::RpcNotificationCenterData> CenterProgram;

class NotificationCenterTest : public NotificationFixture {};

TEST_F(NotificationCenterTest, TheListHoldsElevenKindsInOrderAndUnknownTypesAreLogged) {
    MakeCenter();
    std::vector<std::int32_t> types;
    for (const auto& notification : center_->List()) types.push_back(notification->Type());
    // The order is the list's own and not numeric: 11 stands before 10, and 6, 7 and 12 belong to
    // no kind.
    EXPECT_THAT(types, ElementsAre(0, 1, 2, 3, 4, 5, 8, 9, 11, 10, 13));
    EXPECT_EQ(Get(NotificationType::Promo)->Type(), NotificationType::Promo);
    // Covers the three gaps, the number just past the last kind and a negative one. Each lookup
    // gives an empty pointer and exactly one error line.
    for (const std::int32_t type : {6, 7, 12, 14, -1}) {
        EXPECT_FALSE(Get(static_cast<NotificationType::Enum>(type)));
        EXPECT_EQ(CountLines(L"Unknown notification type. Type: " + std::to_wstring(type), Logger::LevelError), 1u);
    }
}

TEST_F(NotificationCenterTest, TheProtectionStatusTakesTheFirstShownCause) {
    const auto updater = DllHelper::Create<FakeApplicationUpdater>();
    const auto realTime = DllHelper::Create<FakeRealTimeProtection>();
    const auto promo = DllHelper::Create<FakePromo>();
    const auto notice = DllHelper::Create<FakeNotice>();
    modules_->SetApplicationUpdater(updater);
    modules_->SetRealTimeProtection(realTime);
    modules_->SetPromo(promo);
    modules_->SetNotice(notice);
    MakeCenter();
    // An update alone would mean AtRisk, but no scanner is set yet, which counts as missing
    // definitions and yields the graver Inactive.
    updater->Announce();
    EXPECT_EQ(center_->ProtectionStatus(), ProtectionStatus::Inactive) << "no definitions win over an update";

    const auto scanner = DllHelper::Create<FakeScannerDirector>();
    // Set after the center was made and without attaching again: the next question already finds
    // the definitions present.
    modules_->SetScanner(scanner);
    EXPECT_EQ(center_->ProtectionStatus(), ProtectionStatus::AtRisk) << "the update, then the old scan";
    // With the update ignored nothing is left to show, since an old scan can only be reported once
    // there is a history module.
    Get(NotificationType::SoftwareUpdateAvailable)->Action(NotificationAction::Ignored);
    EXPECT_EQ(center_->ProtectionStatus(), ProtectionStatus::Active) << "no history: no old scan";
    UseScannerHistory();
    EXPECT_EQ(center_->ProtectionStatus(), ProtectionStatus::AtRisk) << "an empty history is an old scan";
    Get(NotificationType::SystemScanOld)->Action(NotificationAction::Dismissed);
    // The payload is empty; raising the signal is enough to make the promotion, and likewise the
    // notice, count as shown.
    promo->signals->available(nullptr);
    notice->signals->available(nullptr);
    EXPECT_EQ(center_->ProtectionStatus(), ProtectionStatus::Active) << "a promotion and a notice only";
    // The two are counted although they leave the status alone: count and status answer different
    // questions.
    EXPECT_EQ(center_->ActualNotificationsCount(), 2u);

    realTime->options->Enable(false);
    EXPECT_EQ(center_->ProtectionStatus(), ProtectionStatus::Inactive);
    // Promotion, notice and the real-time warning make three. Ignoring the warning below takes it
    // out of both counts, back to two.
    EXPECT_EQ(center_->ActualNotificationsCount(), 3u);
    Get(NotificationType::RealTimeProtectionDisabled)->Action(NotificationAction::Ignored);
    EXPECT_EQ(center_->ProtectionStatus(), ProtectionStatus::Active);
    EXPECT_EQ(center_->ActualNotificationsCount(), 2u);
    EXPECT_EQ(center_->ActualNotificationsCountIncludePostponed(), 2u);

    // A postponement leaves the count that includes postponed ones.
    Get(NotificationType::RealTimeProtectionDisabled)->Action(NotificationAction::None);
    // The step before took the ignore back, so the warning is current again and this postpones it.
    Get(NotificationType::RealTimeProtectionDisabled)->Action(NotificationAction::Postponed);
    // Promotion and notice are the two; the postponed warning is the third and appears only in the
    // count that includes postponed ones. It no longer lowers the status either.
    EXPECT_EQ(center_->ActualNotificationsCount(), 2u);
    EXPECT_EQ(center_->ActualNotificationsCountIncludePostponed(), 3u);
    EXPECT_EQ(center_->ProtectionStatus(), ProtectionStatus::Active);
}

// A store of the service's kept closed (its opening could not bring it up to date: a scan history, real-time
// protection's history) records nothing: protection is at risk while it is, whatever else is shown.
class ClosedScanHistory : public CorvaneScannerHistory::IDirector {
  public:
    // Reports and signals are both empty, so the center has to cope with that when it attaches its
    // handlers and again when it looks for an old scan.
    boost::intrusive_ptr<CorvaneScannerHistory::IReports> Reports() override { return nullptr; }
    boost::intrusive_ptr<CorvaneScannerHistory::ISignals> Signals() override { return nullptr; }
    // Hands out the public field, so a test can close and reopen the store while the center is
    // running. An empty text means the store is open.
    std::string Closed() override { return closed; }
    std::string closed;
};

TEST_F(NotificationCenterTest, AStoreKeptClosedPutsProtectionAtRisk) {
    // Without a scanner the missing definitions would make the status Inactive and hide the AtRisk
    // this test is after.
    modules_->SetScanner(DllHelper::Create<FakeScannerDirector>());
    const auto history = DllHelper::Create<ClosedScanHistory>();
    modules_->SetScannerHistory(history);
    MakeCenter();
    EXPECT_EQ(center_->ProtectionStatus(), ProtectionStatus::Active) << "a history with no reports: no old scan";
    // No signal accompanies the change, so the status has to be worked out from the store at each
    // question. The text must come back unaltered from StoresClosed.
    history->closed = "the scan history could not be brought up to date (the service's data disk is full): ...";
    EXPECT_EQ(center_->ProtectionStatus(), ProtectionStatus::AtRisk);
    EXPECT_THAT(center_->StoresClosed(), ElementsAre(history->closed));
    history->closed.clear();
    EXPECT_EQ(center_->ProtectionStatus(), ProtectionStatus::Active);
}

TEST_F(NotificationCenterTest, ASecondAttachReplacesTheModuleHandlers) {
    const auto updater = DllHelper::Create<ScanningTests::FakeDefinitionsUpdater>();
    const auto time = DllHelper::Create<FakeTime>();
    const auto realTime = DllHelper::Create<FakeRealTimeProtection>();
    const auto scheduler = DllHelper::Create<ScanningTests::FakeUpdateScheduler>();
    const auto email = DllHelper::Create<ScanningTests::FakeEmailProtection>();
    const auto history = UseScannerHistory();
    modules_->SetDefinitionsUpdater(updater);
    modules_->SetTime(time);
    modules_->SetRealTimeProtection(realTime);
    modules_->SetDefinitionsUpdaterScheduler(scheduler);
    modules_->SetEmailProtection(email);
    MakeCenter();
    // MakeCenter has attached the handlers once already. If this call added to them instead of
    // replacing them, each raise below would count two changes.
    center_->AttachSignals();
    // Held here by its own reference, because DeleteAll runs before the two Locked raises in the
    // table, and both must still be noticed.
    const auto report = history->Reports()->Add();
    const std::vector<std::function<void()>> raises = {
        [&] { updater->signals->done(); },
        [&] { time->signals->newDay(); },
        [&] { realTime->signals->enabled(false); },
        [&] { email->signals->enabled(false); },
        [&] { scheduler->signals->enabled(true); },
        [&] { history->Reports()->DeleteAll(); },
        [&] { report->Locked(true); },
        [&] { report->Locked(false); },
    };
    for (std::size_t index = 0; index < raises.size(); ++index) {
        // Measured afresh for each raise, so changes caused by the set-up, such as adding the
        // report, do not matter. The index in the failure text is the position in the table: 0 is
        // the definitions update, 7 the unlocking.
        const int before = changed_;
        raises[index]();
        EXPECT_EQ(changed_ - before, 1) << "signal " << index;
    }
}

TEST_F(NotificationCenterTest, AKindThatCannotBeMadeLeavesTheOtherTen) {
    // The hook is global and consulted while the center makes its kinds, so it is set before
    // MakeCenter and cleared right after it, or it would affect later tests.
    Kernel::NotificationKindCreationHookForTesting = [](NotificationType::Enum type) {
        if (type == NotificationType::SystemScanOld) throw std::runtime_error("no memory for it");
    };
    MakeCenter();
    Kernel::NotificationKindCreationHookForTesting = nullptr;
    EXPECT_EQ(center_->List().size(), 10u);
    // The log line carries both the number of the kind that failed, 8 for the old scan, and the
    // text of the exception.
    EXPECT_EQ(CountLinesContaining(L"Type: 8, no memory for it", Logger::LevelError), 1u);
    EXPECT_FALSE(Get(NotificationType::SystemScanOld));
    // The remaining kinds still work: no scanner is set, so missing definitions give Inactive, and
    // ignoring them brings Active.
    EXPECT_EQ(center_->ProtectionStatus(), ProtectionStatus::Inactive);
    Get(NotificationType::NoDefinitions)->Action(NotificationAction::Ignored);
    EXPECT_EQ(center_->ProtectionStatus(), ProtectionStatus::Active);
}

// A module thread raising its signal while the server object goes: every raise either reaches a live object or
// nothing.
TEST_F(NotificationCenterTest, ModuleSignalsRaisedDuringTearDownReachNothingGone) {
    const auto realTime = DllHelper::Create<FakeRealTimeProtection>();
    const auto updater = DllHelper::Create<FakeApplicationUpdater>();
    modules_->SetRealTimeProtection(realTime);
    modules_->SetApplicationUpdater(updater);
    // Repeated because the moment at which the object goes, relative to a running emission,
    // differs from round to round.
    for (int round = 0; round < 50; ++round) {
        auto object = boost::make_shared<Kernel::RpcNotificationCenter>();
        object->AttachSignals(modules_, testClock_);
        // Written by this thread and read by the module's, hence atomic. The thread refers to this
        // local, so it has to be joined before the round ends.
        std::atomic<bool> stop{false};
        std::thread module([&] {
            while (!stop) {
                realTime->signals->enabled(false);
                updater->Announce();
            }
        });
        // The module's thread emits for a while before the object goes: the time is what the test sets up.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        // The object goes while the thread is still emitting. Setting `stop` first would let the
        // emissions end and remove the overlap the test is about.
        object.reset();
        stop = true;
        module.join();
    }
    // No slot may be left from any of the fifty objects; one left behind would be called for an
    // object that no longer exists.
    EXPECT_TRUE(realTime->signals->enabled.empty());
    EXPECT_TRUE(updater->signals->newVersion.empty());
}

class NotificationCenterRpcTest : public NotificationFixture {
  protected:
    // Called before Connect in the tests, so that the handler is in place when the first signal
    // can arrive. The calls are collected in `callbacks_`, which the tests wait on because the
    // signal travels back over the connection.
    void Listen(CenterProgram& program) {
        program.receiver.on<CorvaneServiceKernel::IRpcNotificationCenterSignal::Method::Changed>(
            [this] { callbacks_.Add("Changed"); });
    }
    boost::shared_ptr<Kernel::RpcNotificationCenter> Object() { return handles_->notificationCenterRpc->Impl(); }

    HostingTests::Callbacks callbacks_;
};

TEST_F(NotificationCenterRpcTest, WithoutDefinitionsTheProgramSeesThemMissingAndPostponesThem) {
    Serve();
    CenterProgram program;
    Listen(program);
    Connect(program, handles_->notificationCenterRpc);
    EXPECT_EQ(program.client.ProtectionStatus(), ProtectionStatus::Inactive);
    EXPECT_TRUE(program.client.Actual(NotificationType::NoDefinitions));
    // Other kinds may be shown as well, so the counts below are compared with this value and not
    // with fixed numbers.
    const std::uint64_t count = program.client.ActualNotificationsCount();
    EXPECT_GE(count, 1u);
    program.client.Action(NotificationType::NoDefinitions, NotificationAction::Postponed);
    // The signal reaches the program separately from the answer to Action, so the test waits for
    // it with a limit.
    ASSERT_TRUE(callbacks_.WaitFor(1));
    EXPECT_TRUE(program.client.Postponed(NotificationType::NoDefinitions));
    EXPECT_TRUE(program.client.Actual(NotificationType::NoDefinitions)) << "Actual is the condition alone";
    // Postponing takes one notification out of the plain count, while the count that includes
    // postponed ones stays where it was.
    EXPECT_EQ(program.client.ActualNotificationsCount(), count - 1);
    EXPECT_EQ(program.client.ActualNotificationsCountIncludePostponed(), count);

    // The four questions log one line each. For 6, 7 and 12 the action reaches the center too and
    // makes it five; for 14 the action is refused earlier, the client gets an exception, and four
    // lines remain.
    for (const std::int32_t type : {6, 7, 12, 14}) {
        const auto unknown = static_cast<NotificationType::Enum>(type);
        const std::wstring line = L"Unknown notification type. Type: " + std::to_wstring(type);
        EXPECT_FALSE(program.client.Actual(unknown));
        EXPECT_FALSE(program.client.Postponed(unknown));
        EXPECT_FALSE(program.client.Ignored(unknown));
        EXPECT_FALSE(program.client.Dismissed(unknown));
        // A number past the table's last kind is refused before anything is asked (38); the gaps reach the center.
        if (type > NotificationType::SpecialOffer) {
            EXPECT_THROW(program.client.Action(unknown, NotificationAction::Ignored), RCF::RemoteException);
            EXPECT_EQ(CountLines(line, Logger::LevelError), 4u) << type;
        } else {
            program.client.Action(unknown, NotificationAction::Ignored);
            EXPECT_EQ(CountLines(line, Logger::LevelError), 5u) << type;
        }
    }
}

TEST_F(NotificationCenterRpcTest, SwitchingAProtectionBackOnWaitsForThePin) {
    const auto pin = DllHelper::Create<ScanningTests::GatedPinCode>();
    const auto realTime = DllHelper::Create<FakeRealTimeProtection>();
    const auto updater = DllHelper::Create<ScanningTests::FakeDefinitionsUpdater>();
    // Switched off before serving, so the warning is already current when the program connects.
    realTime->options->enabled = false;
    modules_->SetPinCode(pin);
    modules_->SetRealTimeProtection(realTime);
    modules_->SetDefinitionsUpdater(updater);
    Serve();
    CenterProgram program;
    Listen(program);
    Connect(program, handles_->notificationCenterRpc);

    // Returns to the client while the change is still waiting for the PIN, so the protection must
    // still read as off below.
    program.client.Action(NotificationType::RealTimeProtectionDisabled, NotificationAction::Resolved);
    ASSERT_TRUE(pin->WaitForQueued(1));
    EXPECT_FALSE(realTime->options->enabled);
    EXPECT_EQ(CountLines(L"PinCode::Request - Action", Logger::LevelDebug), 1u);
    // Runs the queued change before it returns: the option and the "Execute" log line are checked
    // straight after it.
    pin->Confirm();
    EXPECT_TRUE(realTime->options->enabled);
    EXPECT_EQ(CountLines(L"PinCode::Execute - Action", Logger::LevelDebug), 1u);
    EXPECT_FALSE(program.client.Actual(NotificationType::RealTimeProtectionDisabled));
    ASSERT_TRUE(callbacks_.WaitFor(1));

    // Postponing a switch and resolving another kind go through at once.
    realTime->options->enabled = false;
    program.client.Action(NotificationType::RealTimeProtectionDisabled, NotificationAction::Postponed);
    EXPECT_TRUE(program.client.Postponed(NotificationType::RealTimeProtectionDisabled));
    // Resolving missing definitions starts an update, seen as "Start 0" in the updater's journal,
    // and needs no PIN.
    program.client.Action(NotificationType::NoDefinitions, NotificationAction::Resolved);
    EXPECT_THAT(updater->journal.Entries(), ElementsAre("Start 0"));
    // Still only the first request: neither the postponement nor the definitions update asked for
    // the PIN.
    EXPECT_EQ(pin->Requesters().size(), 1u);

    // A queued change that runs after the server object went does nothing.
    program.client.Action(NotificationType::AutomaticDefinitionsUpdateDisabled, NotificationAction::Resolved);
    ASSERT_TRUE(pin->WaitForQueued(1));
    // Drops the served objects while the change is queued. The PIN module is held by the test and
    // survives, so Confirm still runs the change, which has to find its object gone and return
    // quietly.
    handles_.reset();
    pin->Confirm();
}

TEST_F(NotificationCenterRpcTest, EmailProtectionSwitchedOffPutsTheProtectionAtRiskAndIsSwitchedOnBehindThePin) {
    const auto pin = DllHelper::Create<ScanningTests::GatedPinCode>();
    const auto email = DllHelper::Create<ScanningTests::FakeEmailProtection>();
    const auto scanner = DllHelper::Create<FakeScannerDirector>();
    email->options->enabled = false;
    modules_->SetPinCode(pin);
    modules_->SetEmailProtection(email);
    // With a scanner the definitions count as present; otherwise Inactive would cover the AtRisk
    // that email protection causes.
    modules_->SetScanner(scanner);
    Serve();
    CenterProgram program;
    Listen(program);
    Connect(program, handles_->notificationCenterRpc);
    EXPECT_TRUE(program.client.Actual(NotificationType::EmailProtectionDisabled));
    EXPECT_EQ(program.client.ProtectionStatus(), ProtectionStatus::AtRisk);

    program.client.Action(NotificationType::EmailProtectionDisabled, NotificationAction::Resolved);
    ASSERT_TRUE(pin->WaitForQueued(1));
    EXPECT_FALSE(email->options->enabled) << "nothing before the PIN lock runs it";
    pin->Confirm();
    EXPECT_TRUE(email->options->enabled);
    // The condition is asked of the module again, so switching the option on is enough to clear
    // the warning and bring the status back to Active.
    EXPECT_FALSE(program.client.Actual(NotificationType::EmailProtectionDisabled));
    EXPECT_EQ(program.client.ProtectionStatus(), ProtectionStatus::Active);
    ASSERT_TRUE(callbacks_.WaitFor(1));
}

TEST_F(NotificationCenterRpcTest, WithoutThePinLockGuardedActionsAreDroppedAndTheRestApply) {
    Serve();
    CenterProgram program;
    Connect(program, handles_->notificationCenterRpc);
    // No PIN module is set, so there is nowhere to queue this. The call returns without an
    // exception and leaves no row behind.
    program.client.Action(NotificationType::EmailProtectionDisabled, NotificationAction::Resolved);
    EXPECT_TRUE(Rows().empty());
    // Dismissing switches nothing on and needs no PIN, so it is applied at once and stored as the
    // single row, even with no email protection module set.
    program.client.Action(NotificationType::EmailProtectionDisabled, NotificationAction::Dismissed);
    EXPECT_TRUE(program.client.Dismissed(NotificationType::EmailProtectionDisabled));
    EXPECT_EQ(Rows().size(), 1u);
}

}  // namespace
}  // namespace NotificationTests
