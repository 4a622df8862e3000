#include "CorvaneDesktop/Scan/ScanComputerManageExclusionsPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceBounds.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Scan/RiskyEntries.h"
#include "CorvaneDesktop/Scan/ScanTexts.h"
#include "CorvaneDesktop/Shell/FieldBounds.h"
#include "CorvaneDesktop/Shell/MessageBoxQuestion.h"
#include "CorvaneDesktop/Shell/ProtectionSwitch.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "PathHelper/PlainPath.h"
#include "StringHelper/StringHelper.h"

#include <boost/filesystem/operations.hpp>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool ScanComputerManageExclusionsPresenterRegistered = (ScanComputerManageExclusions::Register(), true);

typedef View::IMessageBox::ActionType ScanComputerManageExclusionsActionType;

}  // namespace

void ScanComputerManageExclusions::Register() {
    Presenter::Register(L"ScanComputerManageExclusions");
    RegisterHook<View::IApplication>(L"Application", &ScanComputerManageExclusions::OnApplication);
    RegisterHook<View::IScanCoordinator>(L"ScanCoordinator", &ScanComputerManageExclusions::OnScanCoordinator);
    RegisterHook<View::IMessageBox>(L"MessageBox", &ScanComputerManageExclusions::OnMessageBox);
    RegisterHook<View::IScanAddExceptionType>(L"ScanAddExceptionType",
                                              &ScanComputerManageExclusions::OnScanAddExceptionType);
}

void ScanComputerManageExclusions::OnMessageBox(const boost::shared_ptr<View::IMessageBox>& messageBox) {
    messageBox_ = messageBox;
    if (messageBox)
        confirmation_ = messageBox->ConnectLeftButton(Guard([this](ScanComputerManageExclusionsActionType::Enum type) {
            // After the question has closed: a refusal told in the same box must not close with it.
            const auto callBack = CorvaneCommon::IgnoreListServer::Instance()->CallBack();
            AfterQuestionCloses(callBack ? callBack->GuiLoop() : nullptr, Guard([this, type] { Confirmed(type); }));
        }));
}

void ScanComputerManageExclusions::AttachEvents(const boost::shared_ptr<View::IScanComputerManageExclusions>& view) {
    subscriptions_.clear();
    const auto keep = [this](const boost::signals2::connection& connection) {
        subscriptions_.emplace_back(connection);
    };
    const auto showScanComputer = Guard([this] {
        if (const boost::shared_ptr<View::IScanCoordinator> coordinator = coordinator_.lock())
            coordinator->ShowScanComputer();
    });
    keep(view->ScanComputerClick(showScanComputer));
    keep(view->BackClick(showScanComputer));
    keep(view->AddPathClick(Guard(ToldChange(
        "CorvaneDesktop::Presenter::ScanComputerManageExclusions::AddPath", [this] { AddPath(); },
        RiskyEntries::AddRefusalText()))));
    keep(view->DeletePathClick(Guard([this] {
        AskMessageBox(messageBox_, application_, ScanComputerManageExclusionsActionType::DeleteSelectedExcludePaths,
                      Translate("Confirm Deletion"),
                      Translate("Are you sure you want to remove the selected path(s)? This cannot be undone."));
    })));
    keep(view->AddExtensionClick(Guard([this] { ShowAddExtension(); })));
    keep(view->DeleteExtensionClick(Guard([this] {
        AskMessageBox(messageBox_, application_,
                      ScanComputerManageExclusionsActionType::DeleteSelectedExcludeExtensions,
                      Translate("Confirm Deletion"),
                      Translate("Are you sure you want to remove the selected extension(s)? This cannot be undone."));
    })));
    keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(Guard([this] {
        // An exclusion applies to every user's scans: adding and deleting them is an administrator's, by the rows.
        if (const boost::shared_ptr<View::IScanComputerManageExclusions> page = GetView())
            page->SetControlRefusal(
                L"scan-computer-manage-exclusions-add-path,scan-computer-manage-exclusions-delete-path,"
                L"scan-computer-manage-exclusions-add-extension,scan-computer-manage-exclusions-delete-extension",
                RefusalOf<CorvaneServiceKernel::IRpcIgnoreList::Method::AddExcludePaths>(
                    "exclude files from scanning: an exclusion applies to every user"));
        ContainRemoteFailure("CorvaneDesktop::Presenter::ScanComputerManageExclusions::LoadExclusions",
                             [this] { LoadExclusions(); });
    })));

    const auto callBack = CorvaneCommon::IgnoreListServer::Instance()->CallBack();
    if (!callBack) return;
    // Each runs only while the page lives.
    const auto onView = [this](auto operation) {
        return Guard([this, operation](const auto&... arguments) {
            if (const boost::shared_ptr<View::IScanComputerManageExclusions> live = GetView())
                ((*live).*operation)(arguments...);
        });
    };
    typedef View::IScanComputerManageExclusions Page;
    keep(callBack->ConnectExcludeExtensionsAdded(onView(&Page::AddExtensions)));
    keep(callBack->ConnectExcludeExtensionsDeleted(onView(&Page::DeleteExtensions)));
    keep(callBack->ConnectExcludeExtensionsCleared(onView(&Page::ClearExtensions)));
    keep(callBack->ConnectExcludePathsAdded(onView(&Page::AddPaths)));
    keep(callBack->ConnectExcludePathsDeleted(onView(&Page::DeletePaths)));
    keep(callBack->ConnectExcludePathsCleared(onView(&Page::ClearPaths)));
}

