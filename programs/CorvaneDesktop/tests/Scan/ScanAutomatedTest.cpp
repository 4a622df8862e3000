// The scheduled scan page, view and presenter, against the fake service.

#include "CorvaneDesktop/Scan/ScanAutomatedView.h"
#include "CorvaneServiceKernel/IRpcPinCode.h"
#include "CorvaneServiceKernel/IRpcReset.h"
#include "CorvaneServiceKernel/IRpcScannerScheduler.h"
#include "ScanPagesTestSupport.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <functional>

namespace CorvaneDesktopTests {
namespace {

using boost::posix_time::ptime;
using boost::posix_time::time_from_string;
using CorvaneCommon::ScanType;
using CorvaneDesktop::View::ScanCoordinator;
using CorvaneScannerScheduler::Period;
using CorvaneServiceKernel::IRpcPinCode;
using CorvaneServiceKernel::IRpcReset;
using CorvaneServiceKernel::IRpcScannerScheduler;

class ScanAutomatedTest : public ScanPageTest {
  protected:
    // The scan page reads the whole schedule too, for its next scan: it stands in as a placeholder here, so that every
    // call to the scheduler a case sees is this page's.
    ScanAutomatedTest() { placeholders_ = {L"ScanComputer"}; }

    using Scheduler = IRpcScannerScheduler::Method;
    using GetPeriod = Scheduler::Period::Of<Period::Enum()>;
    using SetPeriod = Scheduler::Period::Of<void(Period::Enum)>;
    using GetScanType = Scheduler::ScanType::Of<ScanType::Enum()>;
    using SetScanType = Scheduler::ScanType::Of<void(ScanType::Enum)>;
    using GetScanTime = Scheduler::ScanTime::Of<std::string()>;

    void SetUp() override {
        ScanPageTest::SetUp();
        fake_->On<IRpcScannerScheduler::Method::Period::Of<CorvaneScannerScheduler::Period::Enum()>>(
            [this] { return period_; });
        fake_->On<IRpcScannerScheduler::Method::ScanType::Of<CorvaneCommon::ScanType::Enum()>>(
            [this] { return type_; });
        fake_->On<IRpcScannerScheduler::Method::ScanTime::Of<std::string()>>([this] { return time_; });
        fake_->On<IRpcScannerScheduler::Method::QueryWeekDays>(
            [this](std::vector<std::int32_t>& days) { days = weekDays_; });
        fake_->On<IRpcScannerScheduler::Method::QueryMonthDays>(
            [this](std::vector<std::int32_t>& days) { days = monthDays_; });
        fake_->On<IRpcPinCode::Method::Enabled>([this] { return pinEnabled_; });
        fake_->On<IRpcPinCode::Method::PinCodeConfirmed>([this] { return pinConfirmed_; });
    }

    void Connect() {
        Open();
        Ping();
        coordinator_->ShowScanAutomated();
        fake_->ClearRecords();
        Box().Calls();
    }
    boost::intrusive_ptr<MarkupFrame::IElement> Find(const std::wstring& selector) {
        return Element(ScanCoordinator::ScanAutomated, selector);
    }
    boost::intrusive_ptr<MarkupFrame::IElement> WeekBox(int day) {
        return Find(L"#scan-automated-week-day-" + std::to_wstring(day));
    }
    boost::intrusive_ptr<MarkupFrame::IElement> MonthBox(int day) {
        return Find(L"#scan-automated-month-day-" + std::to_wstring(day));
    }
    void Click(const boost::intrusive_ptr<MarkupFrame::IElement>& element) {
        ASSERT_TRUE(driver_->Click(element));
        RunUntilIdle();
    }
    CorvaneDesktop::View::ScanAutomated& View() {
        return dynamic_cast<CorvaneDesktop::View::ScanAutomated&>(
            *coordinator_->GetChild(ScanCoordinator::ScanAutomated));
    }
    NamedPage& PinPage() {
        return dynamic_cast<NamedPage&>(*application_->GetChild(CorvaneDesktop::View::Application::PinValidation));
    }
    // The scheduler's methods called, in order, but for those the connection itself calls and this page never does
    // (Identify, Initialized, Enable, Enabled).
    std::vector<std::int32_t> SchedulerCalls() {
        std::vector<std::int32_t> ids;
        const std::vector<std::int32_t> connection =
            Ids<Scheduler::Identify, Scheduler::Initialized, Scheduler::Enable, Scheduler::Enabled>();
        for (const FakeService::Record& record : fake_->Records())
            if (record.Is<IRpcScannerScheduler>(record.methodId) &&
                std::find(connection.begin(), connection.end(), record.methodId) == connection.end())
                ids.push_back(record.methodId);
        return ids;
    }
    // The checked boxes of a group, by day number.
    std::vector<int> Checked(bool week) {
        std::vector<int> checked;
        for (int day = 1; day <= (week ? 7 : 31); ++day)
            if ((week ? WeekBox(day) : MonthBox(day))->IsChecked()) checked.push_back(day);
        return checked;
    }
    ptime ShownTime() { return Find(L"#scan-automated-scan-time")->AsDateTime()->GetValue(); }
    std::int32_t Selected(const wchar_t* select) { return Find(select)->AsSelect()->SelectedValue(); }

