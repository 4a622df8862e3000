/*
 * Keeps the notification center's list in step with the service and carries out what the user
 * chooses in it. Change events, the application server's start and a locale change lead to Update,
 * which reads the state of the rows and then redraws them; the promotion and notice titles take a
 * path of their own. Links open pages through the coordinator, while drop-down choices go to
 * ApplyAction, directly or by way of a Select method that adds navigation. The Rows table ties
 * kinds, view operations and row numbers together. Other pages are held through members that are
 * locked at the moment of use.
 */
#include "CorvaneDesktop/Notifications/NotificationCenterPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ProtectionJudgement.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/AnnouncementOpening.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"

#include <array>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

using CorvaneServiceKernel::NotificationType;

const bool NotificationCenterPresenterRegistered = (NotificationCenter::Register(), true);

// A finished scan whose results wait for the user.
constexpr std::int32_t NotificationCenterScannerResultsPending = 3;
// The entry that the Select methods treat apart: it leads on to a page, after its action is sent
// or in place of sending it.
constexpr std::uint64_t NotificationCenterFix = 1;

// The rows in their order, with the view's operation that shows or hides each.
const struct NotificationCenterRow {
    // The kind the service is asked about. Its position in the table is also the row number passed
    // to MarkRowPostponed (SystemScanOld is 6), so the table must keep the view's order or the
    // wrong row is marked.
    NotificationType::Enum type;
    // A pointer to the view's operation, which lets Update treat the rows in one loop.
    void (View::INotificationCenter::*show)(bool);
} Rows[] = {
    {NotificationType::SoftwareUpdateAvailable, &View::INotificationCenter::ShowSoftwareUpdateAvailableRow},
    {NotificationType::NoDefinitions, &View::INotificationCenter::ShowNoDefinitionsRow},
    {NotificationType::DefinitionsOutOfDate, &View::INotificationCenter::ShowDefinitionsOutOfDateRow},
    {NotificationType::AutomaticDefinitionsUpdateDisabled,
     &View::INotificationCenter::ShowAutomaticDefinitionsUpdateDisabledRow},
    {NotificationType::RealTimeProtectionDisabled, &View::INotificationCenter::ShowRealTimeProtectionDisabledRow},
    {NotificationType::EmailProtectionDisabled, &View::INotificationCenter::ShowEmailProtectionDisabledRow},
    {NotificationType::SystemScanOld, &View::INotificationCenter::ShowSystemScanOldRow},
    {NotificationType::Promo, &View::INotificationCenter::ShowPromoRow},
    {NotificationType::Notice, &View::INotificationCenter::ShowNoticeRow},
    {NotificationType::ScanEngineFailed, &View::INotificationCenter::ShowScanEngineFailedRow},
};
// Derived from the table (10 with the rows above), so an added row enlarges the arrays and loops
// in Update by itself.
constexpr std::size_t RowCount = sizeof Rows / sizeof Rows[0];

const char* const UpdateFunction = "CorvaneDesktop::Presenter::NotificationCenter::Update";
const char* const ApplyActionFunction = "CorvaneDesktop::Presenter::NotificationCenter::ApplyAction";

}  // namespace

// Registers the creator for the list's own page, then one hook for each page this class works
// with. The strings are page names and must equal those the pages are registered under, as
// "NotificationCenterCoordinator" is in the container's view.
void NotificationCenter::Register() {
    Presenter::Register(L"NotificationCenter");
    RegisterHook<View::INotificationCenterCoordinator>(L"NotificationCenterCoordinator",
                                                       &NotificationCenter::OnCoordinator);
    RegisterHook<View::IFeatures>(L"Features", &NotificationCenter::OnFeatures);
    RegisterHook<View::IApplication>(L"Application", &NotificationCenter::OnApplication);
    RegisterHook<View::INotificationCenterPromo>(L"NotificationCenterPromo", &NotificationCenter::OnPromo);
    RegisterHook<View::INotificationCenterNotice>(L"NotificationCenterNotice", &NotificationCenter::OnNotice);
    RegisterHook<View::IScanCoordinator>(L"ScanCoordinator", &NotificationCenter::OnScanCoordinator);
}

