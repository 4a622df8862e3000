/*
 * Keeps the rows of one page in step with the notification service and sends the user's removals
 * back to it. The hooks store weak pointers to the coordinator, message box and main window, and
 * AttachEvents ties the page's clicks and the service's signals to the methods here. State flows
 * one way, from the service through Update to the rows. A removal goes from ConfirmRemove through
 * the message box to the slot made in OnMessageBox, which calls RemoveSelected.
 */
#include "CorvaneDesktop/AppManagement/AppManagementIgnoredNotificationsPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Shell/MessageBoxQuestion.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "CorvaneServiceKernel/NotificationAction.h"
#include "CorvaneServiceKernel/NotificationType.h"

#include <array>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

using CorvaneServiceKernel::NotificationType;
typedef View::IAppManagementIgnoredNotifications AppManagementIgnoredNotificationsPage;

// Register returns nothing, so the comma expression supplies the value that lets it run while this
// file's globals are initialised.
const bool AppManagementIgnoredNotificationsPresenterRegistered = (AppManagementIgnoredNotifications::Register(), true);

// The kind of each row, in the rows' order.
const NotificationType::Enum Kinds[AppManagementIgnoredNotificationsPage::RowCount] = {
    NotificationType::SoftwareUpdateAvailable,
    NotificationType::NoDefinitions,
    NotificationType::DefinitionsOutOfDate,
    NotificationType::AutomaticDefinitionsUpdateDisabled,
    NotificationType::RealTimeProtectionDisabled,
    NotificationType::EmailProtectionDisabled,
    NotificationType::SystemScanOld,
};

}  // namespace

void AppManagementIgnoredNotifications::Register() {
    Presenter::Register(L"AppManagementIgnoredNotifications");
    RegisterHook<View::IAppManagementCoordinator>(L"AppManagementCoordinator",
                                                  &AppManagementIgnoredNotifications::OnCoordinator);
    RegisterHook<View::IApplication>(L"Application", &AppManagementIgnoredNotifications::OnApplication);
    RegisterHook<View::IMessageBox>(L"MessageBox", &AppManagementIgnoredNotifications::OnMessageBox);
}

// Dropping the old connection first means a replaced box can no longer trigger a removal; a null
// view leaves none connected.
void AppManagementIgnoredNotifications::OnMessageBox(const boost::shared_ptr<View::IMessageBox>& view) {
    messageBox_ = view;
    confirmation_.disconnect();
    if (view)
        confirmation_ = view->ConnectLeftButton(Guard([this](View::IMessageBox::ActionType::Enum type) {
            // The box is shared, so its left button also answers other questions; the action type
            // picks out the one ConfirmRemove asked.
            if (type == View::IMessageBox::ActionType::RemoveIgnoredNotifications) RemoveSelected();
        }));
}

void AppManagementIgnoredNotifications::AttachEvents(
    const boost::shared_ptr<View::IAppManagementIgnoredNotifications>& view) {
    // Destroying the scoped connections disconnects them, so attaching again does not run each
    // handler twice.
    subscriptions_.clear();
    const auto keep = [this](const boost::signals2::connection& connection) {
        subscriptions_.emplace_back(connection);
    };
    keep(view->ConnectAppManagementClicked(Guard([this] { ShowAppManagement(); })));
    keep(view->ConnectBackClicked(Guard([this] { ShowAppManagement(); })));
    keep(view->ConnectRemoveClicked(Guard([this] { ConfirmRemove(); })));
    for (std::size_t row = 0; row < AppManagementIgnoredNotificationsPage::RowCount; ++row)
        keep(view->ConnectRowClicked(static_cast<AppManagementIgnoredNotificationsPage::Row>(row), Guard([this](bool) {
                                         // The slot ignores the state it is handed, because
                                         // UpdateButtons reads every row through IsChecked, which
                                         // already answers the clicked row's coming state.
                                         if (const auto page = GetView()) page->UpdateButtons();
                                     })));
    if (const auto center = CorvaneCommon::NotificationCenterServer::Instance()->CallBack())
        keep(center->ConnectChanged(Guard([this] { Update(); })));
    keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(Guard([this] { Update(); })));
}

// If the coordinator is gone, the click does nothing.
void AppManagementIgnoredNotifications::ShowAppManagement() {
    if (const boost::shared_ptr<View::IAppManagementCoordinator> coordinator = coordinator_.lock())
        coordinator->ShowAppManagement();
}

void AppManagementIgnoredNotifications::Update() {
    const boost::shared_ptr<View::IAppManagementIgnoredNotifications> view = GetView();
    const auto client = CorvaneCommon::NotificationCenterServer::Instance()->Client();
    // With no client the rows keep what they last showed.
    if (!view || !client) return;
    // Every answer first: a question that fails leaves every row as it was, not half of them updated.
    std::array<bool, AppManagementIgnoredNotificationsPage::RowCount> ignored{};
    if (!ContainRemoteFailure("CorvaneDesktop::Presenter::AppManagementIgnoredNotifications::Update", [&] {
            for (std::size_t row = 0; row < AppManagementIgnoredNotificationsPage::RowCount; ++row)
                ignored[row] = client->Ignored(Kinds[row]);
        }))
        return;
    // Row numbers join the two files: row 2 was asked as Kinds[2], DefinitionsOutOfDate, and its
    // answer goes to the view's Rows[2], the definitions-out-of-date box. Reordering one table
    // alone would show answers on the wrong rows.
    for (std::size_t row = 0; row < AppManagementIgnoredNotificationsPage::RowCount; ++row)
        view->SetIgnored(static_cast<AppManagementIgnoredNotificationsPage::Row>(row), ignored[row]);
}

// Only asks; nothing is captured here, so the checks that count are those standing when the answer
// arrives.
void AppManagementIgnoredNotifications::ConfirmRemove() {
    AskMessageBox(messageBox_, application_, View::IMessageBox::ActionType::RemoveIgnoredNotifications,
                  Translate("Confirm Deletion"),
                  Translate("Are you sure you want to remove the selected notification(s)? This cannot be undone."));
}

void AppManagementIgnoredNotifications::RemoveSelected() {
    const boost::shared_ptr<View::IAppManagementIgnoredNotifications> view = GetView();
    const auto client = CorvaneCommon::NotificationCenterServer::Instance()->Client();
    if (!view || !client) return;
    // With rows 0 and 4 checked, this sends None for SoftwareUpdateAvailable, then for
    // RealTimeProtectionDisabled. The boxes are left alone here; SetIgnored hides and unchecks
    // them on a later Update.
    ContainProtectedChange("CorvaneDesktop::Presenter::AppManagementIgnoredNotifications::RemoveSelected", [&] {
        for (std::size_t row = 0; row < AppManagementIgnoredNotificationsPage::RowCount; ++row)
            if (view->IsChecked(static_cast<AppManagementIgnoredNotificationsPage::Row>(row)))
                client->Action(Kinds[row], CorvaneServiceKernel::NotificationAction::None);
    });
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