    Period::Enum period_ = Period::Weekly;
    ScanType::Enum type_ = ScanType::Quick;
    std::string time_ = "20020131T120000";
    std::vector<std::int32_t> weekDays_ = {1, 0, 0, 0, 0, 0, 0};
    std::vector<std::int32_t> monthDays_ = std::vector<std::int32_t>(31, 0);
    bool pinEnabled_ = false;
    bool pinConfirmed_ = false;
};

// What the view's events raised, "week 5 true", "Period 2" (a setting's change asked for), oldest first.
struct Events {
    explicit Events(CorvaneDesktop::View::ScanAutomated& view) {
        for (std::size_t day = 1; day <= 7; ++day)
            connections.emplace_back(
                view.ConnectWeekDay(day, [this, day](bool state) { raised.push_back(Line("week", day, state)); }));
        for (std::size_t day = 1; day <= 31; ++day)
            connections.emplace_back(
                view.ConnectMonthDay(day, [this, day](bool state) { raised.push_back(Line("month", day, state)); }));
        connections.emplace_back(view.ConnectScanComputer([this] { raised.push_back("scan computer"); }));
        connections.emplace_back(view.ConnectBack([this] { raised.push_back("back"); }));
        connections.emplace_back(
            view.ConnectSettingChanged([this](const std::string& setting, std::int64_t value, const std::wstring&) {
                raised.push_back(setting + " " + std::to_string(value));
            }));
        connections.emplace_back(view.ConnectScanTimeChanged(
            [this](const ptime& time) { raised.push_back("time " + boost::posix_time::to_iso_string(time)); }));
    }
    static std::string Line(const char* group, std::size_t day, bool state) {
        return std::string(group) + " " + std::to_string(day) + (state ? " true" : " false");
    }
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(raised);
        return taken;
    }
    std::vector<std::string> raised;
    std::vector<boost::signals2::scoped_connection> connections;
};

TEST_F(ScanAutomatedTest, EachUserActionRaisesOnlyItsOwnEventWithTheNewValue) {
    // Every day enabled: no unchecking is refused here.
    weekDays_.assign(7, 1);
    monthDays_.assign(31, 1);
    Connect();
    Events events(View());
    // Loaded checked: the click unchecks.
    Click(WeekBox(5));
    EXPECT_EQ(events.Take(), std::vector<std::string>{"week 5 false"});
    EXPECT_FALSE(WeekBox(5)->IsChecked());
    Click(WeekBox(5));
    EXPECT_EQ(events.Take(), std::vector<std::string>{"week 5 true"});
    for (int day : {1, 4, 7}) Click(WeekBox(day));
    Click(MonthBox(31));
    Click(Find(L"#scan-automated-week-days"));
    Click(Find(L"#scan-automated-back"));
    coordinator_->ShowScanAutomated();
    Click(Find(L"#scan-automated-scan-computer"));
    coordinator_->ShowScanAutomated();
    EXPECT_EQ(events.Take(), (std::vector<std::string>{"week 1 false", "week 4 false", "week 7 false", "month 31 false",
                                                       "back", "scan computer"}));

    ASSERT_TRUE(driver_->Select(Find(L"#scan-automated-scan-type"), ScanType::Full));
    ASSERT_TRUE(driver_->Select(Find(L"#scan-automated-scan-period"), Period::Monthly));
    ASSERT_TRUE(driver_->SetDateTime(Find(L"#scan-automated-scan-time"), time_from_string("2002-01-31 12:00:00")));
    EXPECT_EQ(events.Take(), (std::vector<std::string>{"ScanType 1", "Period 2", "time 20020131T120000"}));
}

TEST_F(ScanAutomatedTest, TheWritingOperationsSetThePageAndRaiseNothing) {
    // Before its page has loaded a view has nothing to change.
    CorvaneDesktop::View::ScanAutomated unloaded;
    unloaded.ShowSetting("Period", Period::Monthly);
    unloaded.ScanTime("garbage");
    unloaded.WeekDays({1, 1});
    unloaded.MonthDay(0, true);

    Open();
    Events events(View());
    // The period is also the state by which the page offers the week or the month days.
    View().ShowSetting("Period", Period::Monthly);
    EXPECT_EQ(Find(L"#scan-automated-state")->GetAttribute("state"), L"2");
    EXPECT_EQ(Selected(L"#scan-automated-scan-period"), Period::Monthly);
    View().ShowSetting("ScanType", ScanType::Full);
    EXPECT_EQ(Selected(L"#scan-automated-scan-type"), ScanType::Full);

    View().ScanTime("20020131T120000");
    EXPECT_EQ(ShownTime(), time_from_string("2002-01-31 12:00:00"));
    View().ScanTime("2003-02-01T06:30:00");
    EXPECT_EQ(ShownTime(), time_from_string("2003-02-01 06:30:00"));
    for (const std::string bad : {"garbage", "20021331T120000", ""}) View().ScanTime(bad);
    EXPECT_EQ(Errors("CorvaneDesktop::View::ScanAutomated::ScanTime").size(), 3u);
    EXPECT_EQ(ShownTime(), time_from_string("2003-02-01 06:30:00"));

    View().WeekDays({1, 0, 1, 0, 0, 0, 0});
    EXPECT_EQ(Checked(true), (std::vector<int>{1, 3}));
    View().WeekDays({0, 2, 1, 1, 1, 1, 1, 1, 1});
    EXPECT_EQ(Checked(true), (std::vector<int>{3, 4, 5, 6, 7}));
    View().WeekDays({});
    EXPECT_EQ(Checked(true), (std::vector<int>{3, 4, 5, 6, 7}));
    View().WeekDay(6, false);
    View().WeekDay(7, true);
    EXPECT_EQ(Checked(true), (std::vector<int>{3, 4, 5, 6}));
    View().MonthDays(std::vector<std::int32_t>(31, 1));
    View().MonthDay(30, false);
    View().MonthDay(31, false);
    EXPECT_EQ(Checked(false).size(), 30u);
    EXPECT_FALSE(MonthBox(31)->IsChecked());
    EXPECT_TRUE(events.Take().empty());
}

// The page reads the whole schedule in one round trip, never a setting or a day list on its own: on a new connection,
// the scheduler's start or stop, a reset, a change the service let through and could not store, the PIN page left
// without a PIN, a start time refused before it is sent, a list's change that waits for the PIN, and a change the
// service refused. Each shows what that one answer holds, the lists, the start time and the days alike. Only the
// days' rule reads a group's list at the click, and the callbacks that carry their value read nothing.
TEST_F(ScanAutomatedTest, EveryReadOfTheScheduleIsOneRoundTrip) {
    using Signal = CorvaneServiceKernel::IRpcScannerSchedulerSignal::Method;
    const auto wholeReads = [this] { return CountCalls<Scheduler::QuerySchedule>(); };
    const auto singleReads = [this] {
        return CountCalls<GetPeriod>() + CountCalls<GetScanType>() + CountCalls<GetScanTime>() +
               CountCalls<Scheduler::QueryWeekDays>() + CountCalls<Scheduler::QueryMonthDays>();
    };
    struct Schedule {
        Period::Enum period;
        ScanType::Enum type;
        std::string time;
        std::vector<std::int32_t> weekDays;
        std::vector<std::int32_t> monthDays;
        // The boxes the page shows it with.
        std::vector<int> week;
        std::vector<int> month;
    };
    std::vector<std::int32_t> fifteenth(31, 0);
    fifteenth[14] = 1;
    std::vector<std::int32_t> thirdAndLast(31, 0);
    thirdAndLast[2] = thirdAndLast[30] = 1;
    // Each row's service holds the other schedule than the page shows before it.
    const Schedule schedules[] = {
        {Period::Weekly, ScanType::Quick, "20020131T120000", {1, 0, 0, 0, 0, 0, 0}, fifteenth, {1}, {15}},
        {Period::Monthly, ScanType::Full, "20240505T063000", {0, 1, 0, 0, 0, 1, 0}, thirdAndLast, {2, 6}, {3, 31}},
    };
    const auto hold = [this](const Schedule& schedule) {
        period_ = schedule.period;
        type_ = schedule.type;
        time_ = schedule.time;
        weekDays_ = schedule.weekDays;
        monthDays_ = schedule.monthDays;
    };
    const auto expectShown = [this](const Schedule& schedule) {
        EXPECT_EQ(Find(L"#scan-automated-state")->GetAttribute("state"),
                  std::to_wstring(static_cast<int>(schedule.period)));
        EXPECT_EQ(Selected(L"#scan-automated-scan-period"), schedule.period);
        EXPECT_EQ(Selected(L"#scan-automated-scan-type"), schedule.type);
        EXPECT_EQ(ShownTime(), boost::posix_time::from_iso_string(schedule.time));
        EXPECT_EQ(Checked(true), schedule.week);
        EXPECT_EQ(Checked(false), schedule.month);
    };
    const struct {
        const char* name;
        std::function<void()> read;
        std::size_t ruleReads;
    } rows[] = {
        {"a new connection", [&] { Reconnect(); }, 0},
        {"the scheduler started", [&] { Emit<Signal::Initialized>(true); }, 0},
        {"the scheduler stopped", [&] { Emit<Signal::Initialized>(false); }, 0},
        {"a reset", [&] { Emit<CorvaneServiceKernel::IRpcResetSignal::Method::ResetFinished>(); }, 0},
        {"a change the service could not store",
         [&] {
             Emit<CorvaneServiceKernel::IRpcPinCodeSignal::Method::ProtectedChangeFailed>(std::wstring(L"ScanTime"),
                                                                                          std::wstring(L"disk full"));
         },
         0},
        {"the PIN page left without a PIN",
         [&] {
             PinPage().enterPinClose();
             RunUntilIdle();
         },
         0},
        {"an emptied start time",
         [&] {
             ASSERT_TRUE(driver_->SetDateTime(Find(L"#scan-automated-scan-time"), ptime()));
             RunUntilIdle();
         },
         0},
        {"a scan type chosen while a PIN is needed",
         [&] {
             pinEnabled_ = true;
             ASSERT_TRUE(driver_->Select(Find(L"#scan-automated-scan-type"), ScanType::Custom));
             RunUntilIdle();
             pinEnabled_ = false;
         },
         0},
        // Each refusal is of a method of its own, and stays: the rows after it change other things.
        {"a period the service refused",
         [&] {
             fake_->Fail<SetPeriod>(RCF::RcfError_AccessDenied, "needs an administrator");
             ASSERT_TRUE(driver_->Select(Find(L"#scan-automated-scan-period"), Period::Daily));
             RunUntilIdle();
         },
         0},
        {"a start time the service refused",
         [&] {
             fake_->Fail<Scheduler::ScanTime::Of<void(const std::string&)>>(RCF::RcfError_AccessDenied,
                                                                            "needs an administrator");
             ASSERT_TRUE(
                 driver_->SetDateTime(Find(L"#scan-automated-scan-time"), time_from_string("2030-01-01 10:00:00")));
             RunUntilIdle();
         },
         0},
        {"a day the service refused",
         [&] {
             fake_->Fail<Scheduler::EnableWeekDay>(RCF::RcfError_AccessDenied, "needs an administrator");
             Click(WeekBox(3));
         },
         1},
    };
    hold(schedules[0]);
    Connect();
    expectShown(schedules[0]);
    std::size_t shown = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        shown = 1 - shown;
        // The user at the page (a new connection shows the scan page).
        coordinator_->ShowScanAutomated();
        RunUntilIdle();
        hold(schedules[shown]);
        fake_->ClearRecords();
        row.read();
        EXPECT_EQ(wholeReads(), 1u);
        EXPECT_EQ(singleReads(), row.ruleReads);
        expectShown(schedules[shown]);
        if (LightBox() == "MessageBox") application_->HideMessageBox();
    }

