// The cleaner: one run over a report's detections on its own thread, with its progress thread, its pause, the
// e-mail question and the action on each object. It stays whole because every step works on the one run's context
// and the template is instantiated once, here; the checks on a held file sit in HeldObject and FileIdentityOf.

#include "CleanerImpl.h"

#include "CleanEstimate.h"
#include "CorvaneScannerHistory/IInfectedObjects.h"
#include "CorvaneScannerHistory/IReports.h"
#include "ExceptionHelper/Exception.h"
#include "FileIdentityOf.h"
#include "Log.h"
#include "RunLines.h"
#include "StringHelper/LoggedPath.h"
#include "StringHelper/StringHelper.h"
#include "VendorSdk/ThreatScanner.h"

#include <boost/exception/diagnostic_information.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace CorvaneScanner {
namespace Detail {

namespace {

using CorvaneAntiMalwareEngine::ObjectStatus;
using CorvaneAntiMalwareEngine::ScanAction;
using CorvaneAntiMalwareEngine::ThreatType;

std::wstring Wide(const std::string& text) { return StringHelper::ToWide(text); }
std::string Narrow(const std::wstring& text) { return StringHelper::ToNarrow(text); }

std::wstring Diagnostic() { return StringHelper::ToWide(boost::current_exception_diagnostic_information()); }

void* HandleOf(int descriptor) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(descriptor)); }

// Mail stores: cleaning one of them may lose every message in it.
const std::vector<std::wstring> MailStoreExtensions{L"pst", L"ost"};

}  // namespace

// ---- The cleaner object -----------------------------------------------------------------------------------------

template <class Interface>
CleanerImpl<Interface>::CleanerImpl(boost::intrusive_ptr<IParameters> parameters,
                                    boost::shared_ptr<const TimeHelper::Clock> clock)
    : parameters_(std::move(parameters)),
      clock_(std::move(clock)),
      signals_(DllHelper::Create<CleanerSignalsImpl<ICleanerSignals>>()) {}

template <class Interface>
CleanerImpl<Interface>::~CleanerImpl() {
    // A running clean ends, as a stopped one, before the cleaner is gone.
    Stop();
    std::lock_guard<std::mutex> lock(threadMutex_);
    if (cleanThread_.joinable()) cleanThread_.join();
}

template <class Interface>
void CleanerImpl<Interface>::Stop() {
    stopped_ = true;
    Resume();
}

template <class Interface>
void CleanerImpl<Interface>::Join() {
    std::lock_guard<std::mutex> lock(threadMutex_);
    if (cleanThread_.joinable() && cleanThread_.get_id() != boost::this_thread::get_id()) cleanThread_.join();
}

template <class Interface>
boost::intrusive_ptr<ICleanerSignals> CleanerImpl<Interface>::CleanerSignals() {
    return signals_;
}

template <class Interface>
void CleanerImpl<Interface>::Start(std::uint64_t reportId, std::uint32_t processId) {
    StartFor(reportId, processId, ServiceOwner);
}

template <class Interface>
bool CleanerImpl<Interface>::StartFor(std::uint64_t reportId, std::uint32_t processId, std::uint32_t owner) {
    return StartRun(reportId, processId, owner, std::nullopt);
}

template <class Interface>
bool CleanerImpl<Interface>::StartAsCaller(std::uint64_t reportId, std::uint32_t processId, const Caller& caller) {
    return StartRun(reportId, processId, caller.uid, caller);
}

template <class Interface>
bool CleanerImpl<Interface>::StartRun(std::uint64_t reportId, std::uint32_t processId, std::uint32_t owner,
                                      std::optional<Caller> caller) {
    CORVANE_SCANNER_LOG(CleanerFunction, "Start", Logger::LevelInfo, L"Start clean");
    if (busy_.exchange(true)) {
        CORVANE_SCANNER_LOG(CleanerFunction, "Start", Logger::LevelInfo, L"Cleaner is busy");
        return false;
    }
    owner_ = owner;
    boost::intrusive_ptr<CorvaneScannerHistory::IReport> report;
    try {
        CORVANE_SCANNER_LOG(CleanerFunction, "Start", Logger::LevelInfo,
                            L"Emails clean confirmed = " << (emailCleanConfirmed_ ? 1 : 0));
        if (!EmailsWillBeLost(reportId) || emailCleanConfirmed_) report = LockReport(reportId);
        std::lock_guard<std::mutex> lock(threadMutex_);
        if (cleanThread_.joinable()) cleanThread_.join();
        cleanThread_ = boost::thread([this, reportId, report, processId, caller = std::move(caller)] {
            StartInternal(reportId, report, processId, caller);
        });
    } catch (...) {
        CORVANE_SCANNER_LOG(CleanerFunction, "Start", Logger::LevelError, Diagnostic());
        if (report) report->Locked(false);
        busy_ = false;
        throw;
    }
    return true;
}

