/*
 * Shows the service's state on one page and turns that page's clicks and menu items into service
 * calls or moves to other pages. AttachEvents drops the old subscriptions, then connects the view,
 * the switches and the service's callbacks. Refresh, run when the application server reports its
 * start, fills the page part by part and ends with a judgement of the protection state. Later
 * callbacks rerun the part they concern, and most of them judge again. The last judgement stays in
 * judgement_, where Fix finds which repair to run. Other pages are held by weak links, so one that
 * is gone is skipped.
 */
#include "CorvaneDesktop/Home/HomePresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ProtectionJudgement.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Scan/ScanOutcome.h"
#include "CorvaneDesktop/Scan/ScanStart.h"
#include "CorvaneDesktop/Shell/AnnouncementOpening.h"
#include "CorvaneDesktop/Shell/ProtectionSwitch.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "StringHelper/StringHelper.h"

#include <sstream>
#include <type_traits>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

using CorvaneServiceKernel::NotificationAction;
using CorvaneServiceKernel::NotificationType;

// The comma operator runs these registrations from left to right at static initialization, and the
// closing true only gives the constant its value. Each hook pairs a view's name with the method
// that stores that view as a weak link.
const bool HomePresenterRegistered =
    (Home::Register(L"Home"), Home::RegisterHook<View::IFeatures>(L"Features", &Home::OnFeatures),
     Home::RegisterHook<View::IApplication>(L"Application", &Home::OnApplication),
     Home::RegisterHook<View::ICompatibilityIssues>(L"CompatibilityIssues", &Home::OnCompatibilityIssues),
     Home::RegisterHook<View::INotificationCenterCoordinator>(L"NotificationCenterCoordinator",
                                                              &Home::OnNotificationCenterCoordinator),
     Home::RegisterHook<View::IScanCoordinator>(L"ScanCoordinator", &Home::OnScanCoordinator),
     Home::RegisterHook<View::INotificationCenterPromo>(L"NotificationCenterPromo", &Home::OnNotificationCenterPromo),
     Home::RegisterHook<View::INotificationCenterNotice>(L"NotificationCenterNotice",
                                                         &Home::OnNotificationCenterNotice),
     true);

// A scan finished whose results the user has yet to see.
constexpr std::int32_t HomeScannerResultsPending = 3;
// The definitions updater runs nothing (its pages show it as checking).
constexpr std::int32_t UpdaterFree = 2;

// The fix button turns a protection on as the protection's own page does: a refusal or a failure is told.
template <class HomeConnection>
void HomeEnable(bool enable) {
    // The client is fetched inside the lambda, so a failure to get it is handled like a failure of
    // the change itself. Without a client the lambda does nothing.
    ContainProtectedChange("CorvaneDesktop::Presenter::Home::Enable", [enable] {
        if (const auto client = HomeConnection::Instance()->Client()) client->Enable(enable);
    });
}

// The last scan's result under the scan button, counted as the scan's own complete page counts it (each object
// once, by what became of it), so the two never disagree: its words and its kind for the page's style.
struct HomeScanResult {
    std::wstring text;
    // One of threats, partial, clean or dealt-with; empty, like the text, when there is no report.
    std::wstring state;
};

// One report gives both the time and the result: the one the scan pages show (the caller's report whose threats
// wait, else the newest scan that ran to its end). Its end time, as the service's last scan is told; empty when
// there is none.
HomeScanResult HomeLastScanResult(std::wstring& time) {
    const auto history = CorvaneCommon::ScannerHistoryServer::Instance()->Client();
    std::uint64_t id = 0;
    // Returning here leaves the caller's time untouched, and UpdateLastScan turns an empty time
    // into N/A.
    if (!history || !history->LastReportId(id)) return {};
    CorvaneServiceKernel::ScannerHistoryReport report;
    history->QueryReport(id, report);
    // Set before any result is chosen, so a scan that was cut short shows its end time as well.
    time = report.EndTime;
    const View::ScanOutcome::Counts counts = View::ScanOutcome::Count(report);
    const std::uint64_t threats = counts.Threats();
    // Deleted, quarantined and disinfected objects all count as dealt with. Take 5 threats with 2
    // deleted, 1 quarantined and 1 disinfected: the sum is 4, so a whole scan reads as 5 threats
    // found, of kind threats. With a second one disinfected the sum is 5 and the kind becomes
    // dealt-with. In a scan that was cut short, the same 4 of 5 gives threats, and 5 of 5 gives
    // partial.
    const std::uint64_t dealtWith = counts.Deleted + counts.Quarantined + counts.Disinfected;
    // A scan that did not run to its end never reads as a clean result.
    if (!counts.Whole())
        return {View::ScanOutcome::EndTitle(counts) + L": " + View::ScanOutcome::Verdict(counts),
                threats != 0 && dealtWith != threats ? L"threats" : L"partial"};
    // From here on the scan ran to its end, so the kinds below need not allow for an unfinished
    // one.
    if (threats == 0) {
        std::wstring text = View::ScanOutcome::Verdict(counts);
        // Files the engine could not judge, and archives it did not open, are not known to be clean: the result says
        // so beside its words.
        if (counts.NotJudged != 0)
            text += L"; " + TranslatePlural("{1} file not judged", "{1} files not judged", counts.NotJudged);
        // Both additions can follow the verdict: 1 file not judged and 2 archives not opened give
        // the verdict, then "; 1 file not judged", then "; 2 archives not opened".
        if (counts.ArchivesNotOpened != 0)
            text +=
                L"; " + TranslatePlural("{1} archive not opened", "{1} archives not opened", counts.ArchivesNotOpened);
        return {text, counts.ArchivesNotOpened != 0 ? L"partial" : L"clean"};
    }
    if (dealtWith == threats)
        return {TranslatePlural("{1} threat found and dealt with", "{1} threats found and dealt with", threats),
                L"dealt-with"};
    return {TranslatePlural("{1} threat found", "{1} threats found", threats), L"threats"};
}

}  // namespace