    // A callback that carries its value shows it and asks nothing.
    fake_->ClearRecords();
    Emit<Signal::PeriodChanged>(Period::Daily);
    Emit<Signal::ScanTypeChanged>(ScanType::Custom);
    Emit<Signal::ScanTimeChanged>(std::string("20300101T000000"));
    Emit<Signal::WeekDayEnabled>(std::uint64_t(6), true);
    Emit<Signal::MonthDayEnabled>(std::uint64_t(0), true);
    EXPECT_EQ(wholeReads() + singleReads(), 0u);
    EXPECT_EQ(Find(L"#scan-automated-state")->GetAttribute("state"), L"0");
    EXPECT_EQ(Selected(L"#scan-automated-scan-type"), ScanType::Custom);
    EXPECT_TRUE(WeekBox(7)->IsChecked());
    EXPECT_TRUE(MonthBox(1)->IsChecked());
}

TEST_F(ScanAutomatedTest, AGroupOfDaysNeverBecomesEmpty) {
    struct Case {
        bool week;
        std::vector<std::int32_t> days;
        int box;
        bool refused;  // with the warning, nothing sent
    };
    std::vector<std::int32_t> manyMonthDays(31, 1);
    const Case cases[] = {
        {true, {0, 0, 1, 0, 0, 0, 0}, 3, true},
        {true, {0, 0, 1, 0, 1, 0, 0}, 3, false},
        {true, {}, 3, true},
        {true, {2, 2, 2, 2, 2, 2, 2}, 1, true},
        {true, {0, 0, 0, 0, 0, 0, 1}, 1, true},  // the rule counts, whichever box is unchecked
        {false, {2, 1}, 2, true},
        {false, manyMonthDays, 31, false},
    };
    Connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.week ? "week box " : "month box ") << c.box);
        fake_->ClearRecords();
        // Unchecking the only enabled week day, even with every month day enabled.
        monthDays_ = c.week ? manyMonthDays : c.days;
        weekDays_ = c.week ? c.days : std::vector<std::int32_t>{1, 1};
        (c.week ? View().WeekDay(c.box - 1, true) : View().MonthDay(c.box - 1, true));
        Click(c.week ? WeekBox(c.box) : MonthBox(c.box));
        EXPECT_EQ(SchedulerCalls().front(), c.week ? Scheduler::QueryWeekDays::id : Scheduler::QueryMonthDays::id);
        if (c.refused) {
            EXPECT_EQ(SchedulerCalls().size(), 1u);
            EXPECT_EQ(Box().Calls(),
                      (std::vector<std::string>{"SetActionType 0", "SetTitle Warning",
                                                "SetText At least one scan day should be selected!", "HideButton 2",
                                                "HideButton 0", "SetButtonText 1 OK", "ShowButton 1"}));
            EXPECT_EQ(LightBox(), "MessageBox");
            // The box the click unchecked comes back: the group shows what the service keeps.
            EXPECT_TRUE((c.week ? WeekBox(c.box) : MonthBox(c.box))->IsChecked() ==
                        (c.days.size() >= std::size_t(c.box) && c.days[c.box - 1] == 1));
            application_->HideMessageBox();
        } else if (c.week) {
            ASSERT_EQ((CallsOf<IRpcScannerScheduler::Method::EnableWeekDay>().size()), 1u);
            EXPECT_EQ((CallsOf<IRpcScannerScheduler::Method::EnableWeekDay>()[0]),
                      std::make_tuple(std::uint64_t(c.box - 1), false));
            EXPECT_TRUE(Box().Calls().empty());
        } else {
            ASSERT_EQ((CallsOf<IRpcScannerScheduler::Method::EnableMonthDay>().size()), 1u);
            EXPECT_EQ((CallsOf<IRpcScannerScheduler::Method::EnableMonthDay>()[0]),
                      std::make_tuple(std::uint64_t(c.box - 1), false));
        }
    }

    // Checking is always sent, after the list is read; the box follows the service's callback.
    fake_->ClearRecords();
    monthDays_ = manyMonthDays;
    View().MonthDay(30, false);
    Click(MonthBox(31));
    EXPECT_EQ(SchedulerCalls(), (Ids<Scheduler::QueryMonthDays, Scheduler::EnableMonthDay>()));
    EXPECT_EQ((CallsOf<IRpcScannerScheduler::Method::EnableMonthDay>()[0]), std::make_tuple(std::uint64_t(30), true));
    View().WeekDay(2, false);
    Emit<CorvaneServiceKernel::IRpcScannerSchedulerSignal::Method::WeekDayEnabled>(std::uint64_t(2),
                                                                                   true);  // WeekDayEnabled
    EXPECT_TRUE(WeekBox(3)->IsChecked());
    Emit<CorvaneServiceKernel::IRpcScannerSchedulerSignal::Method::MonthDayEnabled>(std::uint64_t(30),
                                                                                    false);  // MonthDayEnabled
    EXPECT_FALSE(MonthBox(31)->IsChecked());
}