// The flag and the event change together: a pause and a resume from two callers at once leave them agreeing.
template <class Interface>
void CleanerImpl<Interface>::Pause() {
    std::lock_guard<std::mutex> lock(pauseMutex_);
    paused_ = true;
    pauseEvent_.Reset();
}

template <class Interface>
void CleanerImpl<Interface>::Resume() {
    std::lock_guard<std::mutex> lock(pauseMutex_);
    paused_ = false;
    pauseEvent_.Set();
}

template <class Interface>
void CleanerImpl<Interface>::ConfirmEmailClean(bool confirmed) {
    emailCleanConfirmed_ = confirmed;
}

// ---- The run ----------------------------------------------------------------------------------------------------

template <class Interface>
void CleanerImpl<Interface>::StartInternal(std::uint64_t reportId,
                                           boost::intrusive_ptr<CorvaneScannerHistory::IReport> report,
                                           std::uint32_t processId, const std::optional<Caller>& caller) {
    const RunLines lines(owner_, processId);
    enum class End { Confirmation, Stopped, Done, Failed };
    End end = End::Failed;
    std::uint64_t endedReportId = 0;
    std::unique_ptr<Context> context;
    try {
        if (!report) {
            CORVANE_SCANNER_LOG(CleanerFunction, "StartInternal", Logger::LevelInfo, L"Requesting user confirmation.");
            end = End::Confirmation;
        } else {
            // A pause or a Stop that came before the run began is dropped here, before the run is announced: one
            // asked once the clean shows as started is kept.
            Resume();
            stopped_ = false;
            signals_->cleanStarted();

            context = std::make_unique<Context>(clock_);
            Context& run = *context;
            run.report_id_ = reportId;
            run.process_id_ = processId;
            run.caller_ = caller;
            run.report_ = report;
            run.report_locked_ = true;
            run.total_files_count_ = run.report_->InfectedObjects()->NonProcessedCount();
            InitProgress(run);
            // Counted before it runs, so a pause asked for at once is announced when the thread gets there.
            run.worker_threads_ = 1;
            run.cleaning_thread_ = boost::thread([this, &run] { RunCleaningThread(run); });
            run.progress_thread_ = boost::thread([this, &run] { RunProgressThread(run); });
            run.cleaning_thread_.join();
            run.report_->Locked(false);
            run.report_locked_ = false;
            run.progress_thread_.interrupt();
            run.progress_thread_.join();

            endedReportId = run.report_->Id();
            if (stopped_) {
                CORVANE_SCANNER_LOG(CleanerFunction, "StartInternal", Logger::LevelInfo, L"Clean stopped");
                end = End::Stopped;
            } else {
                CORVANE_SCANNER_LOG(CleanerFunction, "StartInternal", Logger::LevelInfo, L"Clean done");
                end = End::Done;
            }
        }
    } catch (...) {
        CORVANE_SCANNER_LOG(CleanerFunction, "StartInternal", Logger::LevelError, Diagnostic());
        end = End::Failed;
        if (context) EndFailedRun(*context);
    }
    // The end is announced after the run is over, so a slot that throws cannot make the run end twice.
    try {
        switch (end) {
            case End::Confirmation:
                signals_->emailCleanConfirmation(owner_);
                break;
            case End::Stopped:
                signals_->cleanStopped(endedReportId);
                break;
            case End::Done:
                signals_->cleanDone(endedReportId);
                break;
            case End::Failed:
                signals_->cleanFailed();
                break;
        }
    } catch (...) {
        CORVANE_SCANNER_LOG(CleanerFunction, "StartInternal", Logger::LevelError, Diagnostic());
    }
    context.reset();
    busy_ = false;
}

