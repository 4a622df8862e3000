/*
 * Links the quarantine page to the quarantine service in both directions. A click leads either
 * straight to a remote call or to a question in the message box, whose left button brings the
 * action type back to Confirmed. A delete or restore call leaves the page as it is: the service's
 * callback drops the stored rows and asks for a new count, and the count's own callback has the
 * table drawn again. Drawing comes back here through CountRequest and RecordsRequest, so a new
 * count must be stored before the table is refreshed.
 */
#include "CorvaneDesktop/Scan/ScanComputerQuarantinePresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/MessageBoxQuestion.h"
#include "CorvaneDesktop/Shell/ProtectionSwitch.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"

#include <unistd.h>

#include <exception>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

// Runs Register during static initialization; the comma expression drops its void result and
// leaves true for the constant.
const bool ScanComputerQuarantinePresenterRegistered = (ScanComputerQuarantine::Register(), true);

typedef View::IMessageBox::ActionType ScanComputerQuarantineActionType;

// The four calls whose failures the page catches itself: logged, the page left as it was.
template <class Call>
void Caught(const char* function, Call call) {
    // The call runs while the view is emitting a request signal, so an exception let through would
    // unwind the drawing of the table.
    try {
        call();
    } catch (const std::exception& error) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError, StringHelper::ToWide(error.what()));
    }
}

}  // namespace

void ScanComputerQuarantine::Register() {
    Presenter::Register(L"ScanComputerQuarantine");
    // The hooks bring what the clicks need from outside the page: the coordinator to go back, the
    // application and the message box to ask a question.
    RegisterHook<View::IScanCoordinator>(L"ScanCoordinator", &ScanComputerQuarantine::OnScanCoordinator);
    RegisterHook<View::IApplication>(L"Application", &ScanComputerQuarantine::OnApplication);
    RegisterHook<View::IMessageBox>(L"MessageBox", &ScanComputerQuarantine::OnMessageBox);
}

void ScanComputerQuarantine::OnMessageBox(const boost::shared_ptr<View::IMessageBox>& messageBox) {
    messageBox_ = messageBox;
    // Assigning to the scoped connection ends the one before it, so a box handed over again does
    // not run Confirmed twice for one click. It is kept apart from subscriptions_, which
    // AttachEvents clears.
    if (messageBox)
        confirmation_ = messageBox->ConnectLeftButton(Guard([this](ScanComputerQuarantineActionType::Enum type) {
            // After the question has closed: a refusal told in the same box must not close with it.
            const auto callBack = CorvaneCommon::QuarantineServer::Instance()->CallBack();
            // The action type is captured by value, as the handler may run after this slot has
            // returned.
            AfterQuestionCloses(callBack ? callBack->GuiLoop() : nullptr, Guard([this, type] { Confirmed(type); }));
        }));
}