TEST_F(ScanAutomatedTest, APeriodOrScanTypeHeldForThePinIsPutBackUntilTheServiceReportsIt) {
    Connect();
    pinEnabled_ = true;
    ASSERT_TRUE(driver_->Select(Find(L"#scan-automated-scan-period"), Period::Monthly));
    RunUntilIdle();
    EXPECT_EQ(SchedulerCalls(), (Ids<Scheduler::QuerySchedule, SetPeriod>()));
    EXPECT_EQ(std::get<0>((
                  CallsOf<IRpcScannerScheduler::Method::Period::Of<void(CorvaneScannerScheduler::Period::Enum)>>()[0])),
              Period::Monthly);
    EXPECT_EQ(Selected(L"#scan-automated-scan-period"), Period::Weekly);
    EXPECT_EQ(Find(L"#scan-automated-state")->GetAttribute("state"), L"1");
    Emit<CorvaneServiceKernel::IRpcScannerSchedulerSignal::Method::PeriodChanged>(
        Period::Monthly);  // PeriodChanged, once the PIN is entered
    EXPECT_EQ(Selected(L"#scan-automated-scan-period"), Period::Monthly);
    EXPECT_EQ(Find(L"#scan-automated-state")->GetAttribute("state"), L"2");

    fake_->ClearRecords();
    ASSERT_TRUE(driver_->Select(Find(L"#scan-automated-scan-type"), ScanType::Full));
    RunUntilIdle();
    EXPECT_EQ(SchedulerCalls(), (Ids<Scheduler::QuerySchedule, SetScanType>()));
    EXPECT_EQ(Selected(L"#scan-automated-scan-type"), ScanType::Quick);

    // Confirmed, or no lock at all: the choice stays and only the setter goes.
    for (const bool enabled : {true, false}) {
        pinEnabled_ = enabled;
        pinConfirmed_ = true;
        fake_->ClearRecords();
        ASSERT_TRUE(driver_->Select(Find(L"#scan-automated-scan-type"), ScanType::Full));
        RunUntilIdle();
        EXPECT_EQ(SchedulerCalls(), Ids<SetScanType>());
        EXPECT_EQ(Selected(L"#scan-automated-scan-type"), ScanType::Full);
        EXPECT_EQ(CountCalls<IRpcPinCode::Method::PinCodeConfirmed>(), enabled ? 1u : 0u);
    }
}