void ScanComputerManageExclusions::LoadExclusions() {
    const boost::shared_ptr<View::IScanComputerManageExclusions> view = GetView();
    const auto client = CorvaneCommon::IgnoreListServer::Instance()->Client();
    if (!view || !client) return;
    // Each list replaces what the page shows: entries added or deleted while the program was away must show.
    std::vector<CorvaneIgnoreList::ExcludeExtension> extensions;
    if (const std::uint64_t count = client->ExcludeExtensionsCount())
        client->QueryExcludeExtensions(0, count, extensions);
    view->ClearExtensions();
    if (!extensions.empty()) view->AddExtensions(extensions);
    std::vector<CorvaneIgnoreList::ExcludePath> paths;
    if (const std::uint64_t count = client->ExcludePathsCount()) client->QueryExcludePaths(0, count, paths);
    view->ClearPaths();
    if (!paths.empty()) view->AddPaths(paths);
}

void ScanComputerManageExclusions::AddPath() {
    const boost::shared_ptr<View::IApplication> application = application_.lock();
    if (!application) return;
    const boost::filesystem::path folder = application->ChooseFolder();
    if (folder.empty()) return;
    const auto client = CorvaneCommon::IgnoreListServer::Instance()->Client();
    if (!client) return;
    // As the list keeps and compares it: "excl/../excl" is "excl".
    const std::wstring path = PathHelper::PlainPath(StringHelper::ToWide(folder.string()));
    using PathsBound =
        CorvaneServiceKernel::MethodRules::BoundOf<CorvaneServiceKernel::IRpcIgnoreList::Method::AddExcludePaths, 1>;
    if (const std::optional<std::wstring> refusal = PathLengthRefusal(path, PathsBound::Item::bytes)) {
        AskMessageBox(messageBox_, application_, ScanComputerManageExclusionsActionType::None, Translate("Warning"),
                      *refusal);
        return;
    }
    if (client->IsExcludePathExists(path)) {
        AskMessageBox(messageBox_, application_, ScanComputerManageExclusionsActionType::None, Translate("Warning"),
                      Translate("This path is already excluded"));
        return;
    }
    // The name as the scan paths show it, escaped: a right-to-left override in it cannot turn the sentence round.
    const std::wstring shown = View::ScanTexts::ShownPath(path);
    // What is not a folder (as this user finds it) is asked about first, never taken in silence: a name that is not
    // there excludes nothing now and all that is later made there; a file, that file; a name this user cannot look
    // at, whatever is there.
    boost::system::error_code error;
    const boost::filesystem::file_status status = boost::filesystem::status(folder, error);
    if (status.type() != boost::filesystem::directory_file) {
        pendingPath_ = path;
        std::wstring title, text;
        if (status.type() == boost::filesystem::file_not_found) {
            title = Translate("Exclude a folder that is not there?");
            text = Translate(
                "is not there. Excluding it excludes nothing now, and nothing that is later made there "
                "will be scanned. Do you want to exclude it?");
        } else if (status.type() == boost::filesystem::status_error) {
            title = Translate("Exclude a folder you cannot look into?");
            text = Translate("could not be looked at") + L" (" + StringHelper::ToWide(error.message()) + L"). " +
                   Translate("Excluding it leaves whatever is there unscanned. Do you want to exclude it?");
        } else {
            title = Translate("Exclude a file?");
            text = Translate(
                "is a file, not a folder. Excluding it leaves that file unscanned. Do you want to "
                "exclude it?");
        }
        AskMessageBox(messageBox_, application_, ScanComputerManageExclusionsActionType::ExcludeMissingFolder, title,
                      shown + L" " + text);
        return;
    }
    // A folder that is the whole system or a whole file system turns scanning off for all it holds: asked first.
    const RiskyEntries::Excluded excluded = RiskyEntries::WhatExcluding(StringHelper::ToNarrow(path));
    if (excluded != RiskyEntries::Excluded::Folder) {
        pendingPath_ = path;
        AskMessageBox(messageBox_, application_, ScanComputerManageExclusionsActionType::ExcludeWholeFileSystem,
                      Translate("Turn scanning off?"),
                      excluded == RiskyEntries::Excluded::WholeSystem
                          ? Translate("Excluding / turns scanning off for every file on this computer: no scan, "
                                      "custom or scheduled, looks at any file. Do you want to exclude it?")
                          : shown + L" " +
                                Translate("is where a whole file system is mounted: excluding it turns scanning off "
                                          "for every file on that file system. Do you want to exclude it?"));
        return;
    }
    // The row shows when the service reports the addition.
    client->AddExcludePaths(std::vector<std::wstring>{path});
}