// Connects the server callbacks, the view and the locale signal to this presenter. A server whose
// callback object is null is passed over, and the remaining subscriptions are still made.
void NotificationCenter::AttachEvents(const boost::shared_ptr<View::INotificationCenter>& view) {
    // Begins with an empty set, so that attaching again does not add to the subscriptions of an
    // earlier view.
    subscriptions_.clear();
    if (const auto promo = CorvaneCommon::PromoServer::Instance()->CallBack())
        Keep(promo->ConnectPromoAvailable(
            Guard([this](const CorvaneServiceKernel::Promo& current) { ShowPromoTitle(current); })));
    if (const auto notice = CorvaneCommon::NoticeServer::Instance()->CallBack())
        Keep(notice->ConnectNoticeAvailable(
            Guard([this](const CorvaneServiceKernel::Notice& current) { ShowNoticeTitle(current); })));
    if (const auto center = CorvaneCommon::NotificationCenterServer::Instance()->CallBack())
        Keep(center->ConnectChanged(Guard([this] { Update(); })));
    // The promotion and notice events bring their item with them, but a start brings none, so this
    // handler also fetches the current ones.
    Keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(Guard([this] {
        Update();
        UpdatePromo();
        UpdateNotice();
    })));
    AttachViewEvents(*view);
    // The old-scan row's words are set from this class, so after a change of locale Update has to
    // set them again.
    if (const boost::intrusive_ptr<Localization::IDirector> director = Main::Instance()->LocalizationDirector())
        Keep(director->Signals()->ConnectLocaleChanged(
            Guard([this](const boost::intrusive_ptr<Localization::ILocale>&) { Update(); })));
    // A finished reset also takes back the user's ignoring and postponing of notifications.
    if (const auto reset = CorvaneCommon::ResetServer::Instance()->CallBack())
        Keep(reset->ConnectResetFinished(Guard([this] { ClearUserActions(); })));
}

void NotificationCenter::AttachViewEvents(View::INotificationCenter& view) {
    // Builds a click handler that stores which operation to call, not the coordinator itself. Show
    // looks the coordinator up at click time, so the links can be connected before the container
    // exists.
    const auto show = [this](void (View::INotificationCenterCoordinator::*operation)()) {
        return Guard([this, operation] { Show(operation); });
    };
    // Builds a handler for the rows whose choice needs no navigation: the entry's index becomes
    // the action number, so entry 2 sends action 2 for the captured kind.
    const auto apply = [this](NotificationType::Enum type) {
        return Guard([this, type](std::uint64_t index) { ApplyAction(type, static_cast<std::int32_t>(index)); });
    };
    typedef View::INotificationCenterCoordinator C;
    Keep(view.ConnectSoftwareUpdateAvailableLearnMoreClicked(show(&C::ShowSoftwareUpdateAvailable)));
    Keep(view.ConnectNoDefinitionsLearnMoreClicked(show(&C::ShowNoDefinitions)));
    Keep(view.ConnectDefinitionsOutOfDateLearnMoreClicked(show(&C::ShowDefinitionsOutOfDate)));
    Keep(view.ConnectAutomaticDefinitionsUpdateDisabledLearnMoreClicked(
        show(&C::ShowAutomaticDefinitionsUpdateDisabled)));
    Keep(view.ConnectRealTimeProtectionDisabledLearnMoreClicked(show(&C::ShowRealTimeProtectionDisabled)));
    Keep(view.ConnectEmailProtectionDisabledLearnMoreClicked(show(&C::ShowEmailProtectionDisabled)));
    Keep(view.ConnectSystemScanOldLearnMoreClicked(show(&C::ShowSystemScanOld)));
    // The promotion and the notice must first be fetched for their address, so their links do not
    // go straight to a coordinator operation.
    Keep(view.ConnectPromoLearnMoreClicked(Guard([this] { OpenPromo(); })));
    Keep(view.ConnectNoticeLearnMoreClicked(Guard([this] { OpenNotice(); })));
    // The software update's second link opens the same page as its first.
    Keep(view.ConnectSoftwareUpdateAvailableViewClicked(show(&C::ShowSoftwareUpdateAvailable)));
    Keep(view.ConnectDefinitionsOutOfDateSelectChanged(
        Guard([this](std::uint64_t index) { SelectDefinitionsOutOfDate(index); })));
    Keep(view.ConnectAutomaticDefinitionsUpdateDisabledSelectChanged(
        apply(NotificationType::AutomaticDefinitionsUpdateDisabled)));
    Keep(view.ConnectRealTimeProtectionDisabledSelectChanged(apply(NotificationType::RealTimeProtectionDisabled)));
    Keep(view.ConnectEmailProtectionDisabledSelectChanged(apply(NotificationType::EmailProtectionDisabled)));
    Keep(view.ConnectSystemScanOldSelectChanged(Guard([this](std::uint64_t index) { SelectSystemScanOld(index); })));
    Keep(view.ConnectPromoSelectChanged(Guard([this](std::uint64_t index) { SelectPromo(index); })));
    Keep(view.ConnectNoticeSelectChanged(Guard([this](std::uint64_t index) { SelectNotice(index); })));
}

