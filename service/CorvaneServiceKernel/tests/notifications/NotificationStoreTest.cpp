// The notifications' decisions in NotificationCenter.db, on a clock the tests move.
#include "NotificationTestSupport.h"
#include "Notifications/NotificationTime.h"

#include <sys/stat.h>

namespace NotificationTests {
namespace {

using ::testing::ElementsAre;

// A kind added to the enumeration must be added here by hand, or the new-database test will not
// look at it.
const std::vector<NotificationType::Enum> AllKinds = {NotificationType::SoftwareUpdateAvailable,
                                                      NotificationType::NoDefinitions,
                                                      NotificationType::DefinitionsOutOfDate,
                                                      NotificationType::AutomaticDefinitionsUpdateDisabled,
                                                      NotificationType::RealTimeProtectionDisabled,
                                                      NotificationType::EmailProtectionDisabled,
                                                      NotificationType::SystemScanOld,
                                                      NotificationType::Promo,
                                                      NotificationType::Notice,
                                                      NotificationType::ThreatsBlocked,
                                                      NotificationType::ScanEngineFailed};

TEST(NotificationTimeText, IsTheIsoBasicFormWithTheFractionOnlyWhenThereIsOne) {
    const struct {
        const char* time;
        const wchar_t* text;
    } cases[] = {
        {"20160725T134501.250000", L"20160725T134501.250000"},
        {"20160725T134501", L"20160725T134501"},
        {"20161231T235959.000001", L"20161231T235959.000001"},
        {"19700101T000000", L"19700101T000000"},
    };
    // Each row is checked in both directions, so text written by one function must be read back by
    // the other to the same microsecond.
    for (const auto& row : cases) {
        EXPECT_EQ(Kernel::Detail::NotificationTimeText(Time(row.time)), row.text) << row.time;
        EXPECT_EQ(Kernel::Detail::NotificationTimeFromText(row.text), Time(row.time)) << row.time;
    }
    // A moment that is not set has a text too, and rows without a postponement hold it. Reading
    // that text back throws, as the next test shows, so a loader must expect it.
    EXPECT_EQ(Kernel::Detail::NotificationTimeText(boost::posix_time::ptime()), L"not-a-date-time");
}

TEST(NotificationTimeText, ReadsShortAndLongFractionsAndRefusesTheRest) {
    // The digits are a decimal fraction: .25 means 250000 microseconds, not 25.
    EXPECT_EQ(Kernel::Detail::NotificationTimeFromText(L"20160725T134501.25"), Time("20160725T134501.250000"));
    // Digits beyond the sixth are cut off, not rounded; rounding would give .123457.
    EXPECT_EQ(Kernel::Detail::NotificationTimeFromText(L"20160725T134501.1234567"), Time("20160725T134501.123456"));
    // Besides texts of the wrong shape, the list has two of the right shape with impossible
    // values, month 13 and hour 25.
    for (const wchar_t* bad : {L"not-a-date-time", L"", L"20160725 134501", L"2016072XT134501", L"20160725T134501.",
                               L"20160725T134501x", L"20161325T134501", L"20160725T254501"})
        EXPECT_THROW(Kernel::Detail::NotificationTimeFromText(bad), std::exception)
            << std::string(bad, bad + wcslen(bad));
}

class NotificationStoreTest : public NotificationFixture {};

TEST_F(NotificationStoreTest, ANewDatabaseHoldsNoDecisionAndIsTheServicesAlone) {
    MakeCenter();
    // Reading every kind's decisions must not create rows, which the check after the loop
    // confirms.
    for (const NotificationType::Enum type : AllKinds) {
        const auto notification = Get(type);
        ASSERT_TRUE(notification) << type;
        EXPECT_FALSE(notification->Postponed()) << type;
        EXPECT_FALSE(notification->Ignored()) << type;
        EXPECT_FALSE(notification->Dismissed()) << type;
    }
    EXPECT_TRUE(Rows().empty());
    struct stat status {};
    ASSERT_EQ(::stat(Kernel::NotificationCenter::DatabasePath().c_str(), &status), 0);
    // The mask keeps the set-id and sticky bits as well as the permissions, so the mode must be
    // exactly read and write for the owner.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST_F(NotificationStoreTest, APostponementLastsFortyEightHoursFromTheLastOne) {
    MakeCenter();
    const auto notification = Get(NotificationType::NoDefinitions);
    notification->Action(NotificationAction::Postponed);
    EXPECT_THAT(Rows(), ElementsAre("1 2 20160725T134501.250000"));
    // The row holds the moment of the decision, not its end. From 25 July 13:45:01.25 the 48 hours
    // run to the same time on 27 July, and at that very moment the postponement is over.
    testClock_->Set(Time("20160727T134401.250000"));  // 47 h 59 min
    EXPECT_TRUE(notification->Postponed());
    testClock_->Set(Time("20160727T134501.250000"));  // 48 h
    EXPECT_FALSE(notification->Postponed());

    // Postponed again at T + 24 h: counted from there.
    testClock_->Set(Time("20160726T134501"));
    // The clock has been set back to 26 July, and the new moment replaces the stored one. It has
    // no fraction, so its text has none either. The end moves to 28 July 13:45:01, and the check
    // at 13:44:00 that day would fail if the first moment still counted.
    notification->Action(NotificationAction::Postponed);
    EXPECT_THAT(Rows(), ElementsAre("1 2 20160726T134501"));
    testClock_->Set(Time("20160728T134400"));
    EXPECT_TRUE(notification->Postponed());

    // A restart within the 48 hours reads the moment back.
    MakeCenter();
    // The notification is fetched again because the earlier pointer came from the center that was
    // replaced.
    EXPECT_TRUE(Get(NotificationType::NoDefinitions)->Postponed());
    testClock_->Set(Time("20160728T134501"));
    EXPECT_FALSE(Get(NotificationType::NoDefinitions)->Postponed());
}

TEST_F(NotificationStoreTest, LaterDecisionsKeepThePostponementsTimeAndNoneShowsAgain) {
    MakeCenter();
    const auto notification = Get(NotificationType::NoDefinitions);
    notification->Action(NotificationAction::Postponed);
    notification->Action(NotificationAction::Ignored);
    // The action changes from 2 to 3 but the time column keeps the postponement's moment.
    // Postponed is false although the 48 hours are still running, because the latest action
    // decides.
    EXPECT_THAT(Rows(), ElementsAre("1 3 20160725T134501.250000"));
    EXPECT_FALSE(notification->Postponed());
    EXPECT_TRUE(notification->Ignored());
    EXPECT_FALSE(Kernel::NotificationCenter::Actual(notification));
    // None withdraws the decision, and the condition, which held all along, shows through again.
    notification->Action(NotificationAction::None);
    EXPECT_TRUE(Kernel::NotificationCenter::Actual(notification)) << "no scanner: no definitions";
}

TEST_F(NotificationStoreTest, StoredRowsLoadAsFarAsTheyCanBeRead) {
    // The rows have to be written before MakeCenter, since the center reads the stored decisions
    // when it is made.
    WriteRow(NotificationType::NoDefinitions, 3, L"not-a-date-time");
    // A postponement means nothing without its moment, so an unreadable time drops this decision,
    // whereas a dismissal does not need the time and survives.
    WriteRow(NotificationType::DefinitionsOutOfDate, 2, L"yesterday");
    WriteRow(NotificationType::AutomaticDefinitionsUpdateDisabled, 4, L"garbage");
    // A moment slightly in the future is accepted, but one too far ahead is not. These two rows
    // place the limit between about 30 and 61 minutes.
    WriteRow(NotificationType::RealTimeProtectionDisabled, 2, L"20160725T141501");  // 30 min ahead
    WriteRow(NotificationType::EmailProtectionDisabled, 2, L"20160725T144601");     // 61 min ahead
    MakeCenter();
    EXPECT_TRUE(Get(NotificationType::NoDefinitions)->Ignored());
    EXPECT_FALSE(Get(NotificationType::DefinitionsOutOfDate)->Postponed());
    EXPECT_FALSE(Get(NotificationType::DefinitionsOutOfDate)->Ignored());
    EXPECT_TRUE(Get(NotificationType::AutomaticDefinitionsUpdateDisabled)->Dismissed())
        << "the action is kept although the time text is not";
    EXPECT_TRUE(Get(NotificationType::RealTimeProtectionDisabled)->Postponed());
    EXPECT_FALSE(Get(NotificationType::EmailProtectionDisabled)->Postponed());
}

TEST_F(NotificationStoreTest, EveryDecisionIsWrittenBeforeChangedIsRaisedOnce) {
    MakeCenter();
    std::vector<std::string> seen;
    // The handler reads the database through a session of its own while Changed is being raised,
    // so it sees the new row only if the write is already finished. Being declared after seen, the
    // connection is closed before the vector goes away.
    const boost::signals2::scoped_connection watch =
        center_->GetSignals()->Changed([&] { seen.push_back(Rows().empty() ? "" : Rows().back()); });
    const auto notification = Get(NotificationType::ThreatsBlocked);
    // None (0) is written as a row like the others and does not delete one, and even 7, which is
    // none of the known decisions, is stored and raised.
    for (const std::int32_t action : {0, 1, 2, 3, 4, 7}) {
        seen.clear();
        const int before = changed_;
        notification->Action(static_cast<NotificationAction::Enum>(action));
        EXPECT_EQ(changed_ - before, 1) << action;
        ASSERT_EQ(seen.size(), 1u) << action;
        // Five characters cover the kind, a one-digit action and both spaces, for example "10 2 ".
        // The time is left out because it changes once the loop reaches the postponement.
        EXPECT_EQ(seen[0].substr(0, 5), "10 " + std::to_string(action) + " ") << action;
    }
    // The last action stored was 7, which matches none of the three decisions.
    EXPECT_FALSE(notification->Postponed());
    EXPECT_FALSE(notification->Ignored());
    EXPECT_FALSE(notification->Dismissed());
    EXPECT_FALSE(notification->Actual()) << "threats blocked is never actual";
}

TEST_F(NotificationStoreTest, WithoutADatabaseDecisionsLastForTheRun) {
    // A directory in the database's place makes opening it fail, whatever rights the test runs
    // with.
    boost::filesystem::create_directories(Kernel::NotificationCenter::DatabasePath());
    MakeCenter();
    EXPECT_EQ(CountLinesContaining(L"NotificationCenter.db", Logger::LevelError), 1u);
    const auto notification = Get(NotificationType::NoDefinitions);
    notification->Action(NotificationAction::Ignored);
    // The decision is kept in memory, and Changed is still raised once for it.
    EXPECT_TRUE(notification->Ignored());
    EXPECT_EQ(changed_, 1);
    // No scanner is set, so the no-definitions condition still holds; once ignored, it leaves the
    // status Active.
    EXPECT_EQ(center_->ProtectionStatus(), Kernel::ProtectionStatus::Active);
}

}  // namespace
}  // namespace NotificationTests