void ScanComputerQuarantine::AttachEvents(const boost::shared_ptr<View::IScanComputerQuarantine>& view) {
    // Clearing the scoped connections disconnects them, so attaching again does not leave each
    // handler connected twice.
    subscriptions_.clear();
    const auto keep = [this](const boost::signals2::connection& connection) {
        subscriptions_.emplace_back(connection);
    };
    // The coordinator is locked at the click, not when the handler is made, so the handler does
    // not keep it alive; once it has gone, the click does nothing.
    const auto showScanComputer = Guard([this] {
        if (const boost::shared_ptr<View::IScanCoordinator> coordinator = coordinator_.lock())
            coordinator->ShowScanComputer();
    });
    keep(view->ScanComputerClick(showScanComputer));
    keep(view->BackClick(showScanComputer));
    // Both requests are answered through pointers to local variables of the view, valid only while
    // the signal is emitted: the handlers must fill them before they return and must not keep
    // them.
    keep(view->RecordsCountRequest(Guard([this](std::uint64_t* count) { CountRequest(count); })));
    keep(view->RecordsRequest(Guard([this](std::uint32_t offset, std::uint32_t count,
                                           std::vector<CorvaneServiceKernel::QuarantineRecord>* records) {
        RecordsRequest(offset, count, records);
    })));
    // Only the question is asked here. The action type passed along selects the branch in
    // Confirmed, and the checked records are read there, after the answer.
    keep(view->DeleteClick(Guard([this] {
        AskMessageBox(messageBox_, application_, ScanComputerQuarantineActionType::DeleteSelectedQuarantineRecords,
                      Translate("Confirm Deletion"),
                      Translate("Are you sure you want to delete selected file(s)? This cannot be undone."));
    })));
    keep(view->DeleteAllClick(Guard([this] {
        AskMessageBox(messageBox_, application_, ScanComputerQuarantineActionType::DeleteAllQuarantineRecords,
                      Translate("Confirm Deletion"),
                      Translate("Are you sure you want to delete all files? This cannot be undone."));
    })));
    keep(view->RestoreClick(Guard([this] { Restore(); })));
    if (const auto callBack = CorvaneCommon::QuarantineServer::Instance()->CallBack()) {
        keep(callBack->ConnectRecordsDeleted(
            Guard([this](const std::vector<std::wstring>& ids) { RecordsDeleted(ids); })));
        keep(callBack->ConnectAllRecordsDeleted(Guard([this] { AllRecordsDeleted(); })));
        keep(callBack->ConnectTotalRecordsCount(Guard([this](std::uint64_t count) { TotalRecordsCount(count); })));
    }
    keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(Guard([this] {
        // Deleting every record, other users' too, is an administrator's (each user may delete their own).
        if (const boost::shared_ptr<View::IScanComputerQuarantine> page = GetView())
            page->SetControlRefusal(L"scan-computer-quarantine-delete-all",
                                    RefusalOf<CorvaneServiceKernel::IRpcQuarantine::Method::DeleteAllRecords>(
                                        "delete every quarantined file, other users' too"));
        // The answer does not come back from this call but through TotalRecordsCount, which then
        // refreshes the table.
        ContainRemoteFailure("CorvaneDesktop::Presenter::ScanComputerQuarantine::AttachEvents",
                             [this] { QueryTotalRecordsCount(); });
    })));
}

// Without a client the count is left untouched. The view presets it to the largest value, the same
// one totalRecordsCount_ starts with, so both cases reach the view as no count.
void ScanComputerQuarantine::CountRequest(std::uint64_t* count) {
    // The count the service reported last: asking it would only bring a callback.
    if (CorvaneCommon::QuarantineServer::Instance()->Client()) *count = totalRecordsCount_.load();
}

void ScanComputerQuarantine::RecordsRequest(std::uint32_t offset, std::uint32_t count,
                                            std::vector<CorvaneServiceKernel::QuarantineRecord>* records) {
    // Without a client the vector stays as the view passed it, which is empty.
    const auto client = CorvaneCommon::QuarantineServer::Instance()->Client();
    if (!client) return;
    Caught("CorvaneDesktop::Presenter::ScanComputerQuarantine::AttachEvents",
           [&] { client->QueryRecords(offset, count, *records); });
}

void ScanComputerQuarantine::Restore() {
    const boost::shared_ptr<View::IScanComputerQuarantine> view = GetView();
    if (!view) return;
    std::vector<std::wstring> threats;
    view->GetSelectedThreats(threats);
    // The view leaves out records without a threat name, so an empty list means that no checked
    // record names one and there is nothing to warn about.
    if (threats.empty()) return RestoreSelected();
    std::wstring named;
    // Threats X and Y give "X, Y": the separator is left out only while the text is still empty,
    // which works because the view returns no empty names.
    for (const std::wstring& threat : threats) named += (named.empty() ? L"" : L", ") + threat;
    AskMessageBox(messageBox_, application_, ScanComputerQuarantineActionType::RestoreInfectedQuarantineRecords,
                  Translate("Restore infected files"),
                  Translate("The selected files are infected with: ") + named + L". " +
                      Translate("Restored, they go back where they were and can harm this computer again. Do you "
                                "want to restore them?"));
}