// A run that failed while its threads ran must not leave them using the context, nor leave its report locked
// (and so hidden from every client) for ever.
template <class Interface>
void CleanerImpl<Interface>::EndFailedRun(Context& context) {
    try {
        if (context.cleaning_thread_.joinable()) {
            stopped_ = true;
            Resume();
            context.cleaning_thread_.join();
        }
        if (context.progress_thread_.joinable()) {
            context.progress_thread_.interrupt();
            context.progress_thread_.join();
        }
        if (context.report_locked_) {
            context.report_->Locked(false);
            context.report_locked_ = false;
        }
    } catch (...) {
        CORVANE_SCANNER_LOG(CleanerFunction, "StartInternal", Logger::LevelError, Diagnostic());
    }
}

template <class Interface>
bool CleanerImpl<Interface>::EmailsWillBeLost(std::uint64_t reportId) {
    const auto history = parameters_->ScannerHistory();
    const auto reports = history ? history->Reports() : nullptr;
    const auto report = reports ? reports->Find(reportId) : nullptr;
    const auto infectedObjects = report ? report->InfectedObjects() : nullptr;
    CorvaneScannerHistory::IInfectedObjects::Objects mails;
    if (infectedObjects)
        infectedObjects->QueryByExtension(MailStoreExtensions, 0, infectedObjects->TotalCount(), mails);
    CORVANE_SCANNER_LOG(CleanerFunction, "EmailsWillBeLost", Logger::LevelInfo,
                        L"Found emails count = " << mails.size());
    return std::any_of(mails.begin(), mails.end(), [](const InfectedObjectPtr& mail) {
        const ScanAction::Enum action = mail->ScanAction();
        return action != ScanAction::None && action != ScanAction::Abort && action != ScanAction::Skip;
    });
}

template <class Interface>
boost::intrusive_ptr<CorvaneScannerHistory::IReport> CleanerImpl<Interface>::LockReport(std::uint64_t reportId) {
    const auto history = parameters_->ScannerHistory();
    const auto reports = history ? history->Reports() : nullptr;
    const auto report = reports ? reports->Find(reportId) : nullptr;
    if (!report)
        BOOST_THROW_EXCEPTION(
            ExceptionHelper::Exception("the clean could not start: the scan history holds no such report"));
    // A locked report is left out of the clients' lists while it is cleaned.
    report->Locked(true);
    if (report->WriteFailed())
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(
            "the clean could not start: the scan's report could not be stored: " + report->WriteFailure()));
    return report;
}

template <class Interface>
void CleanerImpl<Interface>::InitProgress(Context& context) {
    const auto progress = DllHelper::Create<ProgressImpl<IProgress>>();
    progress->ScanMode(CorvaneCommon::ScanMode::Manual);
    progress->ScanType(CorvaneCommon::ScanType::Quick);
    progress->ObjectPath(std::wstring());
    progress->Elapsed(0);
    progress->Position(0);
    progress->Estimated(0);
    context.progress_ = progress;
}

// ---- Progress ---------------------------------------------------------------------------------------------------

template <class Interface>
void CleanerImpl<Interface>::RunProgressThread(Context& context) {
    try {
        CleanEstimate estimate;
        while (!boost::this_thread::interruption_requested() && !stopped_) {
            const float elapsed = context.timer_.ElapsedSeconds();
            const std::uint64_t total = context.total_files_count_.load();
            const std::uint64_t processed = context.scanned_files_count_.load();
            context.progress_->Elapsed(static_cast<std::uint64_t>(elapsed));
            estimate.Measure(elapsed, processed);
            // Rounded up: a clean with objects left never says it has no time left.
            context.progress_->Estimated(
                static_cast<std::uint64_t>(std::ceil(estimate.SecondsLeft(total > processed ? total - processed : 0))));
            // What is done and what is left, as the page tells them.
            context.progress_->Counts(std::min(processed, total), 0);
            context.progress_->ObjectsToClean(total);
            const float position =
                total == 0 ? 0.0f : static_cast<float>(processed) / static_cast<float>(total) * 100.0f;
            // A detection recorded after the count was taken must not push the position past the end.
            context.progress_->Position(std::min(100.0, static_cast<double>(position)));
            signals_->cleanProgressChanged(context.progress_);
            clock_->Sleep(std::chrono::milliseconds(250));
        }
    } catch (const boost::thread_interrupted&) {
    } catch (...) {
        CORVANE_SCANNER_LOG(CleanerFunction, "RunProgressThread", Logger::LevelError, Diagnostic());
    }
}