TEST_F(ScanAutomatedTest, TheStartTimeIsSentAsTypedAndOnlyLeavingThePinPageReloadsIt) {
    Connect();
    pinEnabled_ = true;
    ASSERT_TRUE(driver_->SetDateTime(Find(L"#scan-automated-scan-time"), time_from_string("2002-01-31 18:45:00")));
    RunUntilIdle();
    ASSERT_EQ((CallsOf<IRpcScannerScheduler::Method::ScanTime::Of<void(const std::string&)>>().size()), 1u);
    EXPECT_EQ(std::get<0>((CallsOf<IRpcScannerScheduler::Method::ScanTime::Of<void(const std::string&)>>()[0])),
              "20020131T184500");
    EXPECT_EQ(CountCalls<IRpcPinCode::Method::Enabled>(), 0u);
    // The service's own report of a new time leaves the input alone.
    Emit<CorvaneServiceKernel::IRpcScannerSchedulerSignal::Method::ScanTimeChanged>(std::string("20300101T000000"));
    EXPECT_EQ(ShownTime(), time_from_string("2002-01-31 18:45:00"));

    NamedPage& pin = PinPage();
    for (auto* leave : {&pin.enterPinClose, &pin.invalidPinClose, &pin.invalidPinForgotKey, &pin.enterPinForgotKey}) {
        View().ScanTime("20100101T101010");
        fake_->ClearRecords();
        (*leave)();
        RunUntilIdle();
        EXPECT_EQ(SchedulerCalls(), Ids<Scheduler::QuerySchedule>());
        EXPECT_EQ(ShownTime(), time_from_string("2002-01-31 12:00:00"));
    }
}

