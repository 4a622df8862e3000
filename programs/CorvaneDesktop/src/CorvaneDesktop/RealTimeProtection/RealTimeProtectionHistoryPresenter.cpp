/*
 * Drives the real-time protection history page: it answers the table's requests for a count,
 * blocks of records and row texts, and turns the selected record into sentences for the details
 * pane. The page pulls its data, so a record added, deleted or cleared, a server start or a change
 * of language ends in Refresh. A deletion takes a longer way: the click asks a question, the
 * message box returns its action type, the call goes to the service, and the rows follow its
 * report. AttachEvents ties these paths together.
 */
#include "CorvaneDesktop/RealTimeProtection/RealTimeProtectionHistoryPresenter.h"

#include "CorvaneAntiMalwareEngine/ThreatType.h"
#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/MessageBoxQuestion.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "Logger/Log.h"
#include "PlatformHelpers/CorvaneCommon/UserStores.h"
#include "StringHelper/StringHelper.h"

#include <boost/format.hpp>

#include <exception>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

// Register returns nothing, so the comma expression supplies the value; the initialiser is there
// for its effect at program start.
const bool RealTimeProtectionHistoryPresenterRegistered = (RealTimeProtectionHistory::Register(), true);

typedef View::IMessageBox::ActionType RealTimeProtectionHistoryActionType;
typedef CorvaneCommon::RealTimeProtectionHistoryServer RealTimeProtectionHistoryConnection;

// Joins string literals, so the name must be a literal too: "CreateSubject" gives
// "CorvaneDesktop::Presenter::RealTimeProtectionHistory::CreateSubject". A variable would not
// compile.
#define CORVANE_PAGE_FUNCTION(name) "CorvaneDesktop::Presenter::RealTimeProtectionHistory::" name

// The translated format filled with the arguments, in order.
template <class... Arguments>
std::wstring Format(const char* text, const Arguments&... arguments) {
    // The fold feeds the arguments in one by one, so %1% takes the first: 3 in "It was detected
    // %1% times" reads "It was detected 3 times". By default boost::format throws when a
    // translation has more or fewer placeholders than arguments, which is why the detail methods
    // call this inside Sentences.
    boost::wformat format(Translate(text));
    (format % ... % arguments);
    return format.str();
}

// A detection sentence and its outcome, or what was built when the translation's placeholders did not fit.
template <class Build>
std::wstring Sentences(const char* function, Build build) {
    // Declared outside the try and filled by reference, so sentences finished before an exception
    // survive it: if the second of two throws, the first is still returned and the error is
    // logged.
    std::wstring text;
    try {
        build(text);
    } catch (const std::exception& error) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError, StringHelper::ToWide(error.what()));
    }
    return text;
}

}  // namespace

// The hooks bring in views from outside this page: the coordinator for the way back, the
// application and the message box for the questions before a deletion.
void RealTimeProtectionHistory::Register() {
    Presenter::Register(L"RealTimeProtectionHistory");
    RegisterHook<View::IRealTimeProtectionCoordinator>(L"RealTimeProtectionCoordinator",
                                                       &RealTimeProtectionHistory::OnCoordinator);
    RegisterHook<View::IApplication>(L"Application", &RealTimeProtectionHistory::OnApplication);
    RegisterHook<View::IMessageBox>(L"MessageBox", &RealTimeProtectionHistory::OnMessageBox);
}

// One subscription serves both deletions, since the signal carries the action type of the question
// answered. With a null view no new connection is made.
void RealTimeProtectionHistory::OnMessageBox(const boost::shared_ptr<View::IMessageBox>& messageBox) {
    messageBox_ = messageBox;
    if (messageBox)
        confirmation_ = messageBox->ConnectLeftButton(
            Guard([this](RealTimeProtectionHistoryActionType::Enum type) { OnMessageBoxAction(type); }));
}