// Works in two stages, first reading into local arrays and then writing to the view. Without a
// view or a service client it returns at once and leaves the list alone; the server's start event
// calls it again.
void NotificationCenter::Update() {
    const boost::shared_ptr<View::INotificationCenter> view = GetView();
    if (!view || !CorvaneCommon::NotificationCenterServer::Instance()->Client()) return;
    // Every answer first: a call that fails leaves the whole list as it was, not half of it updated.
    std::array<bool, RowCount> shown{};
    // Only shown rows are asked, so a hidden row keeps false here, and the last loop thereby
    // removes a mark left by an earlier update.
    std::array<bool, RowCount> postponed{};
    std::uint64_t count = 0;
    const bool answered = ContainRemoteFailure(UpdateFunction, [&] {
        for (std::size_t row = 0; row < RowCount; ++row) shown[row] = IsShown(Rows[row].type);
        const auto client = CorvaneCommon::NotificationCenterServer::Instance()->Client();
        if (!client) return;
        // A postponed notification stays in the list (the count includes it), so its row says it is postponed.
        for (std::size_t row = 0; row < RowCount; ++row)
            if (shown[row]) postponed[row] = client->Postponed(Rows[row].type);
        count = client->ActualNotificationsCountIncludePostponed();
    });
    if (!answered) return;
    // The old-scan row says what the dashboard says of the same facts: "not scanned yet" where no scan ran.
    for (std::size_t row = 0; row < RowCount; ++row)
        if (Rows[row].type == NotificationType::SystemScanOld && shown[row])
            view->SetSystemScanOldText(CorvaneCommon::ScanOldNoticeText(CorvaneCommon::GatherScanFacts()));
    // Covers hidden rows too, because a row shown by an earlier update has to be taken out once
    // its kind no longer applies.
    for (std::size_t row = 0; row < RowCount; ++row) {
        ((*view).*Rows[row].show)(shown[row]);
        view->MarkRowPostponed(row, postponed[row]);
    }
    // The service's count decides between the list and the empty message. A single postponed
    // notification gives 1, so the list stays up.
    view->ShowNotifications(count != 0);
}

// A kind is listed when it is actual and neither ignored nor dismissed; postponing does not hide
// it. Without a client the answer is false. Failures of these calls are not handled here: Update
// contains them, and needs to see them to leave the list unchanged.
bool NotificationCenter::IsShown(NotificationType::Enum type) {
    const auto client = CorvaneCommon::NotificationCenterServer::Instance()->Client();
    if (!client || !client->Actual(type)) return false;
    if (client->Ignored(type)) return false;
    return !client->Dismissed(type);
}