// A start time emptied in the input would leave a schedule that never runs: it is refused with its reason, nothing
// is sent, and the input shows the service's time again.
TEST_F(ScanAutomatedTest, AnEmptiedStartTimeIsRefusedAndTheServicesTimeComesBack) {
    Connect();
    ASSERT_EQ(ShownTime(), time_from_string("2002-01-31 12:00:00"));
    ASSERT_TRUE(driver_->SetDateTime(Find(L"#scan-automated-scan-time"), ptime()));
    RunUntilIdle();
    EXPECT_EQ(SchedulerCalls(), Ids<Scheduler::QuerySchedule>());
    EXPECT_EQ(Box().Calls(),
              (std::vector<std::string>{"SetActionType 0", "SetTitle Warning",
                                        "SetText Choose a start time: without one the automated scan never runs.",
                                        "HideButton 2", "HideButton 0", "SetButtonText 1 OK", "ShowButton 1"}));
    EXPECT_EQ(LightBox(), "MessageBox");
    EXPECT_EQ(ShownTime(), time_from_string("2002-01-31 12:00:00"));
}

// The scheduler counts in the years 1970 to 2199 and refuses any other time in its own developer's words: the page
// refuses it first in the product's, sends nothing, and shows the service's time again. The years at the ends go.
TEST_F(ScanAutomatedTest, AStartTimeOutsideTheYearsTheSchedulerCountsInIsRefusedInTheProductsWords) {
    Connect();
    for (const char* outside : {"1969-12-31 23:00:00", "2200-01-01 00:30:00", "9999-06-01 12:00:00"}) {
        SCOPED_TRACE(outside);
        fake_->ClearRecords();
        Box().Calls();
        ASSERT_TRUE(driver_->SetDateTime(Find(L"#scan-automated-scan-time"), time_from_string(outside)));
        RunUntilIdle();
        EXPECT_EQ(SchedulerCalls(), Ids<Scheduler::QuerySchedule>()) << "nothing sent, the schedule read back";
        const std::vector<std::string> told = Box().Calls();
        EXPECT_NE(std::find(told.begin(), told.end(),
                            "SetText Choose a start time from the year 1970 to the year 2199: the automated scan "
                            "cannot run at another."),
                  told.end());
        EXPECT_EQ(LightBox(), "MessageBox");
        EXPECT_EQ(ShownTime(), time_from_string("2002-01-31 12:00:00"));
        application_->HideMessageBox();
    }
    for (const char* inside : {"1970-01-01 00:00:00", "2199-12-31 23:59:00"}) {
        SCOPED_TRACE(inside);
        fake_->ClearRecords();
        ASSERT_TRUE(driver_->SetDateTime(Find(L"#scan-automated-scan-time"), time_from_string(inside)));
        RunUntilIdle();
        EXPECT_EQ(CountCalls<IRpcScannerScheduler::Method::ScanTime::Of<void(const std::string&)>>(), 1u);
    }
}

