#include "CorvaneDesktop/Scan/ScanAutomatedPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/MessageBoxQuestion.h"
#include "CorvaneDesktop/Shell/ProtectionSwitch.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneScannerScheduler/ScanTimeRange.h"
#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include <algorithm>
#include <exception>
#include <functional>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool ScanAutomatedPresenterRegistered = (ScanAutomated::Register(), true);

const char* const LoadSettingsFunction = "CorvaneDesktop::Presenter::ScanAutomated::LoadSettings";

}  // namespace

void ScanAutomated::Register() {
    Presenter::Register(L"ScanAutomated");
    RegisterHook<View::IScanCoordinator>(L"ScanCoordinator", &ScanAutomated::OnScanCoordinator);
    RegisterHook<View::IMessageBox>(L"MessageBox", &ScanAutomated::OnMessageBox);
    RegisterHook<View::IApplication>(L"Application", &ScanAutomated::OnApplication);
    RegisterHook<View::IPinValidation>(L"PinValidation", &ScanAutomated::OnPinValidation);
}

void ScanAutomated::OnPinValidation(const boost::shared_ptr<View::IPinValidation>& validation) {
    pinSubscriptions_.clear();
    if (!validation) return;
    // Leaving the PIN page without a PIN leaves the service's schedule as it was: the page shows it again, the start
    // time the input was given among it, in the page's one read. Submitting a PIN reloads nothing: the time sent is
    // the one the input shows.
    const auto reload = Guard([this] { settings_.Refresh(); });
    pinSubscriptions_.emplace_back(validation->ConnectEnterPinClose(reload));
    pinSubscriptions_.emplace_back(validation->ConnectInvalidPinClose(reload));
    pinSubscriptions_.emplace_back(validation->ConnectInvalidPinForgotKey(reload));
    pinSubscriptions_.emplace_back(validation->ConnectEnterPinForgotKey(reload));
}

void ScanAutomated::AttachEvents(const boost::shared_ptr<View::IScanAutomated>& view) {
    subscriptions_.clear();
    const auto keep = [this](const boost::signals2::connection& connection) {
        subscriptions_.emplace_back(connection);
    };
    const auto showScanComputer = Guard([this] {
        if (const boost::shared_ptr<View::IScanCoordinator> coordinator = coordinator_.lock())
            coordinator->ShowScanComputer();
    });
    keep(view->ConnectScanComputer(showScanComputer));
    keep(view->ConnectBack(showScanComputer));
    // The whole schedule is read in one round trip (QuerySchedule): the binding shows the period and scan type from
    // the answer, and the page its own controls, the start time and the days. Every read of the page is that one:
    // its load (after a change of the start time or a day that was not made too), the PIN page left without a PIN, a
    // start time refused before it is sent, and the binding's reading again after a list's change that was not made
    // or while one waits for the PIN. No switch is bound, so nothing waits for the module to start: without it the
    // answer holds what each part's method gives then.
    settings_.ReadTogether<CorvaneServiceKernel::ScannerSchedule>(
        [](decltype(settings_)::Stub& client, CorvaneServiceKernel::ScannerSchedule& reported) {
            client.QuerySchedule(reported);
        },
        {}, [this](const CorvaneServiceKernel::ScannerSchedule& reported) { ShowTimeAndDays(reported); });
    // The period and scan type: sent, offered by the user's standing and followed by the binding, which tells a
    // refused or failed change and shows the service's schedule again.
    settings_.Attach(view, subscriptions_);
    // A change of the start time or a day the service refuses or fails (an impossible schedule, a user it does not
    // let change it) is told where the user acted, and the page shows the schedule the service kept, after the
    // click's own change.
    const auto change = [this](const char* function, const std::function<void()>& step) {
        if (ContainProtectedChange(function, step)) return;
        const auto callBack = CorvaneCommon::ScannerSchedulerServer::Instance()->CallBack();
        AfterQuestionCloses(callBack ? callBack->GuiLoop() : nullptr,
                            Guard([this] { ContainRemoteFailure(LoadSettingsFunction, [this] { LoadSettings(); }); }));
    };
    keep(view->ConnectScanTimeChanged(Guard([change, this](const boost::posix_time::ptime& time) {
        change("CorvaneDesktop::Presenter::ScanAutomated::ChangeScanTime", [&] { ChangeScanTime(time); });
    })));
    const auto day = [this, change](Group group, std::size_t number, const char* function) {
        return Guard([this, change, group, number, function](bool enabled) {
            change(function, [&] { ChangeDay(group, number, enabled); });
        });
    };
    for (std::size_t number = 1; number <= View::IScanAutomated::WeekDayCount; ++number)
        keep(view->ConnectWeekDay(number,
                                  day(Group::Week, number, "CorvaneDesktop::Presenter::ScanAutomated::ChangeWeekDay")));
    for (std::size_t number = 1; number <= View::IScanAutomated::MonthDayCount; ++number)
        keep(view->ConnectMonthDay(
            number, day(Group::Month, number, "CorvaneDesktop::Presenter::ScanAutomated::ChangeMonthDay")));

    const auto load = Guard([this] { ContainRemoteFailure(LoadSettingsFunction, [this] { LoadSettings(); }); });
    keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(load));
    if (const auto callBack = CorvaneCommon::ScannerSchedulerServer::Instance()->CallBack()) {
        // Each runs only while the page lives.
        const auto onView = [this](auto operation) {
            return Guard([this, operation](const auto&... arguments) {
                if (const boost::shared_ptr<View::IScanAutomated> live = GetView()) ((*live).*operation)(arguments...);
            });
        };
        typedef View::IScanAutomated Page;
        keep(callBack->ConnectInitialized([load](bool) { load(); }));
        keep(callBack->ConnectWeekDayEnabled(onView(&Page::WeekDay)));
        keep(callBack->ConnectMonthDayEnabled(onView(&Page::MonthDay)));
        // ScanTimeChanged is left alone: the input keeps what the user chose until the page loads again.
    }
    if (const auto callBack = CorvaneCommon::ResetServer::Instance()->CallBack())
        keep(callBack->ConnectResetFinished(load));
    // A change the service let through and could not store (a full disk) is told by the PIN prompt's presenter;
    // the page shows the schedule the service kept, not the choice it was shown.
    if (const auto callBack = CorvaneCommon::PinCodeServer::Instance()->CallBack())
        keep(callBack->ConnectProtectedChangeFailed([load](const std::wstring&, const std::wstring&) { load(); }));
}