// Guard is the outer layer, so whether the presenter still lives is settled before the handler
// touches it. The name is captured as a bare pointer, so it has to outlive the slot; string
// literals do.
std::function<void()> Home::Contained(const char* function, std::function<void()> handler) {
    return Guard([function, handler] { ContainRemoteFailure(function, handler); });
}

// Meant for clicks and menu items, where a user waits for an outcome. Callbacks from the service
// go through Contained or a plain Guard instead.
std::function<void()> Home::Told(const char* function, std::function<void()> handler) {
    return Guard([function, handler] { ContainUserAction(function, handler); });
}

void Home::AttachEvents(const boost::shared_ptr<View::IHome>& view) {
    // The connections are scoped, so clearing the list disconnects them. Without this a second
    // attach would leave the earlier handlers connected and run them beside the new ones.
    subscriptions_.clear();
    if (const auto promo = CorvaneCommon::PromoServer::Instance()->CallBack())
        Keep(promo->ConnectPromoAvailable(Guard([this](const CorvaneServiceKernel::Promo& current) {
            // The view is fetched at each call and not captured: a shared pointer inside a stored
            // slot would keep the page alive for as long as the subscription.
            if (const boost::shared_ptr<View::IHome> live = GetView()) live->SetPromoDescription(current.Short);
        })));
    if (const auto notice = CorvaneCommon::NoticeServer::Instance()->CallBack())
        Keep(notice->ConnectNoticeAvailable(Guard([this](const CorvaneServiceKernel::Notice& current) {
            if (const boost::shared_ptr<View::IHome> live = GetView()) live->SetNoticeDescription(current.Short);
        })));
    AttachViewEvents(*view);
    // AttachEvents does not fill the page itself. Refresh hangs on the server's start, so a
    // service that starts again fills the page again.
    Keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(Guard([this] { Refresh(); })));
    // Has to come before AttachFeatureEvents: ungrouped slots of one signal run in the order they
    // were connected, so a switch takes an Enabled report before the judgement is made from it.
    AttachSwitches(view);
    AttachFeatureEvents();
}

void Home::AttachSwitches(const boost::shared_ptr<View::IHome>& view) {
    // Each switch reads its module again on its report (it may have stopped meanwhile), as the protections' pages do.
    const auto attach = [&](auto& binding, const char* prefix) {
        using Binding = std::remove_reference_t<decltype(binding)>;
        // The lambda serves four bindings of different types. Its parameter is a reference, so the
        // reference has to be removed before the nested Page and Stub types can be named.
        typename Binding::Page page;
        page.installed = [](typename Binding::Stub& client) { return client.Installed(); };
        page.started = [](typename Binding::Stub& client) { return client.Initialized(); };
        page.readOnCallback = true;
        page.prefix = prefix;
        binding.Attach(view, subscriptions_, {}, std::move(page));
        // The prefix brings its own dot: "WebProtection." and "Enabled" make the setting
        // "WebProtection.Enabled".
        view->ShowSetting(std::string(prefix) + "Enabled", View::ISettingControls::NotStarted);
    };
    attach(realTime_, "RealTimeProtection.");
    attach(web_, "WebProtection.");
    attach(email_, "EmailProtection.");
    attach(network_, "NetworkProtection.");
}