void ScanComputerManageExclusions::ShowAddExtension() {
    const boost::shared_ptr<View::IApplication> application = application_.lock();
    const boost::shared_ptr<View::IScanAddExceptionType> addExtension = addExtension_.lock();
    if (!application || !addExtension) return;
    addExtension->Reset();
    application->ShowScanAddExceptionType();
}

void ScanComputerManageExclusions::Confirmed(ScanComputerManageExclusionsActionType::Enum type) {
    const char* const function = "CorvaneDesktop::Presenter::ScanComputerManageExclusions::Confirmed";
    if (type == ScanComputerManageExclusionsActionType::ExcludeWholeFileSystem ||
        type == ScanComputerManageExclusionsActionType::ExcludeMissingFolder) {
        const std::wstring path = pendingPath_;
        pendingPath_.clear();
        const auto client = CorvaneCommon::IgnoreListServer::Instance()->Client();
        if (!client || path.empty()) return;
        ContainProtectedChange(
            function, [&] { client->AddExcludePaths(std::vector<std::wstring>{path}); },
            RiskyEntries::AddRefusalText());
        return;
    }
    if (type != ScanComputerManageExclusionsActionType::DeleteSelectedExcludePaths &&
        type != ScanComputerManageExclusionsActionType::DeleteSelectedExcludeExtensions)
        return;
    const auto client = CorvaneCommon::IgnoreListServer::Instance()->Client();
    const boost::shared_ptr<View::IScanComputerManageExclusions> view = GetView();
    if (!client || !view) return;
    std::vector<std::uint64_t> ids;
    const bool paths = type == ScanComputerManageExclusionsActionType::DeleteSelectedExcludePaths;
    if (paths)
        view->GetSelectedPaths(ids);
    else
        view->GetSelectedExtensions(ids);
    ContainProtectedChange(function, [&] {
        if (paths)
            client->DeleteExcludePaths(ids);
        else
            client->DeleteExcludeExtensions(ids);
    });
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