// ---- Pause ------------------------------------------------------------------------------------------------------

template <class Interface>
void CleanerImpl<Interface>::Pause(Context& context) {
    if (++context.paused_threads_ == context.worker_threads_.load()) {
        CORVANE_SCANNER_LOG(CleanerFunction, "Pause", Logger::LevelInfo, L"Clean paused");
        context.timer_.Stop();
        signals_->cleanPaused();
    }
    pauseEvent_.Wait();
    // A stop wakes the run without resuming it.
    if (--context.paused_threads_ > 0 || stopped_) return;
    CORVANE_SCANNER_LOG(CleanerFunction, "Pause", Logger::LevelInfo, L"Clean resumed");
    context.timer_.Resume();
    signals_->cleanResumed();
}

// ---- The cleaning thread ----------------------------------------------------------------------------------------

template <class Interface>
void CleanerImpl<Interface>::RunCleaningThread(Context& context) {
    const RunLines lines(owner_, context.process_id_);
    // A caller's clean opens each detection's file with the caller's access: what the caller cannot read now is
    // not touched.
    const OpensAsCaller asCaller(context.caller_ ? &*context.caller_ : nullptr);
    try {
        // The connection goes before the engine scanner whose signal it is connected to.
        const EnginePtr engine = CreateMalwareScanner();
        // What the engine changes for a caller (a move to the quarantine) it changes with the caller's access: the
        // caller's identity is this library's thread's alone, so it is handed over.
        if (context.caller_) engine->Options()->ActingUser(AccessOf(*context.caller_));
        const boost::signals2::scoped_connection connection(AttachMalwareScannerSignals(context, engine));
        const auto infectedObjects = context.report_->InfectedObjects();
        CorvaneScannerHistory::IInfectedObjects::Objects objects;
        infectedObjects->QueryNonProcessed(0, infectedObjects->NonProcessedCount(), objects);
        for (const InfectedObjectPtr& object : objects) {
            if (stopped_) break;
            CleanObject(context, engine, object);
            ++context.scanned_files_count_;
        }
    } catch (...) {
        CORVANE_SCANNER_LOG(CleanerFunction, "RunCleaningThread", Logger::LevelError, Diagnostic());
    }
    --context.worker_threads_;
}

template <class Interface>
typename CleanerImpl<Interface>::EnginePtr CleanerImpl<Interface>::CreateMalwareScanner() {
    const auto engineDirector = parameters_->AntiMalwareEngine();
    const EnginePtr engine = engineDirector ? engineDirector->Scanner() : nullptr;
    if (!engine) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("No engine scanner"));
    // The same options whatever scan made the report: the engine must look at the whole file again.
    const auto options = engine->Options();
    options->ScanPacked(true);
    options->ScanArchives(true);
    options->ScanEmail(true);
    options->DeepScan(true);
    options->FollowLinks(false);
    options->ScanProc(false);
    options->ScanCookies(false);
    options->ScanReg(false);
    options->SmartScan(true);
    options->ReportCleanArchiveMembers(true);
    options->CbkFileOnlyStatus(true);
    options->ReportFlagRegistry(true);
    return engine;
}

template <class Interface>
boost::signals2::connection CleanerImpl<Interface>::AttachMalwareScannerSignals(Context& context,
                                                                                const EnginePtr& engine) {
    // The engine scanner holds its signals and they hold the slot: the slot keeps a plain pointer to the scanner,
    // never a counted one, and is disconnected before the scanner goes.
    CorvaneAntiMalwareEngine::IScanner* scanner = engine.get();
    return engine->Signals()->ScanProgress(
        [this, &context, scanner](boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails> details,
                                  ScanAction::Enum* action) { ObjectReported(context, *scanner, details, action); });
}