// Sets the title only when there is a current promotion; otherwise the earlier text stays. Whether
// the row is visible is decided by Update, not here.
void NotificationCenter::UpdatePromo() {
    ContainRemoteFailure("CorvaneDesktop::Presenter::NotificationCenter::UpdatePromo", [this] {
        const auto client = CorvaneCommon::PromoServer::Instance()->Client();
        CorvaneServiceKernel::Promo promo;
        if (client && client->CurrentPromo(promo)) ShowPromoTitle(promo);
    });
}

// Contained separately from UpdatePromo, so at the server's start a failed promotion call does not
// keep the notice from being read.
void NotificationCenter::UpdateNotice() {
    ContainRemoteFailure("CorvaneDesktop::Presenter::NotificationCenter::UpdateNotice", [this] {
        const auto client = CorvaneCommon::NoticeServer::Instance()->Client();
        CorvaneServiceKernel::Notice notice;
        if (client && client->CurrentNotice(notice)) ShowNoticeTitle(notice);
    });
}

// Shared by the promotion event and UpdatePromo; without a view the title is dropped.
void NotificationCenter::ShowPromoTitle(const CorvaneServiceKernel::Promo& promo) {
    if (const boost::shared_ptr<View::INotificationCenter> view = GetView()) view->SetPromoContent(promo.Title);
}

void NotificationCenter::ShowNoticeTitle(const CorvaneServiceKernel::Notice& notice) {
    if (const boost::shared_ptr<View::INotificationCenter> view = GetView()) view->SetNoticeContent(notice.Title);
}

// Sends one action for one kind and tells the caller whether to go on. False means the call
// failed. A missing client sends nothing but still gives true, so a caller's navigation goes ahead
// in that case.
bool NotificationCenter::ApplyAction(NotificationType::Enum type, std::int32_t action) {
    const auto client = CorvaneCommon::NotificationCenterServer::Instance()->Client();
    if (!client) return true;
    // Hiding a warning that protection is down is refused to users outside the administrators' group: told.
    return ContainProtectedChange(ApplyActionFunction, [&] {
        client->Action(type, static_cast<CorvaneServiceKernel::NotificationAction::Enum>(action));
    });
}

// Sends the entry first and opens the definitions download page only for entry 1 and only after a
// successful send. Entry 2 ends with the send.
void NotificationCenter::SelectDefinitionsOutOfDate(std::uint64_t index) {
    if (!ApplyAction(NotificationType::DefinitionsOutOfDate, static_cast<std::int32_t>(index)) ||
        index != NotificationCenterFix)
        return;
    if (const boost::shared_ptr<View::IApplication> application = application_.lock()) application->ShowNoDefinitions();
}

// Pending scan results take precedence over the chosen entry: in state 3 the scan summary is shown
// and no action is sent. Entry 2 in state 3 does just that, while entry 1 in state 0 sends action
// 1 and then calls ShowScan. A failed call ends the method without further navigation.
void NotificationCenter::SelectSystemScanOld(std::uint64_t index) {
    // Starts as true so that entry 1 still reaches ShowScan when the scan page or the scanner
    // client is missing; no action is sent then.
    bool done = true;
    const boost::shared_ptr<View::IScanCoordinator> scan = scan_.lock();
    const auto scanner = CorvaneCommon::ScannerServer::Instance()->Client();
    if (scan && scanner) {
        std::int32_t state = 0;
        // A failed read sets done to false, so the initial 0 in state is not mistaken for the
        // scanner's answer.
        done = ContainUserAction("CorvaneDesktop::Presenter::NotificationCenter::SelectSystemScanOld",
                                 [&] { state = static_cast<std::int32_t>(scanner->CurrentState()); });
        if (done && state == NotificationCenterScannerResultsPending)
            scan->ShowScanSummary();
        else if (done)
            done = ApplyAction(NotificationType::SystemScanOld, static_cast<std::int32_t>(index));
    }
    if (!done || index != NotificationCenterFix) return;
    if (const boost::shared_ptr<View::IFeatures> features = features_.lock()) features->ShowScan();
}