void RealTimeProtectionHistory::AttachEvents(const boost::shared_ptr<View::IRealTimeProtectionHistory>& view) {
    // Emptied before anything is connected, so that attaching a view again starts a new set of
    // connections instead of adding to the earlier one.
    subscriptions_.clear();
    const auto keep = [this](const boost::signals2::connection& connection) {
        subscriptions_.emplace_back(connection);
    };
    const auto refresh = Guard([this] { Refresh(); });
    keep(view->ConnectBackClicked(Guard([this] { ShowRealTimeProtection(); })));
    keep(view->ConnectRealTimeProtectionClicked(Guard([this] { ShowRealTimeProtection(); })));
    // Nothing is deleted on the click. The action type goes out with the question and comes back
    // to OnMessageBoxAction, which is how an answer finds its deletion.
    keep(view->ConnectDeleteSelectedClicked(Guard([this] {
        AskMessageBox(messageBox_, application_, RealTimeProtectionHistoryActionType::DeleteSelectedHistoryRecords,
                      Translate("Confirm Deletion"),
                      Translate("Are you sure you want to delete selected record(s)? This cannot be undone."));
    })));
    keep(view->ConnectDeleteAllClicked(Guard([this] {
        AskMessageBox(messageBox_, application_, RealTimeProtectionHistoryActionType::DeleteAllHistoryRecords,
                      Translate("Confirm Deletion"),
                      Translate("Are you sure you want to delete all records? This cannot be undone."));
    })));
    keep(view->ConnectRowSelected(Guard([this](std::int32_t id) { OnRowSelected(id); })));
    keep(view->ConnectSelectionCleared(Guard([this] {
        if (const boost::shared_ptr<View::IRealTimeProtectionHistory> live = GetView()) live->SetEventDetails({});
    })));
    // The view asks through a signal and passes pointers for the answer, so this slot and the two
    // after it must write their results before they return; a deferred answer would come too late.
    keep(view->ConnectTotalRecordsCountRequested(
        Guard([this](std::uint64_t* count) { OnTotalRecordsCountRequested(count); })));
    keep(view->ConnectRecordsRequested(Guard([this](std::uint64_t offset, std::uint64_t count,
                                                    std::vector<CorvaneRealTimeProtectionHistory::Record>* records) {
        OnRecordsRequested(offset, count, records);
    })));
    // Captures nothing: CreateSubject and LocalTimeString are static and work from the record
    // alone.
    keep(view->ConnectRowTextRequested(
        [](const CorvaneRealTimeProtectionHistory::Record& record, std::wstring* subject, std::wstring* time) {
            *subject = CreateSubject(record);
            *time = LocalTimeString(record.Time);
        }));
    keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(refresh));
    // The row texts and the details are written in the new language.
    if (const boost::intrusive_ptr<Localization::IDirector> director = Main::Instance()->LocalizationDirector())
        keep(director->Signals()->ConnectLocaleChanged(
            Guard([this](const boost::intrusive_ptr<Localization::ILocale>&) { Refresh(); })));
    // Without a callback object the page still answers the table's requests, but records added,
    // deleted or cleared do not refresh it.
    if (const auto callBack = RealTimeProtectionHistoryConnection::Instance()->CallBack()) {
        keep(callBack->ConnectRecordAdded(
            Guard([this](const CorvaneRealTimeProtectionHistory::Record&) { Refresh(); })));
        keep(callBack->ConnectRecordsDeleted(
            Guard([this](const std::vector<std::int32_t>& ids) { RecordsDeleted(ids); })));
        keep(callBack->ConnectRecordsCleared(refresh));
    }
}

void RealTimeProtectionHistory::OnTotalRecordsCountRequested(std::uint64_t* count) {
    const auto client = RealTimeProtectionHistoryConnection::Instance()->Client();
    if (!client) return;
    // A failed count leaves 0: the table shows an empty history rather than rows it cannot vouch for.
    std::uint64_t total = 0;
    // The count is written only after the call has succeeded. On a failure, or without a client,
    // the view's own value stays, so the view has to pass in 0 for that to read as an empty
    // history.
    if (ContainRemoteFailure(CORVANE_PAGE_FUNCTION("OnTotalRecordsCountRequested"),
                             [&] { total = client->TotalRecordsCount(); }))
        *count = total;
}