// The engine reports every object it meets while it scans a detection's file, each detection a first time with its
// verdict and again with what became of it once the engine acted on the action it was handed.
template <class Interface>
void CleanerImpl<Interface>::ObjectReported(
    Context& context, CorvaneAntiMalwareEngine::IScanner& scanner,
    const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails>& details, ScanAction::Enum* action) {
    if (stopped_) {
        try {
            scanner.Options()->StopScan();
        } catch (const boost::exception&) {
            CORVANE_SCANNER_LOG(CleanerFunction, "AttachMalwareScannerSignals", Logger::LevelDebug, Diagnostic());
        }
    }
    try {
        if (details) {
            context.progress_->ObjectPath(details->ObjectPath());
            const auto infectedObjects = context.report_->InfectedObjects();
            const InfectedObjectPtr found = details->InnerObject().empty()
                                                ? infectedObjects->FindByObjectPath(details)
                                                : infectedObjects->FindByObjectPathAndInnerObject(details);
            ScanAction::Enum ignored = ScanAction::None;
            ScanAction::Enum& answer = action ? *action : ignored;
            if (found) {
                switch (details->ObjectStatus()) {
                    case ObjectStatus::Clean:
                        ProcessCleanObject(context, found);
                        break;
                    case ObjectStatus::Infected:
                        ProcessInfectedObject(context, found, answer);
                        GateForCaller(context, details, found, answer);
                        RecordActionNotAvailable(*details, *found);
                        break;
                    case ObjectStatus::Suspicious:
                        ProcessSuspiciousObject(context, found, answer);
                        GateForCaller(context, details, found, answer);
                        RecordActionNotAvailable(*details, *found);
                        break;
                    default:
                        // What the engine made of the object when it applied the action.
                        found->ObjectStatus(details->ObjectStatus());
                        if (details->ObjectStatus() == ObjectStatus::ScanFailed &&
                            found->ActionFailed() == CorvaneScannerHistory::ActionFailedReason::Unknown)
                            found->ActionFailed(StoreRefusal(*details));
                        break;
                }
            }
        }
    } catch (...) {
        CORVANE_SCANNER_LOG(CleanerFunction, "AttachMalwareScannerSignals", Logger::LevelError, Diagnostic());
    }
    if (paused_) Pause(context);
}

template <class Interface>
void CleanerImpl<Interface>::CleanObject(Context& context, const EnginePtr& engine, const InfectedObjectPtr& object) {
    // An earlier object of this run may have settled this one too (a detection inside a file that was moved
    // with its container): it is not cleaned twice.
    const ObjectStatus::Enum status = object->ObjectStatus();
    if ((status != ObjectStatus::Infected && status != ObjectStatus::Suspicious) ||
        object->ScanAction() == ScanAction::Skip)
        return;

    const std::wstring path = object->ObjectPath();
    CORVANE_SCANNER_LOG(CleanerFunction, "RunCleaningThread", Logger::LevelDebug, L"cleaning file. path=" << path);
    HeldObject held;
    switch (HeldObject::Open(Narrow(path), held)) {
        case HeldObject::Opening::Gone:
            SetCorrespondingObjectStatus(object);
            break;
        case HeldObject::Opening::Refused:
            // A link on the way, or no longer a regular file: whatever is there now is not what the scan found.
            CORVANE_SCANNER_LOG(CleanerFunction, "RunCleaningThread", Logger::LevelError,
                                L"Couldn't open object for cleaning. Path: " << StringHelper::LoggedPath(path)
                                                                             << L". Error: "
                                                                             << Wide(std::strerror(held.Error())));
            object->ObjectStatus(ObjectStatus::ScanFailed);
            object->ActionFailed(CorvaneScannerHistory::ActionFailedReason::NotOpened);
            break;
        case HeldObject::Opening::Opened:
            if (IsDetectedFile(object, held)) {
                context.object_changed_ = false;
                CleanFile(context, engine, held, path);
            } else {
                CleanChangedFile(context, engine, held, object);
            }
            break;
    }
}