void Home::AttachViewEvents(View::IHome& view) {
    typedef View::IHome V;
    // The helpers capture by reference because they are used only while this method runs. What
    // goes into the subscriptions outlives it, so the inner handlers capture by value.
    const auto click = [&](V::Click event, const char* function, std::function<void()> handler) {
        Keep(view.ConnectClick(event, Told(function, std::move(handler))));
    };
    const auto menu = [&](V::Menu event, NotificationType::Enum type, NotificationAction::Enum action) {
        Keep(view.ConnectMenu(event, Told("CorvaneDesktop::Presenter::Home::ApplyNotificationAction",
                                          [this, type, action] { ApplyNotificationAction(type, action); })));
    };
    const auto open = [&](V::Click event) {
        // The notification center's own page of each kind is still to come: its list stands for it.
        Keep(view.ConnectClick(
            event,
            Guard([this] { OpenNotificationCenter(&View::INotificationCenterCoordinator::ShowNotificationCenter); })));
    };
    const char* const updateDefinitions = "CorvaneDesktop::Presenter::Home::UpdateDefinitions";
    const char* const openPromo = "CorvaneDesktop::Presenter::Home::OpenPromo";
    const char* const openNotice = "CorvaneDesktop::Presenter::Home::OpenNotice";
    const char* const installFeature = "CorvaneDesktop::Presenter::Home::InstallFeature";

    click(V::ManualDefinitionsUpdateClicked, updateDefinitions, [this] { UpdateDefinitions(); });
    for (V::Click event :
         {V::ViewAllClicked, V::DefinitionsOutOfDateViewClicked, V::AutomaticDefinitionsUpdateDisabledViewClicked,
          V::RealTimeProtectionDisabledViewClicked, V::EmailProtectionDisabledViewClicked, V::SystemScanOldViewClicked})
        open(event);
    for (V::Click event : {V::PromoDescriptionClicked, V::PromoViewClicked})
        click(event, openPromo, [this] { OpenPromo(); });
    for (V::Click event : {V::NoticeDescriptionClicked, V::NoticeViewClicked})
        click(event, openNotice, [this] { OpenNotice(); });
    click(V::ScanNowClicked, "CorvaneDesktop::Presenter::Home::ScanNow", [this] { ScanNow(); });
    // The four links share one handler that takes no argument, so InstallFeature does not learn
    // which protection was clicked.
    for (V::Click event : {V::RealTimeProtectionNotInstalledClicked, V::WebProtectionNotInstalledClicked,
                           V::EmailProtectionNotInstalledClicked, V::NetworkProtectionNotInstalledClicked})
        click(event, installFeature, [this] { InstallFeature(); });
    click(V::ProtectionFixClicked, "CorvaneDesktop::Presenter::Home::Fix", [this] { Fix(); });

    Keep(view.ConnectMenu(
        V::DefinitionsOutOfDateFixClicked, Told("CorvaneDesktop::Presenter::Home::ApplyNotificationAction", [this] {
            // This fix has its own handler because it takes a second step: after the Resolved
            // action the main window, if it is still there, is asked to show its no-definitions
            // page.
            ApplyNotificationAction(NotificationType::DefinitionsOutOfDate, NotificationAction::Resolved);
            if (const boost::shared_ptr<View::IApplication> application = application_.lock())
                application->ShowNoDefinitions();
        })));
    menu(V::DefinitionsOutOfDateRemindLaterClicked, NotificationType::DefinitionsOutOfDate,
         NotificationAction::Postponed);
    menu(V::DefinitionsOutOfDateIgnoreClicked, NotificationType::DefinitionsOutOfDate, NotificationAction::Ignored);
    // Only notifications whose fix item does nothing beyond sending Resolved belong in this table;
    // the definitions and old-scan fixes do more and are connected on their own.
    const struct {
        V::Menu fix;
        NotificationType::Enum type;
    } fixable[] = {
        {V::AutomaticDefinitionsUpdateDisabledFixClicked, NotificationType::AutomaticDefinitionsUpdateDisabled},
        {V::RealTimeProtectionDisabledFixClicked, NotificationType::RealTimeProtectionDisabled},
        {V::EmailProtectionDisabledFixClicked, NotificationType::EmailProtectionDisabled}};
    for (const auto& item : fixable) {
        // The fix, remind-later and ignore items of one notification follow each other.
        menu(item.fix, item.type, NotificationAction::Resolved);
        // The offsets rest on the order of V::Menu. An item inserted between a fix and its two
        // followers would tie remind-later or ignore to the wrong entry, and the cast would hide
        // it from the compiler.
        menu(static_cast<V::Menu>(item.fix + 1), item.type, NotificationAction::Postponed);
        menu(static_cast<V::Menu>(item.fix + 2), item.type, NotificationAction::Ignored);
    }
    // Goes through FixSystemScanOld and not the plain menu helper, because Resolved must not be
    // sent while the last scan's results still wait.
    Keep(view.ConnectMenu(V::SystemScanOldFixClicked,
                          Told("CorvaneDesktop::Presenter::Home::FixSystemScanOld", [this] { FixSystemScanOld(); })));
    menu(V::SystemScanOldRemindLaterClicked, NotificationType::SystemScanOld, NotificationAction::Postponed);
    menu(V::SystemScanOldIgnoreClicked, NotificationType::SystemScanOld, NotificationAction::Ignored);
    Keep(view.ConnectMenu(V::PromoMenuViewClicked, Told(openPromo, [this] { OpenPromo(); })));
    menu(V::PromoDismissClicked, NotificationType::Promo, NotificationAction::Dismissed);
    Keep(view.ConnectMenu(V::NoticeMenuViewClicked, Told(openNotice, [this] { OpenNotice(); })));
    menu(V::NoticeDismissClicked, NotificationType::Notice, NotificationAction::Dismissed);
}

