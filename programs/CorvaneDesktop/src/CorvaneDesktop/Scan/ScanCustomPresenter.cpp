#include "CorvaneDesktop/Scan/ScanCustomPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceBounds.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Scan/ScanStart.h"
#include "CorvaneDesktop/Shell/FieldBounds.h"
#include "CorvaneDesktop/Shell/MessageBoxQuestion.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "PathHelper/PlainPath.h"
#include "StringHelper/StringHelper.h"

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool ScanCustomPresenterRegistered = (ScanCustom::Register(), true);

typedef View::IMessageBox::ActionType ScanCustomActionType;
const CorvaneCommon::ScanType::Enum Custom = CorvaneCommon::ScanType::Custom;
const char* const NoPathThereReason = "none of the paths to scan is there";

// A scan of paths none of which is there, and of no system area, would end "complete" having looked at nothing.
// Only a path this user is told is not there (no such entry, or a file on its way) counts as missing: one the user
// may not look at is still the service's to scan.
bool AnythingToScan(CorvaneCommon::ScannerServer::Stub& client) {
    bool machine = false;
    CorvaneCommon::Settings::ForEach(CorvaneScanner::Setting::All(), [&](auto row) {
        using Row = decltype(row);
        if (!machine && CorvaneScanner::ColumnsOf<Row>().wholeMachine) machine = Row::Read(client, Custom);
    });
    if (machine) return true;
    std::vector<CorvaneScanner::ScanPath> paths;
    client.QueryScanPaths(Custom, 0, client.ScanPathsCount(Custom), paths);
    return paths.empty() || std::any_of(paths.begin(), paths.end(), [](const CorvaneScanner::ScanPath& path) {
               struct stat status {};
               return ::lstat(StringHelper::ToNarrow(path.Path).c_str(), &status) == 0 ||
                      (errno != ENOENT && errno != ENOTDIR);
           });
}

}  // namespace

void ScanCustom::Register() {
    Presenter::Register(L"ScanCustom");
    RegisterHook<View::IApplication>(L"Application", &ScanCustom::OnApplication);
    RegisterHook<View::IScanCoordinator>(L"ScanCoordinator", &ScanCustom::OnScanCoordinator);
    RegisterHook<View::IMessageBox>(L"MessageBox", &ScanCustom::OnMessageBox);
}

void ScanCustom::OnMessageBox(const boost::shared_ptr<View::IMessageBox>& messageBox) {
    messageBox_ = messageBox;
    if (messageBox)
        confirmation_ = messageBox->ConnectLeftButton(Guard([this](ScanCustomActionType::Enum type) {
            // After the question has closed: a failure told in the same box must not close with it.
            const auto callBack = CorvaneCommon::ScannerServer::Instance()->CallBack();
            AfterQuestionCloses(callBack ? callBack->GuiLoop() : nullptr, Guard([this, type] {
                                    ContainProtectedChange("CorvaneDesktop::Presenter::ScanCustom::DeleteSelectedPaths",
                                                           [&] { DeleteSelectedPaths(type); });
                                }));
        }));
}

