// Real-time protection's director: the on-access filter's start and end, the options, the cleaning threads and
// the on-access road (the filter's callbacks, the engines per thread, the quick-check store). It stays whole
// because the callbacks, the cleaning threads and the start-up share the director's state, and the template is
// instantiated once, here.

#include "DirectorImpl.h"

#include "CorvaneDefinitionsUpdater/DefinitionsLocations.h"
#include "DetectionDetails.h"
#include "ExceptionHelper/Exception.h"
#include "FileSystemHelper/Descriptor.h"
#include "FileSystemHelper/OpenObject.h"
#include "FileSystemHelper/OpensAsUser.h"
#include "FileSystemHelper/SameFile.h"
#include "FileSystemHelper/UserAccess.h"
#include "GzfltService.h"
#include "Log.h"
#include "Logger/LinesOnBehalf.h"
#include "NTPath.h"
#include "PlatformHelpers/DigitalSignatureHelper/MakerSignature.h"
#include "PlatformHelpers/SystemHelper/SafeModeGuard.h"
#include "ProcessHelper/MemoryUse.h"
#include "ProcessHelper/ThreadPriority.h"
#include "StringHelper/LoggedPath.h"
#include "StringHelper/StringHelper.h"
#include "TimeHelper/Clock.h"
#include "VendorSdk/ThreatScanner.h"

#include <boost/chrono/duration.hpp>
#include <boost/exception/diagnostic_information.hpp>
#include <boost/scope_exit.hpp>
#include <boost/throw_exception.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CorvaneRealTimeProtection {
namespace Detail {

namespace {

using ModuleInit = DllHelper::Detail::DllFunction<GzfltModuleInit_t, 1>;
using ModuleCleanup = DllHelper::Detail::DllFunction<GzfltModuleCleanup_t, 1>;

// How long the cleaning threads wait with nothing to clean before they give the memory of a flood back.
constexpr boost::chrono::seconds IdleBeforeTrim(2);

// The excluded programs as the minifilter takes them: one text of NUL-separated paths (sent with its own NUL).
std::u16string ExcludedProgramsText(const std::vector<std::wstring>& programs) {
    std::u16string text;
    for (const std::wstring& program : programs) {
        if (!text.empty()) text.push_back(u'\0');
        text += StringHelper::ToUtf16(program);
    }
    return text;
}

// Whose access every step on a detected file takes: its owner's as the scan found it, the service's own for root's
// files, and the overflow user's (the least any user has) for an owner that is not known.
std::optional<FileSystemHelper::UserAccess> AccessOfOwner(std::uint32_t owner) {
    constexpr std::uint32_t OverflowUser = 65534;
    if (owner == 0) return std::nullopt;
    return FileSystemHelper::AccessOfUser(owner == UnknownOwner ? OverflowUser : owner);
}

// The maker test of a detected file, with the access of the file's owner as the scan found it: the bytes of the
// descriptor the detection was found through, or reached again as that very file (the signature beside it is read by
// path, through the one open function, so a folder on the way swapped for a link, or a FIFO or device put at the
// name, is never opened, and nothing the owner could not read is read for them).
bool SignedByMaker(int descriptor, const std::wstring& path, std::uint32_t owner) {
    const FileSystemHelper::OpensAsUser asOwner(AccessOfOwner(owner));
    return DigitalSignatureHelper::IsSignedByMaker(descriptor, StringHelper::ToNarrow(path));
}

}  // namespace

boost::filesystem::path EngineFolder() {
    return CorvaneDefinitionsUpdater::DefinitionsLocations::EngineFolder(
        CorvaneDefinitionsUpdater::ComponentType::AntiMalware);
}

template <class Interface>
DirectorImpl<Interface>::DirectorImpl(boost::intrusive_ptr<IParameters> parameters)
    : parameters_(std::move(parameters)) {
    try {
        SystemHelper::SafeModeGuard guard("CorvaneRealTimeProtection can't be loaded in safe mode.");
        Init();
    } catch (const std::exception&) {
        const std::string diagnostic = boost::current_exception_diagnostic_information();
        // Nothing of a half-made director may outlive it: its threads end, and a started minifilter is taken
        // down before its library goes with the members.
        Stop();
        Join();
        if (functions_) DeInit();
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(diagnostic));
    }
}

template <class Interface>
DirectorImpl<Interface>::~DirectorImpl() {
    Stop();
    Join();
    DeInit();
    infectedObjects_.Clear();
    std::lock_guard<std::recursive_mutex> lock(detectionLock_);
    pendingClose_.clear();
}

template <class Interface>
void DirectorImpl<Interface>::Init() {
    ValidateParameters();
    signals_ = DllHelper::Create<SignalsImpl>();
    BindNtdllFunctions();
    StartGzflt();
    CreateInfectedObjectsAvailableEvent();
    StartCleaningThreads();
    ProtectItself(true, functions_, selfProtection_);
}

template <class Interface>
void DirectorImpl<Interface>::ValidateParameters() {
    if (!parameters_->AntiMalwareEngine()) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("No antimalware engine"));
}

template <class Interface>
void DirectorImpl<Interface>::BindNtdllFunctions() {
    ntdll_ = boost::make_shared<DllHelper::Dll>("ntdll.dll");
    ntClose_.emplace(ntdll_, "NtClose");
    ntMapViewOfSection_.emplace(ntdll_, "NtMapViewOfSection");
    ntUnmapViewOfSection_.emplace(ntdll_, "NtUnmapViewOfSection");
}

template <class Interface>
void DirectorImpl<Interface>::InitGzfltLibrary() {
    const boost::filesystem::path library = EngineFolder() / "gzfltum.dll";
    gzflt_ = boost::make_shared<DllHelper::Dll>(library);
    _GZFLT_FUNCTIONS* table = nullptr;
    const std::int32_t status = ModuleInit(gzflt_, "module_init")(&table);
    if (status != 0) Throw("Couldn't init gzfltum library", status);
    // A library that reports success without a table has not started.
    if (!table) Throw("Couldn't init gzfltum library", status);
    // The library owns the table until module_cleanup.
    functions_ = GzfltFunctionsPtr(table, [](_GZFLT_FUNCTIONS*) {});
}