void Home::AttachFeatureEvents() {
    // Every event that changes one of the judgement's facts judges again, after the part it changed.
    const auto judge = Guard([this] { UpdateJudgement(); });
    // The switches read their Enabled reports themselves (AttachSwitches), before this; a module that started or
    // stopped is read here.
    const auto realTime = Contained("CorvaneDesktop::Presenter::Home::UpdateRealTimeProtectionState", [this] {
        UpdateRealTimeProtectionState();
        // The switch's read keeps its own failure, so the judgement is still made when the module
        // could not be read.
        UpdateJudgement();
    });
    if (const auto callBack = CorvaneCommon::RealTimeProtectionServer::Instance()->CallBack()) {
        // The reported flag is dropped here and in the similar callbacks below: the handlers ask
        // the service for the present state, so a late report cannot put an old value on the page.
        Keep(callBack->ConnectInitialized([realTime](bool) { realTime(); }));
        Keep(callBack->ConnectEnabled([judge](bool) { judge(); }));
    }
    const auto web = Contained("CorvaneDesktop::Presenter::Home::UpdateWebProtectionState", [this] {
        UpdateWebProtectionState();
        UpdateJudgement();
    });
    if (const auto callBack = CorvaneCommon::WebProtectionServer::Instance()->CallBack()) {
        Keep(callBack->ConnectInitialized([web](bool) { web(); }));
        Keep(callBack->ConnectEnabled([judge](bool) { judge(); }));
    }
    const auto email = Contained("CorvaneDesktop::Presenter::Home::UpdateEmailProtectionState", [this] {
        UpdateEmailProtectionState();
        UpdateJudgement();
    });
    if (const auto callBack = CorvaneCommon::EmailProtectionServer::Instance()->CallBack()) {
        Keep(callBack->ConnectInitialized([email](bool) { email(); }));
        Keep(callBack->ConnectEnabled([judge](bool) { judge(); }));
    }
    if (const auto callBack = CorvaneCommon::NetworkProtectionServer::Instance()->CallBack())
        Keep(callBack->ConnectEnabled([judge](bool) { judge(); }));
    // Each of these is contained separately, so a remote failure in one does not end the callback
    // that runs several: when the last scan cannot be read, the definitions, the scan button and
    // the judgement still follow.
    const auto lastScan = Contained("CorvaneDesktop::Presenter::Home::UpdateLastScan", [this] { UpdateLastScan(); });
    const auto definitions =
        Contained("CorvaneDesktop::Presenter::Home::UpdateDefinitionsInfo", [this] { UpdateDefinitionsInfo(); });
    const auto scanNow = Contained("CorvaneDesktop::Presenter::Home::UpdateScanNow", [this] { UpdateScanNow(); });
    if (const auto callBack = CorvaneCommon::ScannerServer::Instance()->CallBack()) {
        // Runs for a scanner that went down as well as for one that came up, since the scan button
        // has to be disabled in the first case and enabled in the second.
        Keep(callBack->ConnectInitialized([lastScan, definitions, scanNow, judge](bool) {
            lastScan();
            definitions();
            scanNow();
            judge();
        }));
        // A stopped scan is handled like a finished one: either may leave a newer report, and
        // HomeLastScanResult words the unfinished one differently.
        Keep(callBack->ConnectScanStopped([lastScan, judge](std::uint64_t) {
            lastScan();
            judge();
        }));
        Keep(callBack->ConnectScanDone([lastScan, judge](std::uint64_t) {
            lastScan();
            judge();
        }));
        // A scan that has just started has no result to show yet, so only the judgement is made
        // again.
        Keep(callBack->ConnectScanStarted(
            [judge](CorvaneCommon::ScanMode::Enum, CorvaneCommon::ScanType::Enum) { judge(); }));
        // A clean changes what became of the last scan's threats, and with it the result under the scan button.
        Keep(callBack->ConnectCleanDone([lastScan, judge](std::uint64_t) {
            lastScan();
            judge();
        }));
        Keep(callBack->ConnectCleanStopped([lastScan, judge](std::uint64_t) {
            lastScan();
            judge();
        }));
    }
    // The last scan under the scan button is a report: once it is deleted it is no last scan any more.
    if (const auto callBack = CorvaneCommon::ScannerHistoryServer::Instance()->CallBack()) {
        Keep(callBack->ConnectAllReportsDeleted([lastScan, judge] {
            lastScan();
            judge();
        }));
        // The deleted ids are not compared with the report on the page. UpdateLastScan asks for
        // the last report again, which is right whether or not the shown one was among them.
        Keep(callBack->ConnectReportsDeleted([lastScan, judge](const std::vector<std::uint64_t>&) {
            lastScan();
            judge();
        }));
    }
    if (const auto callBack = CorvaneCommon::DefinitionsUpdaterServer::Instance()->CallBack())
        Keep(callBack->ConnectDone([definitions, judge] {
            definitions();
            judge();
        }));
    // The judgement follows even when the notifications cannot be read: it then says what it could not read.
    const auto notifications = Guard([this] {
        ContainRemoteFailure("CorvaneDesktop::Presenter::Home::UpdateNotifications", [this] { UpdateNotifications(); });
        UpdateJudgement();
    });
    if (const auto callBack = CorvaneCommon::NotificationCenterServer::Instance()->CallBack())
        Keep(callBack->ConnectChanged(notifications));
    if (const boost::intrusive_ptr<Localization::IDirector> director = Main::Instance()->LocalizationDirector())
        Keep(director->Signals()->ConnectLocaleChanged(
            [lastScan, definitions, notifications](const boost::intrusive_ptr<Localization::ILocale>&) {
                // These parts put translated words on the page, so they are written again in the
                // new language. The last of them ends with a judgement, which sets the headline
                // and the fix button's text again too.
                lastScan();
                definitions();
                notifications();
            }));
}