void RealTimeProtectionHistory::OnRecordsRequested(std::uint64_t offset, std::uint64_t count,
                                                   std::vector<CorvaneRealTimeProtectionHistory::Record>* records) {
    const auto client = RealTimeProtectionHistoryConnection::Instance()->Client();
    if (!client) return;
    // A failed read answers no records, never part of a block.
    if (!ContainRemoteFailure(CORVANE_PAGE_FUNCTION("OnRecordsRequested"),
                              [&] { client->QueryRecords(offset, count, *records); }))
        records->clear();
}

void RealTimeProtectionHistory::OnRowSelected(std::int32_t id) {
    if (RealTimeProtectionHistoryConnection::Instance()->Client()) UpdateDetailedViewText(id);
}

// Ends in one of three ways. Text found for the record is shown; a record or object that is gone,
// an unknown type or an empty path shows "Details are not available"; a failed remote call changes
// nothing in the pane.
void RealTimeProtectionHistory::UpdateDetailedViewText(std::int32_t id) {
    const char* const function = CORVANE_PAGE_FUNCTION("UpdateDetailedViewText");
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo, L"Update details for record id = " << id);
    const boost::shared_ptr<View::IRealTimeProtectionHistory> view = GetView();
    const auto client = RealTimeProtectionHistoryConnection::Instance()->Client();
    if (!view || !client) return;
    std::wstring text = Translate("Details are not available");
    // A failed call leaves the pane as it was.
    if (!ContainRemoteFailure(function, [&] {
            CorvaneRealTimeProtectionHistory::Record record;
            if (!client->QueryRecord(id, record)) return;
            // EventDetailText makes a remote call of its own, QueryObject, and so has to stay
            // inside this block: a failure there is then contained just as one of QueryRecord is.
            const std::wstring details = EventDetailText(record);
            if (!details.empty()) text = details;
        }))
        return;
    view->SetEventDetails(text);
}

// A record holds only a type and an object's id; the type decides which kind of object is asked
// for. A record of type RTPInfectedObject with ObjectId 7 leads to a query for the
// RTPInfectedObject 7. Empty text means there is nothing to tell, and the caller puts its own
// sentence in place.
std::wstring RealTimeProtectionHistory::EventDetailText(const CorvaneRealTimeProtectionHistory::Record& record) {
    const auto client = RealTimeProtectionHistoryConnection::Instance()->Client();
    if (!client) return {};
    using namespace CorvaneRealTimeProtectionHistory;
    // There is no default label, so a compiler that warns of unhandled enumerators points here
    // when a type is added. CreateSubject has the same switch and needs the new type too. A number
    // outside the cases falls through to the log.
    switch (record.Type) {
        case RecordType::AvcEngineExploit: {
            AvcEngineExploit object;
            return client->QueryObject(record.ObjectId, object) ? AvcEngineExploitDetails(object) : std::wstring();
        }
        case RecordType::AvcEngineInfectedProcess: {
            AvcEngineInfectedProcess object;
            return client->QueryObject(record.ObjectId, object) ? AvcInfectedProcessDetails(object) : std::wstring();
        }
        case RecordType::RTPInfectedObject: {
            RTPInfectedObject object;
            return client->QueryObject(record.ObjectId, object) ? RTPInfectedObjectDetails(object) : std::wstring();
        }
    }
    CORVANE_LOG_FUNCTION(Component, CORVANE_PAGE_FUNCTION("EventDetailText"), Logger::LevelError,
                         L"Unknown record type " << static_cast<std::int32_t>(record.Type));
    return {};
}