void ScanAutomated::LoadSettings() {
    const boost::shared_ptr<View::IScanAutomated> view = GetView();
    if (!view || !CorvaneCommon::ScannerSchedulerServer::Instance()->Client()) return;
    // Less scanning is an administrator's, by the schedule's rows (the start time's is an administrator's alone): the
    // page's one line, for the lists the binding offers too.
    view->RefuseLessScanning(
        RefusalOf<CorvaneServiceKernel::IRpcScannerScheduler::Method::ScanTime::Of<void(const std::string&)>>(
            "make the scheduled scan scan less, less often or later"));
    settings_.Refresh();
}

// The rest of the one answer: the page's own controls, after the binding has shown the period and scan type.
void ScanAutomated::ShowTimeAndDays(const CorvaneServiceKernel::ScannerSchedule& reported) {
    const boost::shared_ptr<View::IScanAutomated> view = GetView();
    if (!view) return;
    view->ScanTime(reported.ScanTime);
    view->WeekDays(reported.WeekDays);
    view->MonthDays(reported.MonthDays);
}

void ScanAutomated::ChangeScanTime(const boost::posix_time::ptime& time) {
    const auto client = CorvaneCommon::ScannerSchedulerServer::Instance()->Client();
    if (!client) return;
    // A schedule without a start time never runs: it is refused and the input shows the service's time again (the
    // page's one read).
    if (time.is_special()) {
        AskMessageBox(messageBox_, application_, View::IMessageBox::ActionType::None, Translate("Warning"),
                      Translate("Choose a start time: without one the automated scan never runs."));
        settings_.Refresh();
        return;
    }
    // The scheduler takes times of the years it can count in (1970 to 2199) and refuses any other in its own
    // words: the page asks the scheduler's own rule, says so in the product's, and sends nothing.
    if (!CorvaneScannerScheduler::IsSchedulableScanTime(time)) {
        AskMessageBox(messageBox_, application_, View::IMessageBox::ActionType::None, Translate("Warning"),
                      Translate("Choose a start time from the year 1970 to the year 2199: the automated scan cannot "
                                "run at another."));
        settings_.Refresh();
        return;
    }
    std::string text;
    try {
        text = boost::posix_time::to_iso_string(time);
    } catch (const std::exception& error) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Presenter::ScanAutomated::ChangeScanTime", Logger::LevelError,
                             StringHelper::ToWide(error.what()));
    }
    client->ScanTime(text);
}

void ScanAutomated::ChangeDay(Group group, std::size_t day, bool enabled) {
    const auto client = CorvaneCommon::ScannerSchedulerServer::Instance()->Client();
    if (!client) return;
    // The group's list is read for every click, so the rule sees what the service holds now.
    std::vector<std::int32_t> days;
    if (group == Group::Week)
        client->QueryWeekDays(days);
    else
        client->QueryMonthDays(days);
    if (!enabled && std::count(days.begin(), days.end(), 1) <= 1) {
        AskMessageBox(messageBox_, application_, View::IMessageBox::ActionType::None, Translate("Warning"),
                      Translate("At least one scan day should be selected!"));
        // The click unchecks its box once its handlers ran: the group shows the schedule the service keeps after
        // that, on the loop.
        const auto callBack = CorvaneCommon::ScannerSchedulerServer::Instance()->CallBack();
        AfterQuestionCloses(callBack ? callBack->GuiLoop() : nullptr, Guard([this, group, days] {
                                if (const boost::shared_ptr<View::IScanAutomated> view = GetView())
                                    (group == Group::Week ? view->WeekDays(days) : view->MonthDays(days));
                            }));
        return;
    }
    // The box changes when the service reports the change.
    if (group == Group::Week)
        client->EnableWeekDay(day - 1, enabled);
    else
        client->EnableMonthDay(day - 1, enabled);
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
