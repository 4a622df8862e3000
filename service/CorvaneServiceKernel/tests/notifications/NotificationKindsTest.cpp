// The eleven kinds over fake modules: their conditions, their remedies and the module signals they follow.
#include "CorvaneEngineFakes/FakeDirector.h"
#include "NotificationTestSupport.h"

#include <unistd.h>

namespace NotificationTests {
namespace {

using ::testing::ElementsAre;

// The tests here put their fakes into modules_ first and call MakeCenter afterwards, because the
// center subscribes to the modules it finds when it is made. A module added later is heard only
// after ReInitNotifications, which has a test of its own. The fakes' signals are then raised by
// hand, and changed_ is compared with the running total of Changed raises.
class NotificationKindsTest : public NotificationFixture {
  protected:
    std::size_t Logged(const std::wstring& text, std::uint32_t level) { return CountLinesContaining(text, level); }

    // A finished scan report of the type that ended at the time text.
    void AddReport(const boost::intrusive_ptr<CorvaneScannerHistory::IDirector>& history,
                   CorvaneCommon::ScanType::Enum type, const std::wstring& end) {
        // The end time goes in as plain text, so a test can also store one that cannot be parsed.
        const auto report = history->Reports()->Add();
        report->ScanType(type);
        report->EndTime(end);
    }
};

// Raising Changed is tied to the flag turning on: the first announcement sets it, and the later
// ones find it set and stay silent.
TEST_F(NotificationKindsTest, ANewVersionIsAnnouncedOnceAndStays) {
    const auto updater = DllHelper::Create<FakeApplicationUpdater>();
    modules_->SetApplicationUpdater(updater);
    MakeCenter();
    const auto notification = Get(NotificationType::SoftwareUpdateAvailable);
    EXPECT_FALSE(notification->Actual());
    updater->Announce();
    updater->Announce();
    EXPECT_EQ(changed_, 1);
    EXPECT_TRUE(notification->Actual());
    updater->Announce();
    EXPECT_TRUE(notification->Actual());
}

TEST_F(NotificationKindsTest, OutOfDateDefinitionsClearOnlyWhenAnUpdateBroughtThemUpToDate) {
    const auto scanner = DllHelper::Create<FakeScannerDirector>();
    const auto updater = DllHelper::Create<ScanningTests::FakeDefinitionsUpdater>();
    modules_->SetScanner(scanner);
    modules_->SetDefinitionsUpdater(updater);
    MakeCenter();
    const auto notification = Get(NotificationType::DefinitionsOutOfDate);

    // Done while the flag is clear: the center's own Changed only.
    updater->signals->done();
    // The flag was clear, so the kind has nothing to report; the one raise comes from the center,
    // which passes on the finished update by itself.
    EXPECT_EQ(changed_, 1);
    EXPECT_EQ(Logged(L"definitions have been updated. was_actual = 0", Logger::LevelDebug), 1u);

    // The first signal sets the flag and takes the total from 1 to 2; the second finds it set and
    // is logged but not raised.
    scanner->outOfDate();
    scanner->outOfDate();
    EXPECT_TRUE(notification->Actual());
    EXPECT_EQ(changed_, 2) << "the second out-of-date signal changes nothing";
    // The logged value is the flag as it was before the signal, so just the second of the two
    // signals writes 1.
    EXPECT_EQ(Logged(L"definitions out of date. was_actual = 1", Logger::LevelDebug), 1u);

    // A finished update is not enough to clear the flag: the kind asks the scanner whether its
    // definitions are up to date now. Here the answer is no, so the flag stays and the total goes
    // from 2 to 3.
    scanner->upToDate = false;
    updater->signals->done();
    EXPECT_TRUE(notification->Actual());
    EXPECT_EQ(Logged(L"no definitions update.", Logger::LevelDebug), 1u);
    EXPECT_EQ(changed_, 3) << "the center's Changed only";

    // With the scanner up to date the same signal clears the flag. The kind raises Changed for
    // that and the center raises its own, so the total goes from 3 to 5.
    scanner->upToDate = true;
    updater->signals->done();
    EXPECT_FALSE(notification->Actual());
    EXPECT_EQ(changed_, 5) << "the kind's and the center's";

    // Resolve starts a manual definitions update.
    notification->Action(NotificationAction::Resolved);
    EXPECT_THAT(updater->journal.Entries(), ElementsAre("Start 0"));
}

// The scan engine's failure is actual while the engine judges nothing, follows the engine's own word of each
// change, makes the protection inactive, and no decision of the user's silences it.
TEST_F(NotificationKindsTest, AnEngineThatJudgesNothingIsActualUntilItRunsAgainAndCannotBeSilenced) {
    const auto engine = DllHelper::Create<CorvaneEngineFakes::FakeDirector>();
    // A scanner with definitions keeps the no-definitions condition from holding at the same time
    // as the engine's failure.
    modules_->SetScanner(DllHelper::Create<FakeScannerDirector>());
    modules_->SetAntiMalwareEngine(engine);
    MakeCenter();
    const auto notification = Get(NotificationType::ScanEngineFailed);
    ASSERT_TRUE(notification);
    EXPECT_FALSE(notification->Actual());
    // The status is remembered rather than written as a constant, so the last check proves that
    // recovery brings back exactly what was there before the failure.
    const Kernel::ProtectionStatus::Enum running = center_->ProtectionStatus();

    engine->Fail(L"the scan engine could not be started again: its definitions could not be loaded");
    EXPECT_EQ(changed_, 1);
    EXPECT_TRUE(notification->Actual());
    EXPECT_EQ(center_->ProtectionStatus(), Kernel::ProtectionStatus::Inactive);
    // Each of these decisions would hide or silence an ordinary kind. The static Actual used below
    // weighs the user's decision as well as the condition, which the notification's own Actual
    // does not show.
    for (const NotificationAction::Enum action :
         {NotificationAction::Ignored, NotificationAction::Postponed, NotificationAction::Dismissed})
        notification->Action(action);
    EXPECT_TRUE(Kernel::NotificationCenter::Actual(notification)) << "still shown whatever the user chose";
    EXPECT_TRUE(Rows().empty()) << "no decision is kept for it";

    engine->Fail(L"");
    // One more than after the failure, so the three refused actions raised nothing and the
    // recovery raised once.
    EXPECT_EQ(changed_, 2);
    EXPECT_FALSE(notification->Actual());
    EXPECT_EQ(center_->ProtectionStatus(), running);
}

TEST_F(NotificationKindsTest, AScannerMadeAfterTheCenterIsFollowedAfterReInitNotifications) {
    MakeCenter();
    // Without a scanner the kinds answer differently: missing definitions are reported, while
    // their age and the age of the last scan are not.
    EXPECT_TRUE(Get(NotificationType::NoDefinitions)->Actual()) << "no scanner: no definitions";
    EXPECT_FALSE(Get(NotificationType::DefinitionsOutOfDate)->Actual());
    EXPECT_FALSE(Get(NotificationType::SystemScanOld)->Actual());

    const auto scanner = DllHelper::Create<FakeScannerDirector>();
    modules_->SetScanner(scanner);
    // This condition asks the module set at the time of the call, so the new scanner counts at
    // once, without ReInitNotifications.
    EXPECT_FALSE(Get(NotificationType::NoDefinitions)->Actual());
    // Nobody is connected to the new scanner yet, so this signal is lost. It is not made up for
    // later, and the test has to raise it again after the reattachment.
    scanner->outOfDate();
    EXPECT_FALSE(Get(NotificationType::DefinitionsOutOfDate)->Actual());
    center_->ReInitNotifications();
    EXPECT_EQ(CountLines(L"reattach signals for definitions_out_of_date", Logger::LevelDebug), 1u);
    scanner->outOfDate();
    EXPECT_TRUE(Get(NotificationType::DefinitionsOutOfDate)->Actual());
    // The lost signal and the reattachment itself added nothing; the single raise belongs to the
    // second signal.
    EXPECT_EQ(changed_, 1);

    // DatabaseInfo still gives the number 1, so it is the missing release time that makes the
    // scanner count as having no definitions.
    scanner->release.clear();
    EXPECT_TRUE(Get(NotificationType::NoDefinitions)->Actual()) << "a scanner without definitions";
}

TEST_F(NotificationKindsTest, TheSystemScanIsOldWhenBothScanTypesEndedSeventyTwoHoursAgo) {
    const auto history = UseScannerHistory();
    const auto scanner = DllHelper::Create<FakeScannerDirector>();
    modules_->SetScanner(scanner);
    testClock_->Set(Time("20240510T120000"));
    MakeCenter();
    const auto notification = Get(NotificationType::SystemScanOld);
    // With a scanner present, an empty history counts as old, unlike the case of no scanner at
    // all.
    EXPECT_TRUE(notification->Actual()) << "no reports at all";

    AddReport(history, CorvaneCommon::ScanType::Full, L"20240507T120000");   // 72 h
    AddReport(history, CorvaneCommon::ScanType::Quick, L"20240507T120001");  // 71 h 59 min 59 s
    // One scan type inside the limit is enough. The full scan has reached 72 h, but the quick scan
    // is one second short of it.
    EXPECT_FALSE(notification->Actual());
    // Now the quick scan is exactly 72 h old and the full scan 72 h and 1 s, so the limit itself
    // already counts as old.
    testClock_->Set(Time("20240510T120001"));
    EXPECT_TRUE(notification->Actual());

    AddReport(history, CorvaneCommon::ScanType::Full, L"20240510T120000");
    EXPECT_FALSE(notification->Actual()) << "a recent full scan";
    // This report outweighs the readable full scan added just before it, and the quick scan is
    // past the limit, so nothing recent is left.
    AddReport(history, CorvaneCommon::ScanType::Full, L"yesterday");
    EXPECT_TRUE(notification->Actual()) << "an end time that cannot be read counts as old";
    EXPECT_GE(Logged(L"", Logger::LevelError), 1u);

    notification->Action(NotificationAction::Resolved);
    // The fake writes mode, type and process id, so Resolve must make exactly one Start call and
    // pass this process's own id.
    EXPECT_THAT(scanner->scanner->starts, ElementsAre("0 0 " + std::to_string(::getpid())));
}

TEST_F(NotificationKindsTest, PromotionsAndNoticesKeepTheirDismissalInTheirModules) {
    const auto promo = DllHelper::Create<FakePromo>();
    const auto notice = DllHelper::Create<FakeNotice>();
    modules_->SetPromo(promo);
    modules_->SetNotice(notice);
    MakeCenter();
    const auto promoNotification = Get(NotificationType::Promo);
    const auto noticeNotification = Get(NotificationType::Notice);

    // The signals carry a null promotion and a null notice, so the flags must follow the signal
    // and not its payload. The repeated promotion adds no raise: one for the promotion and one for
    // the notice make 2.
    promo->signals->available(nullptr);
    promo->signals->available(nullptr);
    notice->signals->available(nullptr);
    EXPECT_EQ(changed_, 2);
    EXPECT_TRUE(promoNotification->Actual());
    EXPECT_TRUE(noticeNotification->Actual());

    // These two kinds accept a dismissal but refuse Ignored (3) and Postponed (2) with an error
    // line, and the refused action leaves no trace in their state.
    promoNotification->Action(NotificationAction::Ignored);
    EXPECT_EQ(CountLines(L"Wrong action. Action: 3", Logger::LevelError), 1u);
    EXPECT_FALSE(promoNotification->Ignored());
    promoNotification->Action(NotificationAction::Dismissed);
    noticeNotification->Action(NotificationAction::Postponed);
    EXPECT_EQ(CountLines(L"Wrong action. Action: 2", Logger::LevelError), 1u);
    // The dismissal reached the promotion's module, while the refused postponement left the
    // notice's module untouched.
    EXPECT_TRUE(promo->dismissed);
    EXPECT_FALSE(notice->dismissed);
    EXPECT_TRUE(promoNotification->Dismissed());
    EXPECT_FALSE(promoNotification->Postponed());
    EXPECT_EQ(changed_, 2) << "their actions raise nothing";
    EXPECT_TRUE(Rows().empty()) << "and store nothing";

    // The withdrawal is raised although the user had dismissed the promotion: Changed follows the
    // condition, not the decision.
    promo->signals->none();
    EXPECT_FALSE(promoNotification->Actual());
    EXPECT_EQ(changed_, 3);
}

TEST_F(NotificationKindsTest, TheProtectionSwitchesFollowTheirModulesAndAnswerForMissingOnes) {
    const auto scheduler = DllHelper::Create<ScanningTests::FakeUpdateScheduler>();
    modules_->SetDefinitionsUpdaterScheduler(scheduler);
    MakeCenter();
    const auto automatic = Get(NotificationType::AutomaticDefinitionsUpdateDisabled);
    EXPECT_TRUE(automatic->Actual()) << "the fake scheduler starts switched off";
    // Resolve goes through to the scheduler's options, and the condition is then read back from
    // them.
    automatic->Action(NotificationAction::Resolved);
    EXPECT_TRUE(scheduler->options->Enabled());
    EXPECT_FALSE(automatic->Actual());

    // Without real-time protection Resolve is stored and raises Changed, and switches nothing.
    const auto realTime = Get(NotificationType::RealTimeProtectionDisabled);
    EXPECT_FALSE(realTime->Actual());
    // The difference is taken because the Resolve above has already moved the counter.
    const int before = changed_;
    realTime->Action(NotificationAction::Resolved);
    EXPECT_EQ(changed_ - before, 1);
    // Both Resolve actions are stored as action 1, for kinds 3 and 4. The time column holds the
    // moment of a postponement, and neither kind was postponed.
    EXPECT_THAT(Rows(), ElementsAre("3 1 not-a-date-time", "4 1 not-a-date-time"));

    // Without e-mail protection, likewise: never actual, and Resolve switches nothing.
    const auto email = Get(NotificationType::EmailProtectionDisabled);
    EXPECT_FALSE(email->Actual());
    email->Action(NotificationAction::Resolved);
    EXPECT_FALSE(email->Actual());
}

TEST_F(NotificationKindsTest, EmailProtectionSwitchedOffIsActualUntilResolveSwitchesItOn) {
    const auto email = DllHelper::Create<ScanningTests::FakeEmailProtection>();
    // The field is set directly and before the center exists, so this leaves no journal entry and
    // no raise to be counted later.
    email->options->enabled = false;
    modules_->SetEmailProtection(email);
    MakeCenter();
    const auto notification = Get(NotificationType::EmailProtectionDisabled);
    EXPECT_TRUE(notification->Actual());
    notification->Action(NotificationAction::Resolved);
    EXPECT_TRUE(email->options->enabled);
    EXPECT_FALSE(notification->Actual());
    EXPECT_EQ(changed_, 2) << "the stored decision and the module's Enabled";
    // Checked before the direct call below, so the journal can show nothing but what Resolve did.
    EXPECT_THAT(email->journal.Entries(), ElementsAre("EmailProtectionEnable 1"));
    email->options->EmailProtectionEnable(false);
    EXPECT_EQ(changed_, 3) << "a change made elsewhere is followed too";
}

}  // namespace
}  // namespace NotificationTests