// Another file is at the detection's path than the scan found: someone else's file took the name, the threat wrote
// itself anew and renamed the copy over the old one, or (where the file system keeps no birth time) the file's change
// time moved. The engine looks at the file held now, and the verdict and the action concern that one file.
template <class Interface>
void CleanerImpl<Interface>::CleanChangedFile(Context& context, const EnginePtr& engine, const HeldObject& held,
                                              const InfectedObjectPtr& object) {
    const std::wstring path = object->ObjectPath();
    CORVANE_SCANNER_LOG(CleanerFunction, "RunCleaningThread", Logger::LevelWarning,
                        L"Object changed since the scan. Scanned again. Path: " << StringHelper::LoggedPath(path));
    context.object_changed_ = true;
    context.held_identity_ = FileIdentityOf(held.File());
    const ObjectStatus::Enum before = object->ObjectStatus();
    const ObjectStatus::Enum verdict = CleanFile(context, engine, held, path);
    context.object_changed_ = false;
    // The engine acted on the detection (deleted or moved the file) or could not read it: that is recorded.
    if (object->ObjectStatus() != before) return;
    // A threat in the file now (maybe under another name inside it than the detection's, or an action the engine
    // cannot carry out): it stays to be cleaned, as the file it now is.
    if (verdict == ObjectStatus::Infected || verdict == ObjectStatus::Suspicious) {
        object->Identity(context.held_identity_);
        return;
    }
    if (verdict == ObjectStatus::Clean) {
        KeepChangedFile(object);
    } else {
        CORVANE_SCANNER_LOG(CleanerFunction, "RunCleaningThread", Logger::LevelError,
                            L"Couldn't scan the changed object. Kept. Path: " << StringHelper::LoggedPath(path));
        object->ObjectStatus(ObjectStatus::ScanFailed);
        object->ActionFailed(CorvaneScannerHistory::ActionFailedReason::EngineFailed);
    }
}

template <class Interface>
void CleanerImpl<Interface>::KeepChangedFile(const InfectedObjectPtr& object) {
    CORVANE_SCANNER_LOG(CleanerFunction, "ProcessCleanObject", Logger::LevelWarning,
                        L"Object changed since the scan and is clean now. Kept. Path: "
                            << StringHelper::LoggedPath(object->ObjectPath()));
    object->ObjectStatus(ObjectStatus::ScanFailed);
    object->ActionFailed(CorvaneScannerHistory::ActionFailedReason::Changed);
}

// A detection recorded before the scanner kept the file's identity has none; for it the rescan alone decides.
template <class Interface>
bool CleanerImpl<Interface>::IsDetectedFile(const InfectedObjectPtr& object, const HeldObject& held) {
    const CorvaneScannerHistory::FileIdentity detected = object->Identity();
    return !detected.Known() || FileIdentityOf(held.File()) == detected;
}

template <class Interface>
ObjectStatus::Enum CleanerImpl<Interface>::CleanFile(Context& context, const EnginePtr& engine, const HeldObject& held,
                                                     const std::wstring& path) {
    CORVANE_SCANNER_LOG(CleanerFunction, "CleanFile", Logger::LevelInfo,
                        L"Clean file. Path: " << StringHelper::LoggedPath(path));
    if (beforeCleanFile_) beforeCleanFile_(held.Path());
    ObjectStatus::Enum status = ObjectStatus::ScanFailed;
    context.held_ = &held;
    context.removal_.reset();
    try {
        ThreatType::Enum threatType = ThreatType::Virus;
        std::wstring threatName;
        // The engine reads what the cleaner opened, and acts on the file only while the path still leads, without
        // a link, to that very file.
        engine->ScanObjectByHandle(HandleOf(held.File()), path, 0, status, threatType, threatName,
                                   static_cast<std::int32_t>(context.process_id_), true);
    } catch (const boost::exception&) {
        CORVANE_SCANNER_LOG(CleanerFunction, "CleanFile", Logger::LevelError, Diagnostic());
        status = ObjectStatus::ScanFailed;
    }
    context.held_ = nullptr;
    RemoveCallersFile(context, held);
    return status;
}

// The file is gone since the scan. Nothing was done to it here, so the detection shows no action either: a status
// of deleted or moved would claim a clean-up (and a quarantine record) that does not exist.
template <class Interface>
void CleanerImpl<Interface>::SetCorrespondingObjectStatus(const InfectedObjectPtr& object) {
    CORVANE_SCANNER_LOG(CleanerFunction, "SetCorrespondingObjectStatus", Logger::LevelInfo,
                        L"Set coresponding object status");
    object->ObjectStatus(ObjectStatus::ScanFailed);
    object->ActionFailed(CorvaneScannerHistory::ActionFailedReason::Gone);
}

// ---- Verdict handlers -------------------------------------------------------------------------------------------