void Home::Refresh() {
    // Each part on its own: a module the service lacks keeps only its own block from being filled.
    const struct {
        const char* function;
        // The name and the method in a row belong together: a failure of the step is reported
        // under the name beside it, so a wrong pairing would point to the wrong part.
        void (Home::*update)();
    } steps[] = {
        {"CorvaneDesktop::Presenter::Home::UpdateLastScan", &Home::UpdateLastScan},
        {"CorvaneDesktop::Presenter::Home::UpdateDefinitionsInfo", &Home::UpdateDefinitionsInfo},
        {"CorvaneDesktop::Presenter::Home::UpdateNotifications", &Home::UpdateNotifications},
        {"CorvaneDesktop::Presenter::Home::UpdateScanNow", &Home::UpdateScanNow},
        {"CorvaneDesktop::Presenter::Home::UpdateRealTimeProtectionState", &Home::UpdateRealTimeProtectionState},
        {"CorvaneDesktop::Presenter::Home::UpdateWebProtectionState", &Home::UpdateWebProtectionState},
        {"CorvaneDesktop::Presenter::Home::UpdateEmailProtectionState", &Home::UpdateEmailProtectionState},
        {"CorvaneDesktop::Presenter::Home::UpdateNetworkProtectionState", &Home::UpdateNetworkProtectionState},
        {"CorvaneDesktop::Presenter::Home::UpdatePromo", &Home::UpdatePromo},
        {"CorvaneDesktop::Presenter::Home::UpdateNotice", &Home::UpdateNotice},
    };
    for (const auto& step : steps) ContainRemoteFailure(step.function, [this, &step] { (this->*step.update)(); });
    // Judged once after all the parts and not after each. It does not depend on what the steps
    // read, so a failed step does not hold it back.
    UpdateJudgement();
}

// Gathers its facts anew at every call, so any event may trigger it without saying what changed.
// Without a view it returns early and judgement_ keeps its former value.
void Home::UpdateJudgement() {
    const boost::shared_ptr<View::IHome> view = GetView();
    if (!view) return;
    const CorvaneCommon::ProtectionFacts facts = CorvaneCommon::GatherProtectionFacts();
    judgement_ = CorvaneCommon::JudgeProtection(facts);
    view->SetProtectionHeadline(judgement_.Headline());
    // The notice of an old scan is the service's, kept when nothing was ever scanned: its words follow the facts.
    view->SetSystemScanOldText(CorvaneCommon::ScanOldNoticeText(facts));
    view->SetProtectionFix(judgement_.FixText());
    view->SetProtectionState(judgement_.Protected() ? L"protected" : L"attention");
    // The header says what the headline says.
    if (const boost::shared_ptr<View::IApplication> application = application_.lock())
        application->SetProtectionJudgement(judgement_.Protected() ? L"protected" : L"attention");
}

