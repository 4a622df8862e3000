#include "DirectorImpl.h"

#include "CorvaneDefinitionsUpdater/DefinitionsLocations.h"
#include "ExceptionHelper/Exception.h"
#include "GzfltService.h"
#include "Log.h"
#include "ProcessHelper/ThreadPriority.h"
#include "StringHelper/StringHelper.h"
#include "SystemHelper/SafeModeGuard.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/throw_exception.hpp>

#include <exception>
#include <utility>

#include <unistd.h>

namespace CorvaneRealTimeProtection {
namespace Detail {

namespace {

using ModuleInit = DllHelper::Detail::DllFunction<GzfltModuleInit_t, 1>;
using ModuleCleanup = DllHelper::Detail::DllFunction<GzfltModuleCleanup_t, 1>;

// The excluded programs as the minifilter takes them: one text of NUL-separated paths (sent with its own NUL).
std::u16string ExcludedProgramsText(const std::vector<std::wstring>& programs) {
    std::u16string text;
    for (const std::wstring& program : programs) {
        if (!text.empty()) text.push_back(u'\0');
        text += StringHelper::ToUtf16(program);
    }
    return text;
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
    InfectedObject* object = nullptr;
    while (infectedObjects_.pop(object)) delete object;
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
    try {
        for (;;) {
            infectedObjectsAvailable_->Wait();
            boost::this_thread::interruption_point();
            InfectedObject* object = nullptr;
            while (infectedObjects_.pop(object)) {
                std::unique_ptr<InfectedObject> owned(object);
                boost::this_thread::interruption_point();
            }
        }
    } catch (const boost::thread_interrupted&) {
    }
    // One set of the auto-reset event wakes one thread: each that leaves wakes the next.
    infectedObjectsAvailable_->Set();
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

// ---- The minifilter's callbacks ---------------------------------------------------------------------------------

template <class Interface>
std::int32_t DirectorImpl<Interface>::GzCbkScanObject(const GzScanRequest*, std::uint32_t, std::int32_t, void*) {
    return GZFLT_VERDICT_NONE;
}

template <class Interface>
void DirectorImpl<Interface>::GzCbkScanTimeout(const GzScanTimeoutInfo*, void*) {}

template <class Interface>
void DirectorImpl<Interface>::GzCbkFileCloseHandle(const GzFileCloseInfo*, void*) {}

template class DirectorImpl<IDirector>;

}  // namespace Detail
}  // namespace CorvaneRealTimeProtection