// The engine reports the threat again, still there, when it could not carry out the action chosen for it (it cannot
// disinfect what it detects): the record says so, so the report and the results name why the threat is left.
// Why the engine's action failed, as its flags tell: a quarantine that holds all it keeps for the file's owner, a
// disk without room for it, a file that was no longer as scanned, or one the clean's user may not take away, is told
// as such; anything else is the engine's failure.
template <class Interface>
CorvaneScannerHistory::ActionFailedReason::Enum CleanerImpl<Interface>::StoreRefusal(
    const CorvaneAntiMalwareEngine::IObjectDetails& details) {
    const std::int32_t flags = details.ScanStatusFlags();
    if (flags & THREAT_SCANNER_SCAN_FLAG_QUARANTINE_FULL)
        return CorvaneScannerHistory::ActionFailedReason::QuarantineFull;
    if (flags & THREAT_SCANNER_SCAN_FLAG_USERS_QUARANTINE_FULL)
        return CorvaneScannerHistory::ActionFailedReason::UsersQuarantineFull;
    if (flags & THREAT_SCANNER_SCAN_FLAG_DISK_FULL) return CorvaneScannerHistory::ActionFailedReason::DataDiskFull;
    // The file was not what was scanned by the time it was taken (replaced, or grown while the store copied it).
    if (flags & THREAT_SCANNER_SCAN_FLAG_OBJECT_CHANGED) return CorvaneScannerHistory::ActionFailedReason::Changed;
    if (flags & THREAT_SCANNER_SCAN_FLAG_NOT_PERMITTED) return CorvaneScannerHistory::ActionFailedReason::NotPermitted;
    return CorvaneScannerHistory::ActionFailedReason::EngineFailed;
}

template <class Interface>
void CleanerImpl<Interface>::RecordActionNotAvailable(const CorvaneAntiMalwareEngine::IObjectDetails& details,
                                                      CorvaneScannerHistory::IInfectedObject& object) {
    if ((details.ScanStatusFlags() & THREAT_SCANNER_SCAN_FLAG_ACTION_NOT_AVAILABLE) &&
        object.ActionFailed() == CorvaneScannerHistory::ActionFailedReason::Unknown)
        object.ActionFailed(CorvaneScannerHistory::ActionFailedReason::EngineFailed);
}

template <class Interface>
void CleanerImpl<Interface>::ProcessInfectedObject(const Context& context, const InfectedObjectPtr& object,
                                                   ScanAction::Enum& action) {
    // A threat in a file that took the detected one's place is a detection of that file.
    if (context.object_changed_) object->Identity(context.held_identity_);
    const ScanAction::Enum scanAction = object->ScanAction();
    CORVANE_SCANNER_LOG(CleanerFunction, "ProcessInfectedObject", Logger::LevelInfo,
                        L"Process infected object. Object path: " << StringHelper::LoggedPath(object->ObjectPath())
                                                                  << L". Scan action: "
                                                                  << static_cast<std::int32_t>(scanAction));
    action = scanAction;
}

template <class Interface>
void CleanerImpl<Interface>::ProcessSuspiciousObject(const Context& context, const InfectedObjectPtr& object,
                                                     ScanAction::Enum& action) {
    if (context.object_changed_) object->Identity(context.held_identity_);
    const ScanAction::Enum scanAction = object->ScanAction();
    CORVANE_SCANNER_LOG(CleanerFunction, "ProcessSuspiciousObject", Logger::LevelInfo,
                        L"Process suspicious object. Object path: " << StringHelper::LoggedPath(object->ObjectPath())
                                                                    << L". Scan action: "
                                                                    << static_cast<std::int32_t>(scanAction));
    action = scanAction;
}

// The engine no longer finds a threat in a file the report lists. Whatever the chosen action, the file is not
// touched: the action was chosen for a threat, and a file without one is somebody's data. The engine is left
// nothing to do. Only the very file the scan found is recorded Clean.
template <class Interface>
void CleanerImpl<Interface>::ProcessCleanObject(const Context& context, const InfectedObjectPtr& object) {
    // Another file than the detected one: what the whole file is decides, once the engine is done with it.
    if (context.object_changed_) return;
    CORVANE_SCANNER_LOG(CleanerFunction, "ProcessCleanObject", Logger::LevelInfo,
                        L"Process clean object. Object path: " << StringHelper::LoggedPath(object->ObjectPath())
                                                               << L". Scan action: "
                                                               << static_cast<std::int32_t>(object->ScanAction()));
    CORVANE_SCANNER_LOG(CleanerFunction, "ProcessCleanObject", Logger::LevelInfo, L"Object no longer infected. Kept");
    object->ObjectStatus(ObjectStatus::Clean);
}