// Acts on the judgement stored by the last UpdateJudgement and gathers no new facts, so the button
// does what its text announced even if the state has changed since. The switch has no default: a
// fix without a case here would do nothing.
void Home::Fix() {
    using CorvaneCommon::ProtectionFix;
    const boost::shared_ptr<View::IFeatures> features = features_.lock();
    switch (judgement_.fix) {
        case ProtectionFix::None:
            return;
        case ProtectionFix::ReviewThreats:
            // Takes the weak link itself, so it is called without locking the scan pages here.
            ShowWaitingThreats(scan_);
            if (features) features->ShowScan();
            return;
        case ProtectionFix::OpenReports:
            // The list is chosen within the scan pages first, then the feature that holds them is
            // brought up. Either step is still taken when the other's page is gone.
            if (const boost::shared_ptr<View::IScanCoordinator> scan = scan_.lock()) scan->ShowScanReportList();
            if (features) features->ShowScan();
            return;
        case ProtectionFix::UpdateDefinitions:
            return UpdateDefinitions();
        // The TurnOn cases change the module at once, through the same helper for each protection.
        case ProtectionFix::TurnOnRealTime:
            return HomeEnable<CorvaneCommon::RealTimeProtectionServer>(true);
        case ProtectionFix::TurnOnWeb:
            return HomeEnable<CorvaneCommon::WebProtectionServer>(true);
        case ProtectionFix::TurnOnEmail:
            return HomeEnable<CorvaneCommon::EmailProtectionServer>(true);
        case ProtectionFix::TurnOnNetwork:
            return HomeEnable<CorvaneCommon::NetworkProtectionServer>(true);
        // The Open cases change nothing in the service: they lead to the protection's own page and
        // leave the next step to the user.
        case ProtectionFix::OpenRealTime:
            if (features) features->ShowRealTimeProtection();
            return;
        case ProtectionFix::OpenWeb:
            if (features) features->ShowWebProtection();
            return;
        case ProtectionFix::OpenEmail:
            if (features) features->ShowEmailProtection();
            return;
        case ProtectionFix::OpenNetwork:
            if (features) features->ShowNetworkProtection();
            return;
        case ProtectionFix::ScanNow:
            return ScanNow();
        case ProtectionFix::OpenNotifications:
            return OpenNotificationCenter(&View::INotificationCenterCoordinator::ShowNotificationCenter);
    }
}

void Home::UpdateLastScan() {
    const boost::shared_ptr<View::IHome> view = GetView();
    if (!view) return;
    std::wstring time;
    const HomeScanResult result = HomeLastScanResult(time);
    // Emptiness is tested twice: a missing report skips the conversion, and a time that converts
    // to nothing also ends as N/A on the next line.
    const std::wstring text = time.empty() ? std::wstring() : StringHelper::TimeTextToUnixSeconds(time);
    view->SetLastScan(text.empty() ? Translate("N/A") : text);
    // Without a report both strings are empty, which clears the result of an earlier scan, as is
    // needed once its report has been deleted.
    view->SetLastScanResult(result.text, result.state);
}

void Home::UpdateDefinitionsInfo() {
    const boost::shared_ptr<View::IHome> view = GetView();
    if (!view) return;
    // These starting values stand when there is no scanner client, and a count of 0 is shown as
    // N/A. With a client, a count of 120 is shown as 120.
    std::uint32_t signatures = 0;
    std::wstring date;
    // The figures come from the scanner and its loaded database, not from the updater, which only
    // signals when to read them again.
    if (const auto client = CorvaneCommon::ScannerServer::Instance()->Client()) client->DatabaseInfo(signatures, date);
    view->SetNumberOfSignatures(signatures == 0 ? Translate("N/A") : std::to_wstring(signatures));
    view->SetDefinitionsReleaseDate(StringHelper::TimeTextToUnixSeconds(date));
}