template <class Interface>
void DirectorImpl<Interface>::CleanupGzflt() {
    try {
        ModuleCleanup(gzflt_, "module_cleanup")();
        functions_.reset();
        gzflt_.reset();
    } catch (const std::exception&) {
        CORVANE_RTP_LOG(Logger::LevelError, StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    }
}

template <class Interface>
void DirectorImpl<Interface>::StartGzflt() {
    InitGzfltLibrary();
    std::int32_t status = functions_->InitFeature(GZFLT_FEATURE_FILES);
    if (status != 0) {
        // Once: the driver service and its data are put back, and the library is started anew.
        CleanupGzflt();
        CreateGzfltService();
        WriteGzfltRegistryData();
        InitGzfltLibrary();
        status = functions_->InitFeature(GZFLT_FEATURE_FILES);
        if (status != 0) Throw("Couldn't init feature files", status);
    }
    if ((status = functions_->StartFeature(GZFLT_FEATURE_FILES)) != 0) Throw("Couldn't start feature files", status);
    if ((status = functions_->InitFeature(GZFLT_FEATURE_ASYNC)) != 0) Throw("Couldn't init feature async", status);
    if ((status = functions_->StartFeature(GZFLT_FEATURE_ASYNC)) != 0) Throw("Couldn't start feature async", status);
    if ((status = functions_->SetCallback(GZFLT_CALLBACK_FILE_CLOSE, reinterpret_cast<void*>(&GzCbkFileCloseHandle),
                                          this)) != 0)
        Throw("Couldn't set file close handle callback", status);
    if ((status = functions_->InitFeature(GZFLT_FEATURE_SETOPT)) != 0) Throw("Couldn't init feature setopt", status);
    if ((status = functions_->StartFeature(GZFLT_FEATURE_SETOPT)) != 0) Throw("Couldn't start feature setopt", status);
    std::uint64_t normalThreads = 0;
    status = functions_->GetOption(GZFLT_OPTION_NORMAL_THREADS, &normalThreads);
    if (status != 0 || normalThreads == 0) Throw("Couldn't get n threads", status);
    std::uint64_t lowThreads = 0;
    status = functions_->GetOption(GZFLT_OPTION_LOW_THREADS, &lowThreads);
    if (status != 0 || lowThreads == 0) Throw("Couldn't get low threads", status);
    CreateOptions();
    // The programs the administrator excluded in the driver's parameters; an empty text clears the list.
    const std::u16string programs = ExcludedProgramsText(ReadExcludedPrograms());
    status = functions_->SetOptionData(GZFLT_OPTION_EXCLUDE_PROGRAMS, programs.c_str(),
                                       static_cast<std::uint32_t>((programs.size() + 1) * sizeof(char16_t)));
    LogError(L"Couldn't set excluded programs option", status);
    CreateScanners(parameters_->AntiMalwareEngine(), functions_.get(), normalThreads + lowThreads, scannersPool_);
    if ((status = functions_->SetCallback(GZFLT_CALLBACK_SCAN_TIMEOUT, reinterpret_cast<void*>(&GzCbkScanTimeout),
                                          this)) != 0)
        Throw("Couldn't set scan timeout callback", status);
    if ((status =
             functions_->SetCallback(GZFLT_CALLBACK_SCAN_OBJECT, reinterpret_cast<void*>(&GzCbkScanObject), this)) != 0)
        Throw("Couldn't set scan object callback", status);
    if ((status = functions_->SetOption(GZFLT_OPTION_START_REQUEST_THREADS, 1)) != 0)
        Throw("Couldn't start files rq threads", status);
    if ((status = functions_->SetOption(GZFLT_OPTION_START_WORKER_THREADS, 1)) != 0)
        Throw("Couldn't start files worker threads", status);
}

template <class Interface>
void DirectorImpl<Interface>::CreateOptions() {
    options_ = OptionsImpl::Create(functions_, signals_, parameters_->IgnoreList());
    advanced_.Load(options_);
}

template <class Interface>
void DirectorImpl<Interface>::CreateInfectedObjectsAvailableEvent() {
    infectedObjectsAvailable_ = std::make_shared<ProcessHelper::Event>(false, false);
}

template <class Interface>
void DirectorImpl<Interface>::StartCleaningThreads() {
    for (int i = 0; i < 3; ++i)
        cleaningThreads_.create_thread([this] {
            if (const int error = ProcessHelper::SetLowestThreadPriority())
                CORVANE_RTP_LOG(Logger::LevelDebug, L"error. couldn't set thread priority. error=" << error);
            CleaningThread();
        });
}

template <class Interface>
void DirectorImpl<Interface>::CleaningThread() {
    namespace Engine = CorvaneAntiMalwareEngine;
    try {
        const boost::intrusive_ptr<Engine::IScanner> scanner = CreateCleaningScanner();
        const boost::intrusive_ptr<Engine::IOptions> options = scanner->Options();
        options->ReportCleanArchiveMembers(true);
        options->CbkFileOnlyStatus(true);
        options->ReportFlagRegistry(true);
        // The detection the engine reported last on this thread, until its outcome arrives, and the detection being
        // cleaned (its owner and whose name its path is).
        boost::intrusive_ptr<Engine::IObjectDetails> current;
        InfectedObject cleaned;
        const boost::signals2::scoped_connection connection = scanner->Signals()->ScanProgress(
            [this, &current, &cleaned](boost::intrusive_ptr<Engine::IObjectDetails> details,
                                       Engine::ScanAction::Enum* action) {
                OnCleaningDetails(current, cleaned, details, action);
            });
        while (!boost::this_thread::interruption_requested()) {
            TellRefusals();
            std::unique_ptr<InfectedObject> object = infectedObjects_.Take();
            if (!object) {
                // Once a flood of detections has been dealt with and none came for a while, what the queue and the
                // scans held is given back: the allocator keeps freed memory otherwise.
                if (!infectedObjectsAvailable_->WaitFor(IdleBeforeTrim) &&
                    infectedObjects_.TakePeakBytes() >= ProcessHelper::LargeConnectionBytes)
                    ProcessHelper::ReturnFreedMemory();
                continue;
            }
            // A detection left unanswered by an earlier object is never reported with this one's outcome.
            current.reset();
            cleaned.owner = object->owner;
            cleaned.otherNamespace = object->otherNamespace;
            const Logger::LinesOnBehalf onBehalf(Logger::LineOwner{object->owner, 0});
            // Waits (an interruption point) while another thread cleans the same path; released however the
            // cleaning ends.
            {
                boost::unique_lock<boost::mutex> lock(cleaningLock_);
                cleaningDone_.wait(lock, [&] { return cleaningPaths_.count(object->path) == 0; });
                cleaningPaths_.insert(object->path);
            }
            BOOST_SCOPE_EXIT_ALL(this, &object) {
                {
                    const boost::lock_guard<boost::mutex> lock(cleaningLock_);
                    cleaningPaths_.erase(object->path);
                }
                cleaningDone_.notify_all();
            };
            try {
                if (object->objectType == Engine::ObjectType::File) {
                    CleanFile(*object, scanner);
                } else {
                    // A boot sector is the machine's: the service's own access.
                    advanced_.SetAdvancedOptions(scanner);
                    options->ActingUser(std::nullopt);
                    CORVANE_RTP_LOG(Logger::LevelDebug, L"cleaning object. path=" << object->path);
                    scanner->ScanObject(object->objectType, object->path,
                                        static_cast<std::int32_t>(object->engineValue), 0, true);
                }
            } catch (const std::exception& error) {
                CORVANE_RTP_LOG(Logger::LevelDebug, L"error. " << StringHelper::ToWide(error.what()));
            }
            // The engine could not act on the detection (libclamav cannot disinfect; boot sectors are never moved):
            // it is reported as failed, never left in silence.
            if (current) {
                const Engine::ScanAction::Enum configured = advanced_.CurrentScanAction();
                signals_->scanFailed(configured, StringHelper::ToNarrow(current->ObjectPath()), current->InnerObject());
                AddHistoryRecord(current, configured, cleaned);
                current.reset();
            }
        }
    } catch (const boost::thread_interrupted&) {
    } catch (const std::exception& error) {
        CORVANE_RTP_LOG(Logger::LevelDebug, L"error. " << StringHelper::ToWide(error.what()));
    }
    // One set of the auto-reset event wakes one thread: each that leaves wakes the next.
    infectedObjectsAvailable_->Set();
}

template <class Interface>
void DirectorImpl<Interface>::CleanFile(const InfectedObject& object,
                                        const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner>& scanner) {
    CORVANE_RTP_LOG(Logger::LevelDebug, L"reaching detected file. path=" << object.path);
    const std::optional<FileSystemHelper::UserAccess> access = AccessOfOwner(object.owner);
    // The name is the opener's: it leads to the detected file here, reached with its owner's access, or to nothing
    // the cleaning may touch (another file put there, another user's folder a user bound at that path in a
    // namespace of its own, a file moved away).
    FileSystemHelper::Descriptor file;
    int error = ESTALE;
    if (object.identified) {
        const FileSystemHelper::OpensAsUser asOwner(access);
        file = FileSystemHelper::ReopenSameFile(StringHelper::ToNarrow(object.path), object.device, object.inode);
        error = errno;
    }
    if (!file.Valid()) {
        // A file of the service's own namespace that is simply gone was taken away already (by the cleaning of an
        // earlier detection of it, or by its owner): there is nothing to tell.
        if (error == ENOENT && !object.otherNamespace) {
            CORVANE_RTP_LOG(Logger::LevelDebug, L"detected file is gone. path=" << object.path);
            return;
        }
        CORVANE_RTP_LOG(Logger::LevelWarning,
                        L"Not cleaned: the name no longer leads to the detected file of user "
                            << object.owner << (object.otherNamespace ? L" (a name of another mount namespace)" : L"")
                            << L". path=" << StringHelper::LoggedPath(object.path) << L". error=" << error);
        RecordNotCleaned(object, CorvaneRealTimeProtectionHistory::NotCleaned::Changed, 1);
        return;
    }
    if (SignedByMaker(file.Get(), object.path, object.owner)) {
        CORVANE_RTP_LOG(Logger::LevelDebug, L"tallomir digital signature is valid. path=" << object.path);
        return;
    }
    CORVANE_RTP_LOG(Logger::LevelDebug, L"failed to check digital signature. path=" << object.path);
    advanced_.SetAdvancedOptions(scanner);
    // What the engine changes of the file (a deletion, a move to the quarantine), it changes with the owner's access:
    // the module's own identity does not reach the engine's library.
    scanner->Options()->ActingUser(access);
    CORVANE_RTP_LOG(Logger::LevelDebug, L"cleaning object. path=" << object.path);
    // The engine reads the descriptor reached here, and acts only while the name still leads to that file.
    namespace Engine = CorvaneAntiMalwareEngine;
    Engine::ObjectStatus::Enum status = Engine::ObjectStatus::Clean;
    Engine::ThreatType::Enum threatType = Engine::ThreatType::Virus;
    std::wstring threatName;
    scanner->ScanObjectByHandle(reinterpret_cast<void*>(static_cast<std::intptr_t>(file.Get())), object.path,
                                static_cast<std::int32_t>(object.engineValue), status, threatType, threatName, 0, true);
}

template <class Interface>
void DirectorImpl<Interface>::RecordNotCleaned(const InfectedObject& object,
                                               CorvaneRealTimeProtectionHistory::NotCleaned::Enum reason,
                                               std::uint64_t count) {
    using CorvaneRealTimeProtectionHistory::NotCleaned;
    namespace Engine = CorvaneAntiMalwareEngine;
    const Engine::ScanAction::Enum configured = advanced_.CurrentScanAction();
    // The refusals are counted in one record of the owner's that names none of their files.
    const bool refusals = reason == NotCleaned::QueueFull;
    const auto details = DllHelper::Create<DetectionDetails>(
        object, refusals ? std::wstring() : object.path, Engine::ObjectStatus::ScanFailed,
        refusals ? THREAT_SCANNER_SCAN_FLAG_ACTION_FAILED
                 : THREAT_SCANNER_SCAN_FLAG_ACTION_FAILED | THREAT_SCANNER_SCAN_FLAG_OBJECT_CHANGED);
    CorvaneRealTimeProtectionHistory::DetectionNote note;
    note.otherNamespace = object.otherNamespace;
    note.notCleaned = reason;
    note.count = count;
    if (const auto history = parameters_->RealTimeProtectionHistory())
        history->AddRecord(details, configured, object.owner, note);
    signals_->detectionNotCleaned(configured, StringHelper::ToNarrow(object.path), std::wstring(), object.owner);
}

template <class Interface>
void DirectorImpl<Interface>::NoteRefusal(std::unique_ptr<InfectedObject> object) {
    object->descriptor = FileSystemHelper::Descriptor();
    {
        std::lock_guard<std::mutex> lock(refusalsLock_);
        Refusals& tally = refusals_[object->owner];
        if (!tally.first) tally.first = std::move(object);
        ++tally.count;
        anyRefusals_ = true;
    }
    infectedObjectsAvailable_->Set();
}

template <class Interface>
void DirectorImpl<Interface>::TellRefusals() {
    if (!anyRefusals_) return;
    std::map<std::uint32_t, Refusals> told;
    {
        std::lock_guard<std::mutex> lock(refusalsLock_);
        // A flood refused on and on is told once a second, not once for each file the threads clean meanwhile; an
        // idle thread looks again within the two seconds it waits.
        const auto now = TimeHelper::Clock::System()->Steady();
        if (!anyRefusals_ || now - refusalsTold_ < std::chrono::seconds(1)) return;
        refusalsTold_ = now;
        told.swap(refusals_);
        anyRefusals_ = false;
    }
    for (const auto& [owner, tally] : told) {
        const Logger::LinesOnBehalf onBehalf(Logger::LineOwner{owner, 0});
        CORVANE_RTP_LOG(Logger::LevelWarning,
                        tally.count << L" detections of the files of user " << owner
                                    << L" were not cleaned: the cleaning queue holds all it keeps for them, and the "
                                       L"files stay refused at every open. The first: "
                                    << StringHelper::LoggedPath(tally.first->path));
        RecordNotCleaned(*tally.first, CorvaneRealTimeProtectionHistory::NotCleaned::QueueFull, tally.count);
    }
}

template <class Interface>
boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner> DirectorImpl<Interface>::CreateCleaningScanner() {
    const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner> scanner =
        parameters_->AntiMalwareEngine()->Scanner();
    const auto options = scanner->Options();
    const bool archives = advanced_.ScanArchivedFiles();
    const bool emails = advanced_.ScanEmails();
    const bool deep = advanced_.DeepScan();
    const bool smart = advanced_.SmartScan();
    options->ScanPacked(true);
    options->ScanArchives(archives);
    options->ScanEmail(emails);
    options->DeepScan(deep);
    options->FollowLinks(false);
    options->ScanProc(false);
    options->ScanCookies(false);
    options->ScanReg(false);
    options->SmartScan(smart);
    options->SystemFileCache(true);
    return scanner;
}

template <class Interface>
void DirectorImpl<Interface>::OnCleaningDetails(
    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails>& current, const InfectedObject& object,
    const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails>& details,
    CorvaneAntiMalwareEngine::ScanAction::Enum* action) {
    namespace Engine = CorvaneAntiMalwareEngine;
    const Engine::ObjectStatus::Enum status = details->ObjectStatus();
    CORVANE_RTP_LOG(Logger::LevelDebug, L"Cleaning file " << details->ObjectPath() << L" | " << details->InnerObject()
                                                          << L" status = " << Engine::ObjectStatus::ToString(status));
    const Engine::ScanAction::Enum configured = advanced_.CurrentScanAction();
    if (status == Engine::ObjectStatus::Infected || status == Engine::ObjectStatus::Suspicious) {
        // The same object reported again is the engine's answer that the action could not be taken: it is
        // reported as failed here, so no later object's outcome (a clean archive member) is taken for its own.
        if (current && current->ObjectPath() == details->ObjectPath() &&
            current->InnerObject() == details->InnerObject()) {
            CORVANE_RTP_LOG(Logger::LevelDebug, L"path=" << current->ObjectPath() << L". action not taken. status="
                                                         << Engine::ObjectStatus::ToString(status));
            signals_->scanFailed(configured, StringHelper::ToNarrow(current->ObjectPath()), current->InnerObject());
            AddHistoryRecord(details, configured, object);
            current.reset();
            return;
        }
        current = details;
        if (action) *action = configured;
        return;
    }
    if (!current) return;
    CORVANE_RTP_LOG(Logger::LevelDebug,
                    L"path=" << current->ObjectPath() << L". status=" << Engine::ObjectStatus::ToString(status));
    const boost::filesystem::path path = StringHelper::ToNarrow(current->ObjectPath());
    const std::wstring& inner = current->InnerObject();
    switch (status) {
        case Engine::ObjectStatus::Moved:
        case Engine::ObjectStatus::MovedReboot:
            signals_->threatQuarantined(path, inner);
            break;
        case Engine::ObjectStatus::Clean:
        case Engine::ObjectStatus::Disinfected:
            if (functions_->InvalidateCache(StringHelper::ToUtf16(current->ObjectPath()).c_str()) != 0)
                CORVANE_RTP_LOG(Logger::LevelDebug,
                                L"error. couldn't invalidate cache for file. path=" << current->ObjectPath());
            signals_->threatDisinfected(path, inner);
            break;
        case Engine::ObjectStatus::Deleted:
        case Engine::ObjectStatus::DeletedReboot:
            signals_->threatDeleted(path, inner);
            break;
        case Engine::ObjectStatus::ScanFailed:
            signals_->scanFailed(configured, path, inner);
            if (action) *action = Engine::ScanAction::Abort;
            break;
        default:
            break;
    }
    AddHistoryRecord(details, configured, object);
    current.reset();
}

template <class Interface>
void DirectorImpl<Interface>::AddHistoryRecord(
    const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails>& details,
    CorvaneAntiMalwareEngine::ScanAction::Enum action, const InfectedObject& object) {
    CorvaneRealTimeProtectionHistory::DetectionNote note;
    note.otherNamespace = object.otherNamespace;
    if (const auto history = parameters_->RealTimeProtectionHistory())
        history->AddRecord(details, action, object.owner, note);
}

template <class Interface>
void DirectorImpl<Interface>::Stop() {
    cleaningThreads_.interrupt_all();
    if (infectedObjectsAvailable_) infectedObjectsAvailable_->Set();
}

template <class Interface>
void DirectorImpl<Interface>::Join() {
    cleaningThreads_.join_all();
}

template <class Interface>
void DirectorImpl<Interface>::DeInit() {
    try {
        if (selfProtection_) ProtectItself(false, functions_, selfProtection_);
        if (const auto engine = parameters_->AntiMalwareEngine())
            CORVANE_RTP_LOG(Logger::LevelInfo, L"DisableGZfltIntegration result=" << engine->DisableGZfltIntegration());
        if (!functions_) return;
        LogError(L"Couldn't set FILTER_ALLOW_UNLOAD option",
                 functions_->SetOption(GZFLT_OPTION_FILTER_ALLOW_UNLOAD, 1));
        LogError(L"Couldn't set SCAN_FILES option", functions_->SetOption(GZFLT_OPTION_SCAN_FILES, 0));
        LogError(L"Couldn't set SCAN_NETWORK_FILES option", functions_->SetOption(GZFLT_OPTION_SCAN_NETWORK_FILES, 0));
        functions_->RemoveCallback(GZFLT_CALLBACK_SCAN_OBJECT, reinterpret_cast<void*>(&GzCbkScanObject));
        functions_->RemoveCallback(GZFLT_CALLBACK_FILE_CLOSE, reinterpret_cast<void*>(&GzCbkFileCloseHandle));
        LogError(L"Couldn't set CLEAR_EXCLUDE_SCAN_PATH_LIST option",
                 functions_->SetOption(GZFLT_OPTION_CLEAR_EXCLUDE_SCAN_PATH_LIST, 1));
        LogError(L"Couldn't set CLEAR_EXCLUDE_SCAN_EXT_LIST_LOCAL option",
                 functions_->SetOption(GZFLT_OPTION_CLEAR_EXCLUDE_SCAN_EXT_LIST_LOCAL, 1));
        LogError(L"Couldn't set CLEAR_SCAN_CACHE option", functions_->SetOption(GZFLT_OPTION_CLEAR_SCAN_CACHE, 1));
        LogError(L"Couldn't set CLEAR_NETWORK_SCAN_CACHE option",
                 functions_->SetOption(GZFLT_OPTION_CLEAR_NETWORK_SCAN_CACHE, 1));
        LogError(L"Couldn't set CLEAR_EXCLUDE_SCAN_EXT_LIST_NET option",
                 functions_->SetOption(GZFLT_OPTION_CLEAR_EXCLUDE_SCAN_EXT_LIST_NET, 1));
        LogError(
            L"Couldn't set GZ_FILTER_REMOVE_PROTECT_PROCESS_PID option",
            functions_->SetOption(GZFLT_OPTION_REMOVE_PROTECT_PROCESS_PID, static_cast<std::uint64_t>(::getpid())));
        for (const std::uint32_t feature : {GZFLT_FEATURE_FILES, GZFLT_FEATURE_ASYNC, GZFLT_FEATURE_SETOPT}) {
            functions_->StopFeature(feature);
            functions_->UninitFeature(feature);
        }
        ModuleCleanup(gzflt_, "module_cleanup")();
    } catch (const std::exception&) {
        CORVANE_RTP_LOG(Logger::LevelError, StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    }
}

template <class Interface>
void DirectorImpl<Interface>::Throw(const std::string& text, std::int32_t status) {
    BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(text + ". Error: " + std::to_string(status)));
}

template <class Interface>
void DirectorImpl<Interface>::LogError(const wchar_t* message, std::int32_t status) {
    if (status != 0) CORVANE_RTP_LOG(Logger::LevelError, message << L". Error: " << status);
}

// ---- The interface ----------------------------------------------------------------------------------------------

template <class Interface>
boost::intrusive_ptr<ISignals> DirectorImpl<Interface>::Signals() {
    return signals_;
}

template <class Interface>
boost::intrusive_ptr<IOptions> DirectorImpl<Interface>::Options() {
    return options_;
}

template <class Interface>
void DirectorImpl<Interface>::SmartScan(bool enable) {
    advanced_.SmartScan(enable);
}

template <class Interface>
void DirectorImpl<Interface>::DeepScan(bool enable) {
    advanced_.DeepScan(enable);
}

template <class Interface>
void DirectorImpl<Interface>::ScanEmails(bool enable) {
    advanced_.ScanEmails(enable);
}

template <class Interface>
void DirectorImpl<Interface>::ScanBootSectors(bool enable) {
    advanced_.ScanBootSectors(enable);
}

template <class Interface>
void DirectorImpl<Interface>::ScanArchivedFiles(bool enable) {
    advanced_.ScanArchivedFiles(enable);
}

template <class Interface>
void DirectorImpl<Interface>::ScanAction(CorvaneAntiMalwareEngine::ScanAction::Enum action) {
    advanced_.ScanAction(action);
}

template <class Interface>
bool DirectorImpl<Interface>::ScanArchivedFiles() {
    return advanced_.ScanArchivedFiles();
}

template <class Interface>
bool DirectorImpl<Interface>::ScanEmails() {
    return advanced_.ScanEmails();
}

template <class Interface>
bool DirectorImpl<Interface>::DeepScan() {
    return advanced_.DeepScan();
}

template <class Interface>
bool DirectorImpl<Interface>::SmartScan() {
    return advanced_.SmartScan();
}

template <class Interface>
bool DirectorImpl<Interface>::ScanBootSectors() {
    return advanced_.ScanBootSectors();
}

template <class Interface>
CorvaneAntiMalwareEngine::ScanAction::Enum DirectorImpl<Interface>::ScanAction() {
    return advanced_.ScanAction();
}

// ---- The minifilter's callbacks and the on-access road ----------------------------------------------------------

namespace {

namespace Engine = CorvaneAntiMalwareEngine;

// Files of this size or more are handed to the engine as the section itself, not as a view.
constexpr std::int64_t MappedMemoryScanSize = 32 * 1024 * 1024;
// The timed-out paths kept for late results, and the bytes they may hold (each is kept twice, in the set and in
// its order): a user names the paths, up to 4,096 bytes each, which is 16 KiB in a wide text.
constexpr std::size_t TimeoutObjectsCap = 4096;
constexpr std::uint64_t TimeoutObjectsBytesCap = 16ull << 20;
std::uint64_t TimeoutEntryBytes(const std::wstring& path) { return 2 * (sizeof(path) + path.size() * sizeof(wchar_t)); }
// Detections waiting for their file-close callback (each holds a descriptor), and the bytes they may hold.
constexpr std::size_t PendingCloseCap = 4096;
constexpr std::uint64_t PendingCloseBytesCap = 16ull << 20;
// The longest name a scan-timeout record may carry, in bytes.
constexpr std::uint32_t TimeoutNameBytesCap = 64 * 1024;

// The file identity the engine's smart database keys on, laid out as the system's by-handle file information.
#pragma pack(push, 1)
struct SmartDbFileInfo {
    std::uint32_t fileAttributes;
    std::uint64_t creationTime;
    std::uint64_t lastAccessTime;
    std::uint64_t lastWriteTime;
    std::uint32_t volumeSerialNumber;
    std::uint32_t fileSizeHigh;
    std::uint32_t fileSizeLow;
    std::uint32_t numberOfLinks;
    std::uint32_t fileIndexHigh;
    std::uint32_t fileIndexLow;
};
#pragma pack(pop)
static_assert(sizeof(SmartDbFileInfo) == 52, "the engine reads 52 bytes");

struct SmartDbKeys {
    std::uint32_t size = sizeof(SmartDbKeys);
    std::uint8_t keys[12] = {};
};

SmartDbFileInfo FileInfoOf(const GzScanRequest& request) {
    SmartDbFileInfo info{};
    info.fileAttributes = request.FileAttributes;
    info.creationTime = ~0ull;
    info.lastAccessTime = ~0ull;
    info.lastWriteTime = ~0ull;
    info.volumeSerialNumber = request.VolumeSerialNumber;
    info.fileSizeHigh = static_cast<std::uint32_t>(static_cast<std::uint64_t>(request.FileSize) >> 32);
    info.fileSizeLow = static_cast<std::uint32_t>(static_cast<std::uint64_t>(request.FileSize));
    info.fileIndexHigh = request.FileIndexHigh;
    info.fileIndexLow = request.FileIndexLow;
    return info;
}

std::uint64_t Address(const void* pointer) { return reinterpret_cast<std::uint64_t>(pointer); }

constexpr std::uint64_t AllBits = ~0ull;

}  // namespace

template <class Interface>
std::int32_t DirectorImpl<Interface>::GzCbkScanObject(const GzScanRequest* request, std::uint32_t threadId,
                                                      std::int32_t lowThread, void* context) {
    auto* self = static_cast<DirectorImpl*>(context);
    if (!self) {
        CORVANE_RTP_LOG(Logger::LevelDebug, L"error. no self");
        return GZFLT_VERDICT_ALLOW;
    }
    if (request->ScanReason == GZFLT_REASON_CLOSE_WRITE || request->ScanReason == GZFLT_REASON_OPEN)
        return self->ScanFileOnAcess(request, threadId, lowThread);
    if (request->ScanReason == GZFLT_REASON_BOOT_SECTOR && self->advanced_.CurrentScanBootSectors())
        return self->ScanBootSector(request, threadId, lowThread);
    return GZFLT_VERDICT_ALLOW;
}

template <class Interface>
std::int32_t DirectorImpl<Interface>::ScanBootSector(const GzScanRequest* request, std::uint32_t threadId,
                                                     std::int32_t lowThread) {
    const std::wstring device =
        StringHelper::FromUtf16(request->DeviceName, sizeof(request->DeviceName) / sizeof(request->DeviceName[0]));
    CORVANE_RTP_LOG(Logger::LevelDebug, L"scan boot sector. device name=" << device << L". thread id=" << threadId
                                                                          << L". low thread=" << lowThread);
    const boost::intrusive_ptr<Engine::IScanner> scanner = GetScanner(threadId);
    if (!scanner) {
        CORVANE_RTP_LOG(Logger::LevelError, L"No scanner");
        return GZFLT_VERDICT_ALLOW;
    }
    Engine::ObjectStatus::Enum status = Engine::ObjectStatus::Clean;
    Engine::ThreatType::Enum threatType = static_cast<Engine::ThreatType::Enum>(0);
    std::wstring threatName;
    if (!scanner->ScanObject(Engine::ObjectType::BootSector, device, 0, status, threatType, threatName,
                             static_cast<std::int32_t>(request->EngineValue), false)) {
        CORVANE_RTP_LOG(Logger::LevelError, L"couldn't scan boot sector");
        return GZFLT_VERDICT_ALLOW;
    }
    if (status != Engine::ObjectStatus::Infected && status != Engine::ObjectStatus::Suspicious) {
        CORVANE_RTP_LOG(Logger::LevelDebug, L"boot sector is clean. path = " << device);
        return GZFLT_VERDICT_ALLOW;
    }
    auto object = std::make_unique<InfectedObject>();
    object->objectType = Engine::ObjectType::BootSector;
    object->owner = 0;  // the machine's
    object->path = device;
    object->engineValue = request->EngineValue;
    QueueInfectedObject(std::move(object));
    return GZFLT_VERDICT_DENY;
}

template <class Interface>
std::int32_t DirectorImpl<Interface>::ScanFileOnAcess(const GzScanRequest* request, std::uint32_t threadId,
                                                      std::int32_t lowThread) {
    const std::wstring path = GetFileDosName(request->FileReference);
    if (path.empty()) {
        CORVANE_RTP_LOG(Logger::LevelDebug, L"error. empty dos name");
        return GZFLT_VERDICT_NONE;
    }
    CORVANE_RTP_LOG(Logger::LevelDebug, L"scanning file. path="
                                            << path << L". scan reason=" << request->ScanReason << L". thread id="
                                            << threadId << L". low thread=" << lowThread << L". scan attributes="
                                            << request->ScanAttributes << L". io priority=" << request->IoPriority);
    const boost::intrusive_ptr<Engine::IScanner> scanner = GetScanner(threadId);
    if (!scanner) {
        CORVANE_RTP_LOG(Logger::LevelDebug, L"error. no scanner");
        return GZFLT_VERDICT_NONE;
    }
    Engine::ObjectStatus::Enum status = Engine::ObjectStatus::Clean;
    Engine::ThreatType::Enum threatType = static_cast<Engine::ThreatType::Enum>(0);
    std::wstring threatName;
    SmartDbFileInfo fileInfo = FileInfoOf(*request);
    SmartDbKeys keys;
    scanner->GetKeys(&keys, 1, nullptr);
    // The engine reads both records by address, on every look-up and when a clean file is recorded.
    const std::uint64_t fileInfoAddress = Address(&fileInfo);
    const std::uint64_t keysAddress = Address(&keys);

    const auto engine = parameters_->AntiMalwareEngine();
    const std::int32_t known = engine->SmartdbGetByFileId(0, AllBits, fileInfoAddress, keysAddress, 0);
    CORVANE_RTP_LOG(Logger::LevelDebug, L"smart db get by file id=" << known);
    if (known >= 1) {
        CORVANE_RTP_LOG(Logger::LevelDebug, L"skipped by smart db get by file id. path=" << path);
        return GZFLT_VERDICT_ALLOW;
    }
    const auto recordClean = [&] {
        CORVANE_RTP_LOG(Logger::LevelDebug, L"smart db set by file id=" << engine->SmartdbSetByFileId(
                                                0, AllBits, fileInfoAddress, keysAddress, 0));
    };

    GzSectionInfo section{};
    if (functions_->CreateSection(request, &section) != 0 || section.SectionHandle == 0 || section.Status != 0) {
        CORVANE_RTP_LOG(Logger::LevelDebug, L"error. couldn't create section. path=" << path);
        return GZFLT_VERDICT_NONE;
    }
    CORVANE_RTP_LOG(Logger::LevelDebug, L"section created. path=" << path << L". length=" << section.Length);
    void* const sectionHandle = reinterpret_cast<void*>(section.SectionHandle);
    // The section goes when the request ends, after the hand-over has looked at the bytes through it.
    const std::shared_ptr<void> closeSection(nullptr, [this, sectionHandle](void*) { (*ntClose_)(sectionHandle); });
    const int descriptor = static_cast<int>(section.SectionHandle);
    // What is written about the file from here on (the engine's lines of it, its detection) is written on behalf of
    // the file's owner: a user's flood of detections of their own files costs that user's log budget.
    struct stat file {};
    const Logger::LinesOnBehalf onBehalf(
        Logger::LineOwner{::fstat(descriptor, &file) == 0 ? file.st_uid : UnknownOwner, 0});

    if (request->FileSize >= MappedMemoryScanSize) {
        CORVANE_RTP_LOG(Logger::LevelDebug, L"scan mapped memory. path=" << path << L". size=" << request->FileSize);
        if (!scanner->ScanMappedMemory(Engine::ObjectType::File, path, section.SectionHandle, request->FileSize, status,
                                       threatType, threatName, false)) {
            CORVANE_RTP_LOG(Logger::LevelDebug, L"mapped memory scan failed. path=" << path);
            return GZFLT_VERDICT_NONE;
        }
        CORVANE_RTP_LOG(Logger::LevelDebug,
                        L"mapped memory scan succeeded. path=" << path << L". object status=" << status);
        if (status == Engine::ObjectStatus::Clean) recordClean();
        return ProcessScannedFile(request, status, threatType, threatName, path, descriptor);
    }

    void* base = nullptr;
    std::uint64_t viewSize = 0;
    const std::int32_t mapped =
        (*ntMapViewOfSection_)(sectionHandle, reinterpret_cast<void*>(-1), &base, 0, 0, nullptr, &viewSize, 1, 0, 2);
    if (mapped < 0 || !base) {
        CORVANE_RTP_LOG(Logger::LevelDebug, L"error. couldn't map view of file. path=" << path);
        return GZFLT_VERDICT_NONE;
    }
    bool scanned = false;
    {
        const std::shared_ptr<void> unmap(
            nullptr, [this, base](void*) { (*ntUnmapViewOfSection_)(reinterpret_cast<void*>(-1), base); });
        const std::int32_t knownContent =
            engine->SmartdbSearchDat(AllBits, Address(base), 0, 1, keysAddress, fileInfoAddress, 0);
        CORVANE_RTP_LOG(Logger::LevelDebug, L"smart db search dat=" << knownContent);
        if (knownContent >= 1) {
            CORVANE_RTP_LOG(Logger::LevelDebug, L"path=" << path << L". skipped by smart db search dat");
            return GZFLT_VERDICT_ALLOW;
        }
        // A file cut since the section was made gives a shorter view: only the view's bytes are the file's.
        const auto length = static_cast<std::uint32_t>(std::min<std::uint64_t>(viewSize, section.Length));
        scanned = scanner->ScanBuffer(Engine::ObjectType::File, base, length, status, threatType, threatName, false);
    }
    if (!scanned) {
        CORVANE_RTP_LOG(Logger::LevelDebug, L"buffer scan failed. path=" << path);
        return GZFLT_VERDICT_NONE;
    }
    CORVANE_RTP_LOG(Logger::LevelDebug, L"buffer scan succeeded. path=" << path << L". object status=" << status);
    if (status == Engine::ObjectStatus::Clean) recordClean();
    return ProcessScannedFile(request, status, threatType, threatName, path, descriptor);
}

template <class Interface>
std::wstring DirectorImpl<Interface>::GetFileDosName(const void* fileReference) {
    char16_t* buffer = nullptr;
    const std::int32_t result = functions_->QueryDosName(fileReference, &buffer);
    if (result != 0) {
        CORVANE_RTP_LOG(Logger::LevelDebug, L"error. couldn't query file dos name. result=" << result);
        return {};
    }
    const std::wstring name = StringHelper::FromUtf16(buffer);
    if (const std::int32_t freed = functions_->FreeBuffer(buffer))
        CORVANE_RTP_LOG(Logger::LevelDebug, L"error. couldn't free buffer. result=" << freed);
    return name;
}

template <class Interface>
boost::intrusive_ptr<Engine::IScanner> DirectorImpl<Interface>::GetScanner(std::uint32_t threadId) {
    boost::intrusive_ptr<Engine::IScanner> scanner = scannersPool_ ? scannersPool_->Get(threadId) : nullptr;
    if (scanner) advanced_.SetAdvancedOptions(scanner);
    return scanner;
}

template <class Interface>
std::int32_t DirectorImpl<Interface>::ProcessScannedFile(const GzScanRequest* request,
                                                         Engine::ObjectStatus::Enum status,
                                                         Engine::ThreatType::Enum threatType,
                                                         const std::wstring& threatName, const std::wstring& path,
                                                         int descriptor) {
    // A late result: the driver gave up on this path; whatever the result, its entry goes.
    const bool timedOut = TakeTimeoutObject(path);
    if (status != Engine::ObjectStatus::Infected && status != Engine::ObjectStatus::Suspicious) {
        // A scan that failed lets the file through, but its verdict must not be kept: the next open scans again.
        if (status == Engine::ObjectStatus::ScanFailed)
            LogError(L"Couldn't mark a failed scan",
                     functions_->SetOption(GZFLT_OPTION_SCAN_FAILED,
                                           static_cast<std::uint64_t>(static_cast<std::int64_t>(request->ScanId))));
        CORVANE_RTP_LOG(Logger::LevelDebug, L"file is clean. path=" << path);
        return GZFLT_VERDICT_ALLOW;
    }
    // The owner of the file that was scanned (the section is the event's own descriptor): its signature is read with
    // that user's access, and a user's flood of detections of their own files counts in that user's share of the
    // history alone.
    struct stat scanned {};
    const bool identified = ::fstat(descriptor, &scanned) == 0;
    const std::uint32_t owner = identified ? scanned.st_uid : UnknownOwner;
    if (SignedByMaker(descriptor, path, owner)) {
        CORVANE_RTP_LOG(Logger::LevelDebug, L"tallomir digital signature is valid. path=" << path);
        return GZFLT_VERDICT_ALLOW;
    }
    CORVANE_RTP_LOG(Logger::LevelDebug,
                    L"failed to check digital signature. path=" << path << L". scan reason=" << request->ScanReason);
    auto object = std::make_unique<InfectedObject>();
    object->objectType = Engine::ObjectType::File;
    object->path = path;
    object->engineValue = request->EngineValue;
    object->owner = owner;
    // What the file is: every later step acts only on this very file, whatever its name leads to by then.
    object->identified = identified;
    object->device = scanned.st_dev;
    object->inode = scanned.st_ino;
    object->otherNamespace = (request->ScanAttributes & GZFLT_SCAN_ATTRIBUTE_OTHER_NAMESPACE) != 0;
    object->status = status;
    object->threatType = threatType;
    object->threatName = threatName;
    if (request->ScanReason == GZFLT_REASON_OPEN) {
        if (timedOut) {
            // The driver let the file through already; it is cleaned all the same.
            CORVANE_RTP_LOG(Logger::LevelInfo,
                            L"File is in timeout objects. Path = " << StringHelper::LoggedPath(path));
            QueueInfectedObject(std::move(object));
            return GZFLT_VERDICT_ALLOW;
        }
        // Kept for the file-close callback's signature check, which then reads what was scanned without opening
        // the refused file again.
        object->descriptor = FileSystemHelper::Descriptor(::fcntl(descriptor, F_DUPFD_CLOEXEC, 0));
        std::unique_ptr<InfectedObject> evicted;
        {
            std::lock_guard<std::recursive_mutex> timeoutLock(timeoutLock_);
            std::lock_guard<std::recursive_mutex> detectionLock(detectionLock_);
            pendingCloseBytes_ += CleaningQueue::BytesOf(*object);
            pendingClose_.emplace(request->ScanId, std::move(object));
            // Every refusal ends with its file-close callback; should one never come, the oldest detection is
            // cleaned without waiting rather than kept for ever.
            if (pendingClose_.size() > PendingCloseCap || pendingCloseBytes_ > PendingCloseBytesCap) {
                evicted = std::move(pendingClose_.begin()->second);
                pendingCloseBytes_ -= CleaningQueue::BytesOf(*evicted);
                pendingClose_.erase(pendingClose_.begin());
            }
        }
        CORVANE_RTP_LOG(Logger::LevelDebug,
                        L"File was pushed to pending_close. Path = " << path << L" ScanId = " << request->ScanId);
        if (evicted) {
            evicted->descriptor = FileSystemHelper::Descriptor();
            QueueInfectedObject(std::move(evicted));
        }
        return GZFLT_VERDICT_DENY;
    }
    QueueInfectedObject(std::move(object));
    CORVANE_RTP_LOG(Logger::LevelDebug, L"file was pushed to infected_objects. path=" << path);
    return GZFLT_VERDICT_DENY;
}

template <class Interface>
void DirectorImpl<Interface>::QueueInfectedObject(std::unique_ptr<InfectedObject> object) {
    std::unique_ptr<InfectedObject> refused = infectedObjects_.Push(std::move(object));
    if (refused) {
        {
            const Logger::LinesOnBehalf onBehalf(Logger::LineOwner{refused->owner, 0});
            CORVANE_RTP_LOG(Logger::LevelError,
                            L"Couldn't queue infected object: the cleaning queue holds all it keeps "
                            L"for the detections of the files of user "
                                << refused->owner << L". path=" << StringHelper::LoggedPath(refused->path));
        }
        NoteRefusal(std::move(refused));
        return;
    }
    infectedObjectsAvailable_->Set();
}

template <class Interface>
bool DirectorImpl<Interface>::TakeTimeoutObject(const std::wstring& path) {
    std::lock_guard<std::recursive_mutex> lock(timeoutLock_);
    if (timeoutObjects_.erase(path) == 0) return false;
    timeoutOrder_.erase(std::find(timeoutOrder_.begin(), timeoutOrder_.end(), path));
    timeoutBytes_ -= TimeoutEntryBytes(path);
    return true;
}

template <class Interface>
void DirectorImpl<Interface>::AddTimeoutObject(const std::wstring& path) {
    std::lock_guard<std::recursive_mutex> lock(timeoutLock_);
    if (!timeoutObjects_.insert(path).second) return;
    timeoutOrder_.push_back(path);
    timeoutBytes_ += TimeoutEntryBytes(path);
    while (timeoutOrder_.size() > TimeoutObjectsCap || timeoutBytes_ > TimeoutObjectsBytesCap) {
        timeoutBytes_ -= TimeoutEntryBytes(timeoutOrder_.front());
        timeoutObjects_.erase(timeoutOrder_.front());
        timeoutOrder_.pop_front();
    }
}

template <class Interface>
void DirectorImpl<Interface>::GzCbkScanTimeout(const GzScanTimeoutInfo* info, void* context) {
    CORVANE_RTP_LOG(Logger::LevelDebug, L"Timeout PassthroughEnabled = "
                                            << static_cast<unsigned>(info->PassthroughEnabled) << L" ScanTimeout = "
                                            << static_cast<unsigned>(info->ScanTimeout) << L" FileNameLength = "
                                            << info->FileNameLength << L" FileNameOffset = " << info->FileNameOffset);
    // Nothing read from the record may lead past it: the name lies after the header and is bounded.
    if (info->FileNameLength < 2 || info->FileNameLength > TimeoutNameBytesCap ||
        info->FileNameOffset < sizeof(GzScanTimeoutInfo)) {
        CORVANE_RTP_LOG(Logger::LevelError, L"Couldn't get file name");
        return;
    }
    const auto* name = reinterpret_cast<const char16_t*>(reinterpret_cast<const char*>(info) + info->FileNameOffset);
    const std::wstring ntPath = StringHelper::FromUtf16(name, info->FileNameLength / 2 - 1);
    CORVANE_RTP_LOG(Logger::LevelInfo, L"Timeout file path = " << StringHelper::LoggedPath(ntPath));
    auto* self = static_cast<DirectorImpl*>(context);
    if (!self) {
        CORVANE_RTP_LOG(Logger::LevelError, L"No self");
        return;
    }
    const std::wstring path = NTPath::ConvertNTtoWin32(ntPath);
    if (path.empty()) return;
    CORVANE_RTP_LOG(Logger::LevelInfo, L"Converted Win32 path = " << StringHelper::LoggedPath(path));
    self->AddTimeoutObject(path);
}

template <class Interface>
void DirectorImpl<Interface>::GzCbkFileCloseHandle(const GzFileCloseInfo* info, void* context) {
    auto* self = static_cast<DirectorImpl*>(context);
    if (!self) {
        CORVANE_RTP_LOG(Logger::LevelDebug, L"error. no self");
        return;
    }
    CORVANE_RTP_LOG(Logger::LevelDebug, L"File was closed. ScanId = " << info->ScanId);
    std::unique_ptr<InfectedObject> object;
    {
        // Only the map is touched under the locks: the signature check below reads files, and a lock held across
        // that would stop every other worker's refusal behind this one.
        std::lock_guard<std::recursive_mutex> timeoutLock(self->timeoutLock_);
        std::lock_guard<std::recursive_mutex> detectionLock(self->detectionLock_);
        const auto pending = self->pendingClose_.find(info->ScanId);
        if (pending == self->pendingClose_.end()) {
            CORVANE_RTP_LOG(Logger::LevelError, L"error. couldn't find infected object with scan id=" << info->ScanId);
            return;
        }
        object = std::move(pending->second);
        self->pendingCloseBytes_ -= CleaningQueue::BytesOf(*object);
        self->pendingClose_.erase(pending);
        // A time-out reported while this scan ran (its refusal then reached no one) is settled here: the path must
        // not let a later open of it through as a late result.
        self->TakeTimeoutObject(object->path);
    }
    const bool signedByMaker = SignedByMaker(object->descriptor.Get(), object->path, object->owner);
    object->descriptor = FileSystemHelper::Descriptor();
    if (signedByMaker) {
        CORVANE_RTP_LOG(Logger::LevelDebug, L"tallomir digital signature is valid. path=" << object->path);
        return;
    }
    CORVANE_RTP_LOG(Logger::LevelDebug, L"Pushing file to infected_objects_. Path = " << object->path);
    self->QueueInfectedObject(std::move(object));
}

template class DirectorImpl<IDirector>;

}  // namespace Detail
}  // namespace CorvaneRealTimeProtection