TEST_F(ScanAutomatedTest, WithoutTheSchedulerNothingIsAskedOrShownAndBothLinksLeadBack) {
    Open();
    coordinator_->ShowScanAutomated();
    Box().Calls();
    // The service-unavailable box covers the page: the events come as a page library would send them.
    View().ButtonClick(WeekBox(1));
    Find(L"#scan-automated-scan-period")->AsSelect()->SetSelectedValue(Period::Daily);
    View().SelectStateChanged(Find(L"#scan-automated-scan-period"));
    RunUntilIdle();
    EXPECT_TRUE(fake_->Records().empty());
    EXPECT_TRUE(Box().Calls().empty());

    Ping();
    fake_->ClearRecords();
    for (const wchar_t* link : {L"#scan-automated-back", L"#scan-automated-scan-computer"}) {
        coordinator_->ShowScanAutomated();
        Click(Find(link));
        EXPECT_EQ(Shown(), "ScanComputer");
    }
    EXPECT_TRUE(SchedulerCalls().empty());
}

TEST_F(ScanAutomatedTest, AFailingSchedulerIsToldAndTheClickGoesNoFurther) {
    Connect();
    fake_->Fail<IRpcScannerScheduler::Method::QueryWeekDays>(RCF::RcfError_FeatureNotAvailable, "not built");
    Click(WeekBox(1));
    EXPECT_EQ(Errors("CorvaneDesktop::Presenter::ScanAutomated::ChangeWeekDay").size(), 1u);
    EXPECT_EQ(CountCalls<IRpcScannerScheduler::Method::EnableWeekDay>(), 0u);
    EXPECT_EQ(LightBox(), "MessageBox");
    application_->HideMessageBox();
    logger_->Clear();
    // A schedule that cannot be read is logged once, and the page keeps what it showed.
    fake_->Fail<IRpcScannerScheduler::Method::QuerySchedule>(RCF::RcfError_FeatureNotAvailable, "not built");
    time_ = "20300101T000000";
    fake_->ClearRecords();
    Reconnect();
    EXPECT_EQ(SchedulerCalls(), Ids<Scheduler::QuerySchedule>());
    EXPECT_EQ(Errors("CorvaneDesktop::Presenter::ScanAutomated::LoadSettings").size(), 1u);
    EXPECT_EQ(ShownTime(), time_from_string("2002-01-31 12:00:00"));
}

// The service refuses what cannot run (a start time it will not take) or what this user may not change: the page says
// so and shows the schedule the service kept.
TEST_F(ScanAutomatedTest, AChangeTheServiceRefusesIsToldAndThePageShowsWhatTheServiceKept) {
    Connect();
    fake_->Fail<IRpcScannerScheduler::Method::ScanTime::Of<void(const std::string&)>>(
        RCF::RcfError_UserException, "the start time names no moment the scan could run at");
    ASSERT_TRUE(driver_->SetDateTime(Find(L"#scan-automated-scan-time"), time_from_string("2002-01-31 18:45:00")));
    RunUntilIdle();
    const std::vector<std::string> told = Box().Calls();
    EXPECT_NE(std::find(told.begin(), told.end(), "SetTitle Error"), told.end());
    EXPECT_NE(std::find(told.begin(), told.end(),
                        "SetText The change was not made. The start time names no moment the scan could run at."),
              told.end());
    EXPECT_EQ(LightBox(), "MessageBox");
    EXPECT_EQ(ShownTime(), time_from_string("2002-01-31 12:00:00"));
    application_->HideMessageBox();

    weekDays_ = {1, 0, 1, 0, 0, 0, 0};
    fake_->Fail<IRpcScannerScheduler::Method::EnableWeekDay>(RCF::RcfError_AccessDenied, "needs an administrator");
    Click(WeekBox(3));
    EXPECT_EQ(LightBox(), "MessageBox");
    EXPECT_TRUE(WeekBox(3)->IsChecked()) << "the box the click unchecked shows the service's day again";
}