void Home::UpdateNotifications() {
    const boost::shared_ptr<View::IHome> view = GetView();
    const auto client = CorvaneCommon::NotificationCenterServer::Instance()->Client();
    // Without a client this part of the page stays as it was and is not emptied.
    if (!view || !client) return;
    const std::uint64_t count = client->ActualNotificationsCount();
    view->RefuseHidingWarnings(WarningHidingRefusal());
    // The headline is the judgement, shown with or without notifications.
    view->ShowProtectionSummary(true);
    // A count of 0 hides the notifications, 1 shows them without the view-all link, and 2 or more
    // show both.
    view->ShowNotifications(count != 0);
    view->ShowViewAll(count > 1);
    view->SetPendingNotificationsCount(
        TranslatePlural("You have {1} pending notification", "You have {1} pending notifications", count));
    // Each warning is decided by its own state and not by the count, so a notification that was
    // put off disappears without affecting the others.
    view->ShowDefinitionsOutOfDate(IsNotificationShown(NotificationType::DefinitionsOutOfDate));
    view->ShowAutomaticDefinitionsUpdateDisabled(
        IsNotificationShown(NotificationType::AutomaticDefinitionsUpdateDisabled));
    view->ShowRealTimeProtectionDisabled(IsNotificationShown(NotificationType::RealTimeProtectionDisabled));
    view->ShowEmailProtectionDisabled(IsNotificationShown(NotificationType::EmailProtectionDisabled));
    view->ShowSystemScanOld(IsNotificationShown(NotificationType::SystemScanOld));
    view->ShowPromo(IsNotificationShown(NotificationType::Promo));
    view->ShowNotice(IsNotificationShown(NotificationType::Notice));
    // The main window receives two separate values: this status as the notification center gives
    // it, and the word UpdateJudgement passes to SetProtectionJudgement.
    const CorvaneServiceKernel::ProtectionStatus::Enum status = client->ProtectionStatus();
    if (const boost::shared_ptr<View::IApplication> application = application_.lock())
        application->SetProtectionStatus(CorvaneServiceKernel::ProtectionStatus::ToString(status));
}

bool Home::IsNotificationShown(NotificationType::Enum type) {
    const auto client = CorvaneCommon::NotificationCenterServer::Instance()->Client();
    if (!client) return false;
    // The tests stop at the first that fails, so a call costs at most four requests to the
    // service. An actual notification that was postponed is turned down at the second test, and
    // the last two are not asked.
    return client->Actual(type) && !client->Postponed(type) && !client->Ignored(type) && !client->Dismissed(type);
}

// Only sends the action and leaves the page alone. The page follows when the notification center
// reports a change and UpdateNotifications reads the states again.
void Home::ApplyNotificationAction(NotificationType::Enum type, NotificationAction::Enum action) {
    // Putting off or ignoring a warning that protection is down is an administrator's: a refusal is told.
    ContainProtectedChange("CorvaneDesktop::Presenter::Home::ApplyNotificationAction", [type, action] {
        if (const auto client = CorvaneCommon::NotificationCenterServer::Instance()->Client())
            client->Action(type, action);
    });
}

void Home::UpdateScanNow() {
    const boost::shared_ptr<View::IHome> view = GetView();
    if (!view) return;
    const auto client = CorvaneCommon::ScannerServer::Instance()->Client();
    // Having a client is not enough: the button stays disabled until the scanner is also
    // initialized.
    view->EnableScanNow(client && client->Initialized());
}

// Each switch's read keeps its own failure (the binding's, under its read function's name).
void Home::UpdateRealTimeProtectionState() { realTime_.Refresh(); }
void Home::UpdateWebProtectionState() { web_.Refresh(); }
void Home::UpdateEmailProtectionState() { email_.Refresh(); }
void Home::UpdateNetworkProtectionState() { network_.Refresh(); }

void Home::UpdatePromo() {
    const auto client = CorvaneCommon::PromoServer::Instance()->Client();
    if (!client) return;
    CorvaneServiceKernel::Promo promo;
    // When nothing is returned the old description stays in place; whether the promo is visible at
    // all is decided in UpdateNotifications.
    if (!client->CurrentPromo(promo)) return;
    if (const boost::shared_ptr<View::IHome> view = GetView()) view->SetPromoDescription(promo.Short);
}

void Home::UpdateNotice() {
    const auto client = CorvaneCommon::NoticeServer::Instance()->Client();
    if (!client) return;
    CorvaneServiceKernel::Notice notice;
    if (!client->CurrentNotice(notice)) return;
    if (const boost::shared_ptr<View::IHome> view = GetView()) view->SetNoticeDescription(notice.Short);
}

// The pointer to member lets the caller choose the page within the notification center. The
// feature is brought up before that page is chosen, and either step is taken alone when the
// other's link is gone.
void Home::OpenNotificationCenter(void (View::INotificationCenterCoordinator::*show)()) {
    if (const boost::shared_ptr<View::IFeatures> features = features_.lock()) features->ShowNotificationCenter();
    if (const boost::shared_ptr<View::INotificationCenterCoordinator> coordinator = notificationCenter_.lock())
        ((*coordinator).*show)();
}

