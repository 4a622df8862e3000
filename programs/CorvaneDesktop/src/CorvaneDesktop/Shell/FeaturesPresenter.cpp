/*
 * Ties the navigation buttons to the pages they open. Hooks registered under the coordinators'
 * names store weak links to the section views, and a click handler then brings a page forward
 * through the features view and sends that section back to its main page through its link. The
 * links are the state shared by the click handlers and the command line, which is applied when the
 * application server reports a start. A link may be empty or expired at any time, so each use
 * locks it first.
 */
#include "CorvaneDesktop/Shell/FeaturesPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneDesktop/CommandLine.h"
#include "CorvaneDesktop/Shell/ApplicationPresenter.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

// The comma expression discards the void result and yields true, so registration runs while the
// program's static objects are initialized.
const bool FeaturesPresenterRegistered = (Features::Register(), true);

// Locks the link and runs the operation; a page that is gone skips only this step.
template <class View, class Owner>
void Step(const boost::weak_ptr<View>& link, void (Owner::*operation)()) {
    // The locked pointer keeps the view alive until the operation returns. A link that was never
    // set locks to null just as an expired one does.
    if (const boost::shared_ptr<View> view = link.lock()) ((*view).*operation)();
}

}  // namespace

void Features::Register() {
    // The qualified name reaches the base's registration, which this class's own Register() would
    // otherwise hide.
    Presenter::Register(L"Features");
    // Home and scan have no section to reset, so their hook stores no link; their clicks use the
    // features view alone.
    RegisterHook<MarkupFrame::IClientFactoryObject>(L"HomeCoordinator", &Features::OnAnyPage);
    RegisterHook<MarkupFrame::IClientFactoryObject>(L"ScanCoordinator", &Features::OnAnyPage);
    // The member to fill is a template argument, so each OnLink instantiation writes one link, and
    // a newer view of that type replaces the older one.
    RegisterHook<View::IRealTimeProtectionSection>(
        L"RealTimeProtectionCoordinator",
        &Features::OnLink<View::IRealTimeProtectionSection, &Features::realTimeProtection_>);
    RegisterHook<View::IWebProtectionSection>(
        L"WebProtectionCoordinator", &Features::OnLink<View::IWebProtectionSection, &Features::webProtection_>);
    RegisterHook<View::IEmailProtectionSection>(
        L"EmailProtectionCoordinator", &Features::OnLink<View::IEmailProtectionSection, &Features::emailProtection_>);
    RegisterHook<View::INetworkProtectionSection>(
        L"NetworkProtectionCoordinator",
        &Features::OnLink<View::INetworkProtectionSection, &Features::networkProtection_>);
    RegisterHook<View::IAppManagementSection>(
        L"AppManagementCoordinator", &Features::OnLink<View::IAppManagementSection, &Features::appManagement_>);
    // The support button needs two links, one to the form it clears and one to the coordinator it
    // resets.
    RegisterHook<View::ISupportForm>(L"SupportCenter",
                                     &Features::OnLink<View::ISupportForm, &Features::supportCenter_>);
    RegisterHook<View::ISupportCenterSection>(
        L"SupportCenterCoordinator",
        &Features::OnLink<View::ISupportCenterSection, &Features::supportCenterCoordinator_>);
    RegisterHook<View::INotificationCenterSection>(
        L"NotificationCenterCoordinator",
        &Features::OnLink<View::INotificationCenterSection, &Features::notificationCenter_>);
}

void Features::AttachEvents(const boost::shared_ptr<View::IFeatures>& view) {
    // Clearing the scoped connections disconnects them, so attaching again does not run a handler
    // twice per click.
    subscriptions_.clear();
    // Handlers capture this weak link, so they do not keep the view alive themselves.
    const boost::weak_ptr<View::IFeatures> features = view;
    const auto keep = [this](const boost::signals2::connection& connection) {
        subscriptions_.emplace_back(connection);
    };
    keep(view->OnHomeClicked(Guard([features] { Step(features, &View::IFeatures::ShowHome); })));
    keep(view->OnScanClicked(Guard([features] { Step(features, &View::IFeatures::ShowScan); })));
    // The two steps are independent: the page still comes forward when its section is gone.
    keep(view->OnRealTimeClicked(Guard([this, features] {
        Step(features, &View::IFeatures::ShowRealTimeProtection);
        Step(realTimeProtection_, &View::IRealTimeProtectionSection::ShowRealTimeProtection);
    })));
    keep(view->OnWebProtectionClicked(Guard([this, features] {
        Step(features, &View::IFeatures::ShowWebProtection);
        Step(webProtection_, &View::IWebProtectionSection::ShowWebProtection);
    })));
    keep(view->OnEmailProtectionClicked(Guard([this, features] {
        Step(features, &View::IFeatures::ShowEmailProtection);
        Step(emailProtection_, &View::IEmailProtectionSection::ShowEmailProtection);
    })));
    keep(view->OnNetworkProtectionClicked(Guard([this, features] {
        Step(features, &View::IFeatures::ShowNetworkProtection);
        Step(networkProtection_, &View::INetworkProtectionSection::ShowNetworkProtection);
    })));
    keep(view->OnAppClicked(Guard([this, features] {
        Step(features, &View::IFeatures::ShowAppManagement);
        Step(appManagement_, &View::IAppManagementSection::ShowAppManagement);
    })));
    // The form is cleared before the page comes forward, so earlier input is not seen on it.
    keep(view->OnSupportCenterClicked(Guard([this, features] {
        Step(supportCenter_, &View::ISupportForm::ClearForm);
        Step(features, &View::IFeatures::ShowSupportCenter);
        Step(supportCenterCoordinator_, &View::ISupportCenterSection::ShowSupportCenter);
    })));
    keep(view->OnNotificationCenterClicked(Guard([this, features] {
        Step(features, &View::IFeatures::ShowNotificationCenter);
        Step(notificationCenter_, &View::INotificationCenterSection::ShowNotificationCenter);
    })));
    // This signal belongs to the application server, not the view, so the kept connection is what
    // ends it together with this presenter.
    keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(Guard([this] { ApplyCommandLine(); })));
}

void Features::ApplyCommandLine() {
    // Arguments set for testing replace the process's own entirely; the two are not merged.
    const CommandLine commandLine(Application::ArgumentsForTesting() ? *Application::ArgumentsForTesting()
                                                                     : CommandLine::ProcessArguments());
    const boost::shared_ptr<View::IFeatures> view = GetView();
    // Scan wins when both switches are given, and the history switch is then ignored even if the
    // view is gone.
    if (commandLine.ShowScan()) {
        if (view) view->ShowScan();
        return;
    }
    if (!commandLine.ShowRtpHistory()) return;
    const boost::shared_ptr<View::IRealTimeProtectionSection> coordinator = realTimeProtection_.lock();
    // Unlike a click, this needs both views: with either missing, nothing changes.
    if (!view || !coordinator) return;
    // The section turns to its history before its page comes forward, so its main page is not
    // shown first.
    coordinator->ShowRealTimeProtectionHistory();
    view->ShowRealTimeProtection();
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