// The order of the tests matters. Summary and queue-full records count many detections and are
// told without a path, so they must be handled before the test for an empty path, which would give
// them no text at all. What remains after it is a record of one file.
std::wstring RealTimeProtectionHistory::RTPInfectedObjectDetails(
    const CorvaneRealTimeProtectionHistory::RTPInfectedObject& object) {
    const char* const function = CORVANE_PAGE_FUNCTION("RTPInfectedObjectDetails");
    // The history keeps a bounded share for each user: past it, detections of that user's new files are counted in
    // one record without their paths.
    if (object.Summary)
        return Sentences(function, [&](std::wstring& text) {
            // The limit named in the sentence is read from the store's own bound, so the text
            // follows when that bound changes.
            text = Format(
                "%1% more detections of one user's files were counted here without their paths: the history keeps at "
                "most %2% records of each user's files. The last was detected as %3%.",
                object.Detections, CorvaneCommon::BoundOf(CorvaneCommon::UserStore::RealTimeProtectionHistory).records,
                CorvaneAntiMalwareEngine::ThreatType::ToString(object.ThreatType));
            text += L" " + RTPObjectDetailsText(object.ScanAction, object.ObjectStatus);
        });
    // The detections of one user's files that real-time protection's cleaning queue could not take, counted together.
    if (object.NotCleanedReason == CorvaneRealTimeProtectionHistory::NotCleaned::QueueFull)
        return Sentences(function, [&](std::wstring& text) {
            // No outcome sentence follows here, unlike in the summary above: these files were not
            // cleaned, so there is no applied action to tell.
            text = Format(
                "%1% detections of one user's files were not cleaned: real-time protection had more of that user's "
                "detections waiting than it keeps. Those files stay blocked at every open. The first was detected as "
                "%2%.",
                object.Detections, CorvaneAntiMalwareEngine::ThreatType::ToString(object.ThreatType));
        });
    if (object.ObjectPath.empty()) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo,
                             L"Infected object path is empty. Object_id = " << object.Id);
        return {};
    }
    // An object found inside another is shown with both names: path "/tmp/a.zip" and inner object
    // "b.exe" give "/tmp/a.zip | b.exe".
    const std::wstring subject =
        object.InnerObject.empty() ? object.ObjectPath : object.ObjectPath + L" | " + object.InnerObject;
    return Sentences(function, [&](std::wstring& text) {
        text = Format("%1% was detected by Real-Time Protection as %2%.", subject,
                      CorvaneAntiMalwareEngine::ThreatType::ToString(object.ThreatType));
        if (object.OtherNamespace)
            text += L" " + Translate(
                               "The program that opened it ran in a mount namespace of its own, where the file has "
                               "this name.");
        // This sentence announces "what follows", so it has to stay directly before the outcome. A
        // count of 1 adds nothing.
        if (object.Detections > 1)
            text += L" " + Format("It was detected %1% times; what follows is the last time.", object.Detections);
        if (object.NotCleanedReason == CorvaneRealTimeProtectionHistory::NotCleaned::Changed) {
            text += L" " + Translate(
                               "It was not cleaned: by the time it was to be cleaned, its name no longer led to the "
                               "detected file, and nothing was done to what is there.");
            // Leaves only the lambda; Sentences still returns the text built so far. The outcome
            // sentence is skipped because nothing was done to the file.
            return;
        }
        text += L" " + RTPObjectDetailsText(object.ScanAction, object.ObjectStatus);
    });
}

std::wstring RealTimeProtectionHistory::AvcEngineExploitDetails(
    const CorvaneRealTimeProtectionHistory::AvcEngineExploit& object) {
    const char* const function = CORVANE_PAGE_FUNCTION("AvcEngineExploitDetails");
    // Without a path the sentence would have no subject; the empty result makes the pane say that
    // details are not available.
    if (object.ImagePath.empty()) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo,
                             L"Exploit image path is empty. Object_id = " << object.Id);
        return {};
    }
    return Sentences(function, [&](std::wstring& text) {
        text = Format("Exploit %1% was detected by Active Virus Control.", object.ImagePath);
        text += L" " + AvcObjectDetailsText(object.Action);
    });
}

std::wstring RealTimeProtectionHistory::AvcInfectedProcessDetails(
    const CorvaneRealTimeProtectionHistory::AvcEngineInfectedProcess& object) {
    const char* const function = CORVANE_PAGE_FUNCTION("AvcInfectedProcessDetails");
    if (object.ImagePath.empty()) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo,
                             L"infected process image path is empty. Object_id = " << object.Id);
        return {};
    }
    // Built like the exploit's text: detection first, then the action, read from the same numbers
    // by AvcObjectDetailsText.
    return Sentences(function, [&](std::wstring& text) {
        text = Format("Process of %1% was detected by Active Virus Control as infected.", object.ImagePath);
        text += L" " + AvcObjectDetailsText(object.Action);
    });
}