// Page is deduced from the weak link passed in, so the promo and the notice share this code. The
// template can be defined here because both of its callers are in this file.
template <class Page>
void Home::OpenAddress(const std::wstring& address, const boost::weak_ptr<Page>& page,
                       void (View::INotificationCenterCoordinator::*show)()) {
    const boost::shared_ptr<View::IFeatures> features = features_.lock();
    const boost::shared_ptr<View::INotificationCenterCoordinator> coordinator = notificationCenter_.lock();
    const boost::shared_ptr<Page> content = page.lock();
    // All three pages are needed, since the content and the coordinator are handed on as objects.
    // Unlike OpenNotificationCenter, this does nothing at all when one of them is gone.
    if (!features || !coordinator || !content) return;
    // The notification center is brought to the front only if OpenAnnouncement returns true.
    if (OpenAnnouncement(address, *content, *coordinator, show, application_)) features->ShowNotificationCenter();
}

// Asks for the promo again at the click, so the address belongs to the promo current at that
// moment, even if the page still shows an older description.
void Home::OpenPromo() {
    const auto client = CorvaneCommon::PromoServer::Instance()->Client();
    if (!client) return;
    CorvaneServiceKernel::Promo promo;
    if (!client->CurrentPromo(promo)) return;
    OpenAddress(promo.DetailUrl, promo_, &View::INotificationCenterCoordinator::ShowPromo);
}

void Home::OpenNotice() {
    const auto client = CorvaneCommon::NoticeServer::Instance()->Client();
    if (!client) return;
    CorvaneServiceKernel::Notice notice;
    if (!client->CurrentNotice(notice)) return;
    OpenAddress(notice.DetailUrl, notice_, &View::INotificationCenterCoordinator::ShowNotice);
}

void Home::OnScanner(const std::function<void()>& action) {
    const boost::shared_ptr<View::IScanCoordinator> scan = scan_.lock();
    const auto client = CorvaneCommon::ScannerServer::Instance()->Client();
    // Without the scan pages or a client the action is dropped and only the scan feature is shown.
    if (scan && client) {
        // Waiting results come before the action: in state 3 the threats are shown and the action
        // does not run, so FixSystemScanOld sends no Resolved then.
        if (static_cast<std::int32_t>(client->CurrentState()) == HomeScannerResultsPending)
            ShowWaitingThreats(scan);
        else
            action();
    }
    if (const boost::shared_ptr<View::IFeatures> features = features_.lock()) features->ShowScan();
}

// A scan turned down (the last scan's threats waiting, among others) is told, with the way to the threats.
void Home::ScanNow() {
    // The locked pointer serves only as a test that the scan pages exist; StartScanOrTell takes
    // the weak link itself. The scan feature is shown below whether or not a scan started.
    if (scan_.lock())
        StartScanOrTell("CorvaneDesktop::Presenter::Home::ScanNow", CorvaneCommon::ScanType::Quick, scan_);
    if (const boost::shared_ptr<View::IFeatures> features = features_.lock()) features->ShowScan();
}

void Home::FixSystemScanOld() {
    OnScanner([this] { ApplyNotificationAction(NotificationType::SystemScanOld, NotificationAction::Resolved); });
}

void Home::UpdateDefinitions() {
    const boost::shared_ptr<View::IScanCoordinator> scan = scan_.lock();
    const auto client = CorvaneCommon::DefinitionsUpdaterServer::Instance()->Client();
    if (scan && client) {
        // Shown whatever the updater is doing. In state 2 an update is then started; in any other
        // state the click only leads to the page, so a running update is not started a second
        // time.
        scan->ShowScanComputerDefinitions();
        // The definitions page follows the update from here; a start that fails is told where the user asked.
        if (static_cast<std::int32_t>(client->State()) == UpdaterFree)
            ContainProtectedChange("CorvaneDesktop::Presenter::Home::UpdateDefinitions",
                                   [&client] { client->Start(); });
    }
    if (const boost::shared_ptr<View::IFeatures> features = features_.lock()) features->ShowScan();
}

void Home::InstallFeature() {
    const boost::shared_ptr<View::IApplication> application = application_.lock();
    const auto client = CorvaneCommon::IncompatiblesServer::Instance()->Client();
    // Without the main window neither outcome can be shown, and without a client the incompatible
    // programs are unknown, so the click does nothing.
    if (!application || !client) return;
    std::vector<CorvaneServiceKernel::Incompatible> incompatibles;
    client->GetIncompatibles(incompatibles);
    // An empty list goes straight to the confirmation; a single entry is enough to lead to the
    // compatibility page instead.
    if (incompatibles.empty()) {
        application->ShowFeatureInstallConfirmation();
        return;
    }
    // The list is filled before its page is shown, so the page does not open with the entries of
    // an earlier click.
    if (const boost::shared_ptr<View::ICompatibilityIssues> list = compatibility_.lock())
        list->SetIncompatibles(incompatibles);
    application->ShowCompatibilityIssues();
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