// Reached directly from Restore when no threat is named, and from Confirmed after the warning. The
// selection is read at this point, so it is the one that stands when the restore is sent.
void ScanComputerQuarantine::RestoreSelected() {
    const auto client = CorvaneCommon::QuarantineServer::Instance()->Client();
    const boost::shared_ptr<View::IScanComputerQuarantine> view = GetView();
    if (!client || !view) return;
    CorvaneServiceKernel::QuarantineRestoreRequests records;
    view->GetSelectedRecords(records);
    // The rows go when the service reports the restored records.
    ContainProtectedChange(
        "CorvaneDesktop::Presenter::ScanComputerQuarantine::RestoreSelected", [&] { client->RestoreRecords(records); },
        Translate("Only an administrator of this computer can restore the files of other users."));
}

// Runs the action the user confirmed, told apart by its type alone. A type that is none of the
// three handled here has no effect.
void ScanComputerQuarantine::Confirmed(ScanComputerQuarantineActionType::Enum type) {
    // Handled first because RestoreSelected checks for the client itself and has its own refusal
    // text; what follows is for the two deletions.
    if (type == ScanComputerQuarantineActionType::RestoreInfectedQuarantineRecords) return RestoreSelected();
    const auto client = CorvaneCommon::QuarantineServer::Instance()->Client();
    if (!client) return;
    const char* const function = "CorvaneDesktop::Presenter::ScanComputerQuarantine::Confirmed";
    const std::wstring refusal =
        Translate("Only an administrator of this computer can delete the quarantined files of other users.");
    // The call carries this process's id. A process id from getpid is not negative, so the cast to
    // unsigned keeps its value.
    if (type == ScanComputerQuarantineActionType::DeleteAllQuarantineRecords) {
        ContainProtectedChange(
            function, [&] { client->DeleteAllRecords(static_cast<std::uint32_t>(getpid())); }, refusal);
    } else if (type == ScanComputerQuarantineActionType::DeleteSelectedQuarantineRecords) {
        const boost::shared_ptr<View::IScanComputerQuarantine> view = GetView();
        if (!view) return;
        // The element type picks the overload of GetSelectedRecords: plain strings give ids alone,
        // where restoring takes each id together with its path.
        std::vector<std::wstring> ids;
        view->GetSelectedRecords(ids);
        ContainProtectedChange(
            function, [&] { client->DeleteRecords(ids); }, refusal);
    }
}

// The stored rows go before the count is asked for, because the count's callback redraws the table
// and works out the buttons from what is still stored as checked.
void ScanComputerQuarantine::RecordsDeleted(const std::vector<std::wstring>& ids) {
    if (const boost::shared_ptr<View::IScanComputerQuarantine> view = GetView()) view->RemoveRecords(ids);
    QueryTotalRecordsCountAfterRemoval();
}

// Keeps the same order as RecordsDeleted: first the stored rows, then the new count that brings
// the redraw.
void ScanComputerQuarantine::AllRecordsDeleted() {
    if (const boost::shared_ptr<View::IScanComputerQuarantine> view = GetView()) view->RemoveAllRecords();
    QueryTotalRecordsCountAfterRemoval();
}

void ScanComputerQuarantine::QueryTotalRecordsCountAfterRemoval() {
    const char* const function = "CorvaneDesktop::Presenter::ScanComputerQuarantine::AttachEvents";
    // Checked before logging, so that the log does not report a query that is not made.
    if (!CorvaneCommon::QuarantineServer::Instance()->Client()) return;
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo, L"query quarantine total records count");
    ContainRemoteFailure(function, [this] { QueryTotalRecordsCount(); });
}

void ScanComputerQuarantine::TotalRecordsCount(std::uint64_t count) {
    CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Presenter::ScanComputerQuarantine::AttachEvents",
                         Logger::LevelInfo, L"quarantine total records count=" << count);
    // Stored before RefreshTable, since the redraw reads this value back through CountRequest; the
    // other way round, the table could be drawn from the count before.
    totalRecordsCount_.exchange(count);
    // Whoever asked, the table follows the new count.
    if (const boost::shared_ptr<View::IScanComputerQuarantine> view = GetView()) view->RefreshTable();
}

// Lets a failed remote call throw; both callers wrap it in ContainRemoteFailure.
void ScanComputerQuarantine::QueryTotalRecordsCount() {
    const auto client = CorvaneCommon::QuarantineServer::Instance()->Client();
    if (!client) return;
    client->TotalRecordsCount();
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