// Entry 1 opens the promotion and is not sent as an action; any other entry is sent, so entry 2
// becomes action 2.
void NotificationCenter::SelectPromo(std::uint64_t index) {
    if (index == NotificationCenterFix)
        OpenPromo();
    else
        ApplyAction(NotificationType::Promo, static_cast<std::int32_t>(index));
}

// Splits the entries as SelectPromo does: 1 opens the notice, the others are sent as actions for
// it.
void NotificationCenter::SelectNotice(std::uint64_t index) {
    if (index == NotificationCenterFix)
        OpenNotice();
    else
        ApplyAction(NotificationType::Notice, static_cast<std::int32_t>(index));
}

// Serves both the row's link and entry 1 of its drop-down. The promotion is fetched at the moment
// of the click, not kept from an earlier event, so the address opened belongs to the current one.
// With no current promotion nothing opens.
void NotificationCenter::OpenPromo() {
    ContainUserAction("CorvaneDesktop::Presenter::NotificationCenter::OpenPromo", [this] {
        const auto client = CorvaneCommon::PromoServer::Instance()->Client();
        CorvaneServiceKernel::Promo promo;
        if (!client || !client->CurrentPromo(promo)) return;
        const boost::shared_ptr<View::INotificationCenterCoordinator> coordinator = coordinator_.lock();
        const boost::shared_ptr<View::INotificationCenterPromo> page = promo_.lock();
        // Both pages are passed on by reference, so both must exist; application_ is handed over
        // unlocked.
        if (coordinator && page)
            OpenAnnouncement(promo.DetailUrl, *page, *coordinator, &View::INotificationCenterCoordinator::ShowPromo,
                             application_);
    });
}

// Follows the same steps as OpenPromo with the notice's server, page and show operation; a notice
// that is no longer current opens nothing.
void NotificationCenter::OpenNotice() {
    ContainUserAction("CorvaneDesktop::Presenter::NotificationCenter::OpenNotice", [this] {
        const auto client = CorvaneCommon::NoticeServer::Instance()->Client();
        CorvaneServiceKernel::Notice notice;
        if (!client || !client->CurrentNotice(notice)) return;
        const boost::shared_ptr<View::INotificationCenterCoordinator> coordinator = coordinator_.lock();
        const boost::shared_ptr<View::INotificationCenterNotice> page = notice_.lock();
        if (coordinator && page)
            OpenAnnouncement(notice.DetailUrl, *page, *coordinator, &View::INotificationCenterCoordinator::ShowNotice,
                             application_);
    });
}

// Runs after a reset and goes through the whole Rows table, hidden kinds included, since an
// ignored kind is not in the visible list. Without a client it does nothing.
void NotificationCenter::ClearUserActions() {
    const auto client = CorvaneCommon::NotificationCenterServer::Instance()->Client();
    if (!client) return;
    // Each kind on its own: one that fails keeps the others from nothing.
    for (const NotificationCenterRow& row : Rows)
        ContainRemoteFailure("CorvaneDesktop::Presenter::NotificationCenter::ClearUserActions", [&] {
            // Sends None only where there is a choice to take back, so kinds the user left alone
            // cause no Action call.
            if (client->Ignored(row.type) || client->Postponed(row.type))
                client->Action(row.type, CorvaneServiceKernel::NotificationAction::None);
        });
}

// The one place where the list's links reach the coordinator. If the container is gone or not
// there yet, the click has no effect.
void NotificationCenter::Show(void (View::INotificationCenterCoordinator::*show)()) {
    if (const boost::shared_ptr<View::INotificationCenterCoordinator> coordinator = coordinator_.lock())
        ((*coordinator).*show)();
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