// The status decides the sentence, and the action is looked at only for ScanFailed. MovedReboot
// gives "Quarantine action was applied. Reboot is required to complete the cleaning process."
// whatever the action was; ScanFailed with Delete gives "Delete action has failed."
std::wstring RealTimeProtectionHistory::RTPObjectDetailsText(CorvaneAntiMalwareEngine::ScanAction::Enum action,
                                                             CorvaneAntiMalwareEngine::ObjectStatus::Enum status) {
    using CorvaneAntiMalwareEngine::ObjectStatus;
    // Starts with its own blank, so it can be appended straight to a finished sentence.
    const std::wstring reboot = L" " + Translate("Reboot is required to complete the cleaning process.");
    switch (status) {
        case ObjectStatus::ScanFailed:
            return FailedActionText(action);
        case ObjectStatus::Clean:
        case ObjectStatus::Disinfected:
            return Translate("Disinfect action was applied.");
        case ObjectStatus::Deleted:
            return Translate("Delete action was applied.");
        case ObjectStatus::DeletedReboot:
            return Translate("Delete action was applied.") + reboot;
        case ObjectStatus::Moved:
            return Translate("Quarantine action was applied.");
        case ObjectStatus::MovedReboot:
            return Translate("Quarantine action was applied.") + reboot;
        default:
            break;
    }
    CORVANE_LOG_FUNCTION(Component, CORVANE_PAGE_FUNCTION("RTPObjectDetailsText"), Logger::LevelError,
                         L"Unknown object status " << static_cast<std::int32_t>(status));
    return {};
}

// Several actions share a sentence, since the user is told the kind of action and not its variant:
// QuarCopy and QuarMoveArch both read "Quarantine action has failed." An action without a sentence
// is logged by number and gives empty text.
std::wstring RealTimeProtectionHistory::FailedActionText(CorvaneAntiMalwareEngine::ScanAction::Enum action) {
    using CorvaneAntiMalwareEngine::ScanAction;
    switch (action) {
        case ScanAction::Disinfect:
        case ScanAction::DisinfectOnly:
            return Translate("Disinfect action has failed.");
        case ScanAction::Delete:
            return Translate("Delete action has failed.");
        case ScanAction::QuarCopy:
        case ScanAction::QuarMove:
        case ScanAction::QuarCopyArch:
        case ScanAction::QuarMoveArch:
            return Translate("Quarantine action has failed.");
        default:
            break;
    }
    CORVANE_LOG_FUNCTION(Component, CORVANE_PAGE_FUNCTION("FailedActionText"), Logger::LevelError,
                         L"Unknown scan action " << static_cast<std::int32_t>(action));
    return {};
}

// The action arrives as a plain number, not an enumerator: 2 gives "Kill process action was
// applied." Any number but 0, 1 and 2 is logged and adds no words, so the detection sentence
// before it still reaches the user.
std::wstring RealTimeProtectionHistory::AvcObjectDetailsText(std::int32_t action) {
    switch (action) {
        case 0:
            return Translate("Allow action was applied.");
        case 1:
            return Translate("Block action was applied.");
        case 2:
            return Translate("Kill process action was applied.");
        default:
            break;
    }
    CORVANE_LOG_FUNCTION(Component, CORVANE_PAGE_FUNCTION("AvcObjectDetailsText"), Logger::LevelError,
                         L"Unknown exploit action " << action);
    return {};
}

// Goes by the type alone and makes no remote call, which keeps it cheap for a text wanted row by
// row; the object itself is fetched only for the details.
std::wstring RealTimeProtectionHistory::CreateSubject(const CorvaneRealTimeProtectionHistory::Record& record) {
    using CorvaneRealTimeProtectionHistory::RecordType;
    switch (record.Type) {
        case RecordType::AvcEngineExploit:
            return Translate("Exploit detected");
        case RecordType::AvcEngineInfectedProcess:
            return Translate("Infected process detected");
        case RecordType::RTPInfectedObject:
            return Translate("Infected file detected");
    }
    CORVANE_LOG_FUNCTION(Component, CORVANE_PAGE_FUNCTION("CreateSubject"), Logger::LevelError,
                         L"Unknown record type " << static_cast<std::int32_t>(record.Type));
    return {};
}