// What the schedule's rows leave to a user who is no administrator is what makes the scan run more: a period no
// longer than the one set (AdministratorIf(LengthensPeriod)), the full scan or the type set
// (AdministratorIf(ScansLess)), a day ticked (AdministratorIf(SwitchesDayOff)), and no other start time
// (Administrator). The refused entries (the binding's, by the rows' words) and controls are disabled, with the page's
// one line saying who may; the entries follow the schedule the service reports. A refused entry chosen all the same
// (as a page's script could) sends nothing and the list shows the service's value again; an offered one is sent.
TEST_F(ScanAutomatedTest, AsAUserWhoIsNoAdministratorOnlyWhatScansMoreIsOffered) {
    // The values of a list's disabled entries, in page order.
    const auto refused = [this](const wchar_t* select) {
        std::string values;
        for (const wchar_t* value : {L"0", L"1", L"2"})
            if (Find(std::wstring(select) + L" option[value=\"" + value + L"\"]")->IsDisabled())
                values += (values.empty() ? "" : " ") + StringHelper::ToNarrow(value);
        return values;
    };
    const auto line = [this] { return Find(L"#scan-automated-settings-administrator-only"); };
    struct Case {
        Period::Enum period;
        ScanType::Enum type;
        const char* periodsRefused;
        const char* typesRefused;
    };
    const Case cases[] = {
        {Period::Daily, ScanType::Quick, "1 2", "2"},
        {Period::Weekly, ScanType::Full, "2", "0 2"},
        {Period::Monthly, ScanType::Custom, "", "0"},
    };
    fake_->Reply<CorvaneServiceKernel::IRpcApplication::Method::CallerIsAdministrator>(false);
    weekDays_ = {1, 0, 0, 0, 0, 0, 0};
    Connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "period " << c.period << ", type " << c.type);
        period_ = c.period;
        type_ = c.type;
        Reconnect();
        EXPECT_EQ(refused(L"#scan-automated-scan-period"), c.periodsRefused);
        EXPECT_EQ(refused(L"#scan-automated-scan-type"), c.typesRefused);
        EXPECT_TRUE(Find(L"#scan-automated-scan-time")->IsDisabled());
        EXPECT_TRUE(WeekBox(1)->IsDisabled()) << "the one day ticked";
        EXPECT_FALSE(WeekBox(2)->IsDisabled());
        EXPECT_FALSE(line()->HasAttribute("hidden"));
        EXPECT_EQ(line()->GetText(),
                  L"Only an administrator of this computer can make the scheduled scan scan less, "
                  L"less often or later.");
    }

    // The service's reports of another period or type offer by what it now holds.
    Emit<CorvaneServiceKernel::IRpcScannerSchedulerSignal::Method::PeriodChanged>(Period::Weekly);
    EXPECT_EQ(refused(L"#scan-automated-scan-period"), "2");
    Emit<CorvaneServiceKernel::IRpcScannerSchedulerSignal::Method::ScanTypeChanged>(ScanType::Full);
    EXPECT_EQ(refused(L"#scan-automated-scan-type"), "0 2");
    Emit<CorvaneServiceKernel::IRpcScannerSchedulerSignal::Method::WeekDayEnabled>(std::uint64_t(1), true);
    EXPECT_TRUE(WeekBox(2)->IsDisabled()) << "a day the service ticked is one more a user may not untick";

    // The user at the page again (a new connection shows the scan page), the schedule the service reported.
    period_ = Period::Weekly;
    type_ = ScanType::Full;
    coordinator_->ShowScanAutomated();
    RunUntilIdle();
    fake_->ClearRecords();
    driver_->Select(Find(L"#scan-automated-scan-period"), Period::Monthly);
    driver_->Select(Find(L"#scan-automated-scan-type"), ScanType::Quick);
    RunUntilIdle();
    EXPECT_TRUE(SchedulerCalls().empty());
    EXPECT_EQ(Selected(L"#scan-automated-scan-period"), Period::Weekly);
    EXPECT_EQ(Selected(L"#scan-automated-scan-type"), ScanType::Full);
    EXPECT_EQ(Find(L"#scan-automated-state")->GetAttribute("state"), L"1");
    ASSERT_TRUE(driver_->Select(Find(L"#scan-automated-scan-period"), Period::Daily));
    RunUntilIdle();
    EXPECT_EQ(SchedulerCalls(), Ids<SetPeriod>());
    EXPECT_EQ(std::get<0>(CallsOf<SetPeriod>().at(0)), Period::Daily);

    // An administrator is offered everything, and the line goes.
    fake_->Reply<CorvaneServiceKernel::IRpcApplication::Method::CallerIsAdministrator>(true);
    Reconnect();
    EXPECT_EQ(refused(L"#scan-automated-scan-period"), "");
    EXPECT_EQ(refused(L"#scan-automated-scan-type"), "");
    EXPECT_FALSE(Find(L"#scan-automated-scan-time")->IsDisabled());
    EXPECT_FALSE(WeekBox(1)->IsDisabled());
    EXPECT_TRUE(line()->HasAttribute("hidden"));
}

// As the program starts: the service is there before the pages load.
class ScanAutomatedAtStartTest : public ScanAutomatedTest {
  protected:
    ScanAutomatedAtStartTest() { programOrder_ = true; }
};

TEST_F(ScanAutomatedAtStartTest, ThePageShowsTheScheduleTheServiceHolds) {
    period_ = Period::Monthly;
    type_ = ScanType::Full;
    time_ = "20240505T120000";
    monthDays_[14] = 1;
    Connect();
    EXPECT_EQ(Find(L"#scan-automated-state")->GetAttribute("state"), L"2");
    EXPECT_EQ(Selected(L"#scan-automated-scan-type"), ScanType::Full);
    EXPECT_EQ(ShownTime(), time_from_string("2024-05-05 12:00:00"));
    EXPECT_EQ(Checked(false), std::vector<int>{15});
}

}  // namespace
}  // namespace CorvaneDesktopTests