// ---- A caller's clean -------------------------------------------------------------------------------------------

template <class Interface>
void CleanerImpl<Interface>::GateForCaller(
    Context& context, const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails>& details,
    const InfectedObjectPtr& object, ScanAction::Enum& action) {
    if (!context.caller_ || !context.held_) return;
    if (action == ScanAction::None || action == ScanAction::Skip || action == ScanAction::Default) return;
    // The caller may not: nothing is done, and the record says so.
    const auto refuse = [&] {
        object->ObjectStatus(ObjectStatus::ScanFailed);
        object->ActionFailed(CorvaneScannerHistory::ActionFailedReason::NotPermitted);
        action = ScanAction::None;
    };
    // A second name of another user's file (a hard link made where the system allows it) lies in a folder the
    // caller may change, but no action of the caller's changes the file under its other names: nothing is done,
    // and the record says why.
    struct stat file {};
    if (::fstat(context.held_->File(), &file) != 0 ||
        !FileSystemHelper::MayTakeAwayFor(context.caller_->uid, file.st_uid,
                                          static_cast<std::uint64_t>(file.st_nlink))) {
        CORVANE_SCANNER_LOG(CleanerFunction, "RunCleaningThread", Logger::LevelWarning,
                            L"Not cleaned: the file is user " << file.st_uid << L"'s and has other names, which user "
                                                              << context.caller_->uid << L" may not change. Path: "
                                                              << StringHelper::LoggedPath(object->ObjectPath()));
        refuse();
        return;
    }
    switch (action) {
        case ScanAction::Delete:
            // The engine deletes no part of a container alone; the caller's child would take the whole file.
            if (!details->InnerObject().empty()) return;
            context.removal_ = object;
            action = ScanAction::None;
            return;
        case ScanAction::QuarMove:
        case ScanAction::QuarMoveArch:
            if (context.held_->MayRemoveAsCaller(*context.caller_)) return;
            CORVANE_SCANNER_LOG(CleanerFunction, "RunCleaningThread", Logger::LevelWarning,
                                L"Not moved to the quarantine: user "
                                    << context.caller_->uid << L" may not remove the file. Path: "
                                    << StringHelper::LoggedPath(object->ObjectPath()));
            refuse();
            return;
        default:
            return;
    }
}

template <class Interface>
void CleanerImpl<Interface>::RemoveCallersFile(Context& context, const HeldObject& held) {
    if (!context.removal_) return;
    const InfectedObjectPtr object = std::move(context.removal_);
    context.removal_.reset();
    CorvaneScannerHistory::ActionFailedReason::Enum why = CorvaneScannerHistory::ActionFailedReason::Unknown;
    switch (held.RemoveAsCaller(*context.caller_)) {
        case HeldObject::Removal::Removed:
            object->ObjectStatus(ObjectStatus::Deleted);
            return;
        case HeldObject::Removal::Changed:
            CORVANE_SCANNER_LOG(
                CleanerFunction, "RunCleaningThread", Logger::LevelWarning,
                L"Not deleted: the object changed. Path: " << StringHelper::LoggedPath(object->ObjectPath()));
            why = CorvaneScannerHistory::ActionFailedReason::Changed;
            break;
        case HeldObject::Removal::Failed:
            CORVANE_SCANNER_LOG(CleanerFunction, "RunCleaningThread", Logger::LevelWarning,
                                L"Not deleted: user " << context.caller_->uid << L" may not remove the file. Path: "
                                                      << StringHelper::LoggedPath(object->ObjectPath()));
            why = CorvaneScannerHistory::ActionFailedReason::NotPermitted;
            break;
    }
    object->ObjectStatus(ObjectStatus::ScanFailed);
    object->ActionFailed(why);
}

template class CleanerImpl<ICleaner>;

}  // namespace Detail
}  // namespace CorvaneScanner