// Both ISO forms, written in 64 bits of seconds (the history outlives January 2038). A record time always holds a
// time of day: a bare date is no record time, not midnight.
std::wstring RealTimeProtectionHistory::LocalTimeString(const std::wstring& time) {
    // A "T" or a blank is taken as the mark between date and time. Without one LocalTimeText is
    // not called; that case and a text it cannot turn into a time both end in the log line below,
    // and the row's time stays empty.
    const bool timeOfDay = time.find_first_of(L"T ") != std::wstring::npos;
    const std::wstring text = timeOfDay ? StringHelper::LocalTimeText(time) : std::wstring();
    if (text.empty())
        CORVANE_LOG_FUNCTION(Component, CORVANE_PAGE_FUNCTION("LocalTimeString"), Logger::LevelError,
                             L"Not a record time: \"" << time << L"\"");
    return text;
}

// The message box's signal can carry the action type of some other question, so anything but this
// page's two deletions is dropped first.
void RealTimeProtectionHistory::OnMessageBoxAction(RealTimeProtectionHistoryActionType::Enum type) {
    if (type != RealTimeProtectionHistoryActionType::DeleteSelectedHistoryRecords &&
        type != RealTimeProtectionHistoryActionType::DeleteAllHistoryRecords)
        return;
    const auto callBack = RealTimeProtectionHistoryConnection::Instance()->CallBack();
    // The type is copied into the lambda, because this method may have returned by the time the
    // deletion runs. Without a callback object there is no loop to pass, and null goes in its
    // place.
    AfterQuestionCloses(callBack ? callBack->GuiLoop() : nullptr, Guard([this, type] { Delete(type); }));
}

// The rows change when the service reports the deletion.
void RealTimeProtectionHistory::Delete(RealTimeProtectionHistoryActionType::Enum type) {
    // Client and view are looked up now and not when the question was asked, as either may have
    // gone in the meantime.
    const auto client = RealTimeProtectionHistoryConnection::Instance()->Client();
    if (type == RealTimeProtectionHistoryActionType::DeleteAllHistoryRecords) {
        if (client)
            ContainProtectedChange(CORVANE_PAGE_FUNCTION("OnMessageBoxAction"), [&] { client->DeleteAllRecords(); });
    } else if (type == RealTimeProtectionHistoryActionType::DeleteSelectedHistoryRecords) {
        const boost::shared_ptr<View::IRealTimeProtectionHistory> view = GetView();
        if (!view || !client) return;
        std::vector<std::int32_t> ids;
        // The selection is read at this point, so the rows deleted are those selected when the
        // deletion runs.
        view->GetSelectedElements(ids);
        ContainProtectedChange(CORVANE_PAGE_FUNCTION("OnMessageBoxAction"), [&] { client->DeleteRecords(ids); });
    }
}

// The view drops the rows before Refresh, because Refresh asks it for the selected record: the
// other way round, details could be queried for a record that is already deleted.
void RealTimeProtectionHistory::RecordsDeleted(const std::vector<std::int32_t>& ids) {
    if (const boost::shared_ptr<View::IRealTimeProtectionHistory> view = GetView()) view->DeleteElements(ids);
    Refresh();
}

// The table is refreshed before the selection is read, so the details belong to the selection as
// it stands afterwards. The optional is tested and not the number in it, so an id of 0 counts as a
// selection; with none, the pane is emptied.
void RealTimeProtectionHistory::Refresh() {
    const boost::shared_ptr<View::IRealTimeProtectionHistory> view = GetView();
    if (!view) return;
    view->RefreshTable();
    if (const boost::optional<std::int32_t> selected = view->SelectedElement())
        UpdateDetailedViewText(*selected);
    else
        view->SetEventDetails({});
}

// Both ways back end here. The coordinator is held weakly, and once it is gone the click does
// nothing.
void RealTimeProtectionHistory::ShowRealTimeProtection() {
    if (const boost::shared_ptr<View::IRealTimeProtectionCoordinator> coordinator = coordinator_.lock())
        coordinator->ShowRealTimeProtection();
}

}  // namespace Presenter
}  // namespace CorvaneDesktop

#undef CORVANE_PAGE_FUNCTION