void ScanCustom::AttachEvents(const boost::shared_ptr<View::IScanCustom>& view) {
    subscriptions_.clear();
    const auto keep = [this](const boost::signals2::connection& connection) {
        subscriptions_.emplace_back(connection);
    };
    // A handler whose remote call fails logs it under its name and leaves the page as it was.
    const auto contained = [this](const char* function, auto handler) {
        return Guard([function, handler](auto&&... arguments) {
            ContainRemoteFailure(function, [&] { handler(arguments...); });
        });
    };
    const auto showScanComputer = Guard([this] {
        if (const boost::shared_ptr<View::IScanCoordinator> coordinator = coordinator_.lock())
            coordinator->ShowScanComputer();
    });
    keep(view->ScanComputerClick(showScanComputer));
    keep(view->BackClick(showScanComputer));
    keep(view->StartScanClick(
        Guard(ToldAction("CorvaneDesktop::Presenter::ScanCustom::StartScan", [this] { StartScan(); }))));
    // An option's new state goes to the service as it is; the check box shows the service's value from the next
    // reading on.
    options_.Attach(view, subscriptions_);
    keep(view->AddClick(Guard(ToldChange("CorvaneDesktop::Presenter::ScanCustom::AddPath", [this] { AddPath(); }))));
    keep(view->RemoveClick(Guard([this] {
        AskMessageBox(messageBox_, application_, ScanCustomActionType::DeleteSelectedCustomScanPaths,
                      Translate("Confirm Deletion"),
                      // The files stay where they are, and a path taken off the list can be added again.
                      Translate("Remove the selected path(s) from the custom scan? Nothing on the disk changes, and "
                                "a path can be added again."));
    })));
    keep(view->PathsCountRequest(
        contained("CorvaneDesktop::Presenter::ScanCustom::AttachEvents", [](std::uint64_t* count) {
            if (const auto client = CorvaneCommon::ScannerServer::Instance()->Client())
                *count = client->ScanPathsCount(Custom);
        })));
    keep(view->PathsRequest(
        contained("CorvaneDesktop::Presenter::ScanCustom::AttachEvents",
                  [](std::vector<CorvaneScanner::ScanPath>* paths, std::uint64_t count, std::uint64_t offset) {
                      if (const auto client = CorvaneCommon::ScannerServer::Instance()->Client())
                          client->QueryScanPaths(Custom, offset, count, *paths);
                  })));

    if (const auto callBack = CorvaneCommon::ScannerServer::Instance()->CallBack()) {
        const char* const refresh = "CorvaneDesktop::Presenter::ScanCustom::Refresh";
        // Only the custom scan's changes show here.
        keep(callBack->ConnectInitialized(contained(refresh, [this](bool) { Refresh(); })));
        keep(callBack->ConnectScanPathsAdded(
            Guard([this](CorvaneCommon::ScanType::Enum type, const std::vector<CorvaneScanner::ScanPath>&) {
                if (type == Custom) RefreshPaths();
            })));
        keep(callBack->ConnectScanPathsDeleted(
            Guard([this](CorvaneCommon::ScanType::Enum type, const std::vector<std::uint64_t>& ids) {
                const boost::shared_ptr<View::IScanCustom> live = GetView();
                if (type == Custom && live) live->ScanPathsDeleted(ids);
            })));
        keep(callBack->ConnectScanPathsCleared(Guard([this](CorvaneCommon::ScanType::Enum type) {
            const boost::shared_ptr<View::IScanCustom> live = GetView();
            if (type == Custom && live) live->ScanPathsCleared();
        })));
    }
    keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(
        contained("CorvaneDesktop::Presenter::ScanCustom::Refresh", [this] { Refresh(); })));
}

void ScanCustom::Refresh() {
    LoadOptions();
    RefreshPaths();
}

void ScanCustom::LoadOptions() { options_.Refresh(); }

void ScanCustom::RefreshPaths() {
    if (!CorvaneCommon::ScannerServer::Instance()->Client()) return;
    // The view then asks for the count and the rows it shows.
    if (const boost::shared_ptr<View::IScanCustom> view = GetView()) view->RefreshTable();
}

void ScanCustom::AddPath() {
    const auto client = CorvaneCommon::ScannerServer::Instance()->Client();
    if (!client) return;
    const boost::shared_ptr<View::IApplication> application = application_.lock();
    if (!application) return;
    const boost::filesystem::path folder = application->ChooseFolder();
    if (folder.empty()) return;
    // As the list keeps and compares it: "a/../a" is "a".
    const std::wstring path = PathHelper::PlainPath(StringHelper::ToWide(folder.string()));
    using PathsBound =
        CorvaneServiceKernel::MethodRules::BoundOf<CorvaneServiceKernel::IRpcScanner::Method::AddScanPaths, 2>;
    if (const std::optional<std::wstring> refusal = PathLengthRefusal(path, PathsBound::Item::bytes)) {
        AskMessageBox(messageBox_, application_, ScanCustomActionType::None, Translate("Warning"), *refusal);
        return;
    }
    // The row shows when the service reports the addition.
    client->AddScanPaths(Custom, std::vector<std::wstring>{path});
}

void ScanCustom::DeleteSelectedPaths(ScanCustomActionType::Enum type) {
    if (type != ScanCustomActionType::DeleteSelectedCustomScanPaths) return;
    const auto client = CorvaneCommon::ScannerServer::Instance()->Client();
    if (!client) return;
    const boost::shared_ptr<View::IScanCustom> view = GetView();
    if (!view) return;
    std::vector<std::uint64_t> ids;
    view->GetSelectedPath(ids);
    if (ids.empty()) return;
    // The rows go when the service reports the deletion.
    client->DeleteScanPaths(Custom, ids);
}

void ScanCustom::StartScan() {
    if (!coordinator_.lock()) return;
    const auto client = CorvaneCommon::ScannerServer::Instance()->Client();
    if (!client) return;
    if (client->CurrentState() != CorvaneScanner::State::ThreatsPending && !AnythingToScan(*client)) {
        TellScanNotStarted(NoPathThereReason);
        return;
    }
    StartScanOrTell("CorvaneDesktop::Presenter::ScanCustom::StartScan", Custom, coordinator_);
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
