/*
 * Runs one definitions update at a time on a worker thread, driving an update library that is
 * loaded at run time. Start claims busy_ and launches Work; StartInternal then takes the installed
 * components in turn, finds the current folder, downloads and installs into a free one, stores and
 * signals the new location and clears what is unused. During a transfer the library calls back
 * into Callback, which fills the shared progress object and installCount_, the count that later
 * tells new definitions from none. Stop interrupts the worker and stops the library, and Join
 * waits for the worker's end.
 */
#include "DirectorImpl.h"

#include "CorvaneDefinitionsUpdater/DefinitionsLocations.h"
#include "ExceptionHelper/Exception.h"
#include "FileSystemHelper/Folder.h"
#include "Logger/Log.h"
#include "PlatformHelpers/MsiHelper/Product.h"
#include "StringHelper/StringHelper.h"
#include "VendorSdk/UpdateService.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <optional>

#ifndef CORVANE_DEFINITIONS_SERVER
// Used when the environment variable of the same name is unset or empty; a build can define its
// own value.
#define CORVANE_DEFINITIONS_SERVER "http://definitions.tallomir.example"
#endif

namespace CorvaneDefinitionsUpdater {

namespace {

// The name the log lines carry, not one of the engine components.
const wchar_t* const Component = L"CorvaneDefinitionsUpdater";
// The run's result when a step of a component threw: no status of the update library.
constexpr std::int32_t StepFailed = -1;
// The most an installed manifest may hold (the update library's own bound).
constexpr off_t ManifestLimit = 1 << 20;
namespace Locations = DefinitionsLocations;
using CorvaneCommon::DefinitionsLocationType;

std::wstring Text(const boost::filesystem::path& path) { return StringHelper::ToWide(path.string()); }

// Reads the exception being handled, so it may be called only inside a catch block.
std::wstring DiagnosticText() { return StringHelper::ToWide(boost::current_exception_diagnostic_information()); }

// The folder of one location in a database's map; a missing one is an error of the suite's own kind.
const boost::filesystem::path& FolderOf(const std::map<DefinitionsLocationType::Enum, boost::filesystem::path>& folders,
                                        DefinitionsLocationType::Enum location) {
    // A lookup with find, so that a missing location cannot turn into an empty path that a caller
    // would then clear or hand to the library.
    const auto found = folders.find(location);
    if (found == folders.end()) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("invalid map<K, T> key"));
    // The reference points into the caller's map and is valid only as long as that map.
    return found->second;
}

// The sequence of the set installed in a database's folder: the manifest the update library put there last, so a
// folder that has one holds a whole set. None for a folder without one, or with one that cannot be read.
std::optional<std::uint64_t> InstalledSequence(const boost::filesystem::path& folder) {
    // O_NOFOLLOW refuses a link in the manifest's place, and O_NONBLOCK keeps the open from
    // hanging when a named pipe stands there.
    const int file = ::open((folder / "manifest.json").c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) return std::nullopt;
    std::string text;
    struct stat status {};
    // The checks are made on the open descriptor, not on the path, so they hold for the very file
    // that is read. The size limit bounds the allocation below.
    if (::fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= ManifestLimit) {
        text.resize(static_cast<std::size_t>(status.st_size));
        const ssize_t got = ::pread(file, text.data(), text.size(), 0);
        // A short read cuts the text to what arrived. Cut or empty text then fails to parse, which
        // gives no sequence, the same answer as for a missing manifest.
        text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    ::close(file);
    try {
        const nlohmann::json manifest = nlohmann::json::parse(text);
        const nlohmann::json& sequence = manifest.at("sequence");
        // A sequence of -3, 7.5 or "7" is refused here, since the sequences are compared as
        // unsigned numbers later.
        if (!sequence.is_number_unsigned()) return std::nullopt;
        return sequence.get<std::uint64_t>();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

// The order matters: SetOptions needs the service that InitBDUpdateService creates, and the
// progress object exists before the callback that writes to it is registered. The signals can come
// last because no transfer runs before Start.
DirectorImpl::DirectorImpl(const boost::intrusive_ptr<IParameters>& parameters) : parameters_(parameters) {
    try {
        InitBDUpdateService();
        progress_ = DllHelper::Create<Detail::ProgressImpl<IProgress>>();
        SetOptions();
        signals_ = DllHelper::Create<Detail::SignalsImpl<ISignals>>();
    } catch (const boost::exception&) {
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(boost::current_exception_diagnostic_information()));
    }
}

// The worker uses this object's members and the library holds its address as callback context, so
// the run is stopped and waited for before any member goes.
DirectorImpl::~DirectorImpl() {
    Stop();
    Join();
}

boost::intrusive_ptr<IDirector> DirectorImpl::Create(const boost::intrusive_ptr<IParameters>& parameters) {
    return DllHelper::Create<DirectorImpl>(parameters);
}

std::string DirectorImpl::ServerAddress() {
    const char* setting = std::getenv("CORVANE_DEFINITIONS_SERVER");
    // An empty variable counts as unset. Trailing slashes are dropped because the paths in
    // GetDataBases begin with one: a setting that ends in "//" still yields a single slash before
    // "avc3_sig".
    std::string server = setting && *setting ? setting : CORVANE_DEFINITIONS_SERVER;
    while (!server.empty() && server.back() == '/') server.pop_back();
    return server;
}

void DirectorImpl::InitBDUpdateService() {
    // This one library, taken from the antimalware engine's folder, serves the databases of the
    // other components as well.
    const boost::filesystem::path path = Locations::EngineFolder(ComponentType::AntiMalware) / "BDUpdateServiceCom.dll";
    library_ = boost::make_shared<DllHelper::Dll>(path);
    const DllHelper::Detail::DllFunction<void*()> create(library_, "BDUpdSdkCreate");
    void* const service = create();
    if (!service) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("BDUpdSdkCreate failed"));
    // The deleter reaches the library through the director, which releases the service before the library.
    service_.reset(static_cast<BDUpdateServiceInterface*>(service), [this](BDUpdateServiceInterface* object) {
        // Errors are logged here because a deleter must not throw: it runs while the director is
        // being destroyed.
        try {
            const DllHelper::Detail::DllFunction<std::int32_t(BDUpdateServiceInterface*)> destroy(library_,
                                                                                                  "BDUpdSdkDestroy");
            const std::int32_t status = destroy(object);
            if (status != 0) CORVANE_LOG(Component, Logger::LevelError, L"BDUpdSdkDestroy failed. Error: " << status);
        } catch (const boost::exception&) {
            CORVANE_LOG(Component, Logger::LevelError, DiagnosticText());
        }
    });
}

void DirectorImpl::SetOptions() {
    const bool yes = true;
    // A refusal of one of these options throws and so fails the construction of the director. The
    // two timeouts below do not go through it; their failure is logged and the set-up continues.
    const auto required = [this](std::int32_t option, const void* value, const char* name) {
        const std::int32_t status = service_->SetOption(option, value);
        if (status != 0)
            BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(std::string("SetOption ") + name +
                                                             " failed. Error: " + std::to_string(status)));
    };
    required(BD_UPD_UseVersionId, &yes, "BD_UPD_UseVersionId");
    required(BD_UPD_UsePatches, &yes, "BD_UPD_UsePatches");
    const std::int32_t seconds = 60;
    if (service_->SetOption(BD_UPD_ConnectTimeout, &seconds) != 0)
        CORVANE_LOG(Component, Logger::LevelError, L"couldn't set BD_UPD_ConnectTimeout");
    if (service_->SetOption(BD_UPD_IOTimeout, &seconds) != 0)
        CORVANE_LOG(Component, Logger::LevelError, L"couldn't set BD_UPD_IOTimeout");
    // The function's address is itself the value here, not a pointer to a variable that holds it
    // as with the options above.
    required(BD_UPD_Callback, reinterpret_cast<const void*>(&DirectorImpl::BDUpdateCallback), "BD_UPD_Callback");
    // The library hands this pointer back as the callback's context, so the director must stay at
    // its address for as long as the service can call.
    required(BD_UPD_CallbackCtx, this, "BD_UPD_CallbackCtx");
}

void DirectorImpl::SetServerUrl(const std::string& url) {
    CORVANE_LOG(Component, Logger::LevelInfo, L"server url=" << StringHelper::ToWide(url));
    const std::int32_t status = service_->SetOption(BD_UPD_Server, url.c_str());
    if (status != 0) CORVANE_LOG(Component, Logger::LevelError, L"SetOption BD_UPD_Server failed. Error: " << status);
}

void DirectorImpl::SetLocalPath(const boost::filesystem::path& folder) {
    CORVANE_LOG(Component, Logger::LevelInfo, L" local path=" << Text(folder));
    // Folders go to the library as UTF-16 text, unlike the server address, which SetServerUrl
    // passes as plain bytes.
    const std::u16string text = StringHelper::ToUtf16(Text(folder));
    const std::int32_t status = service_->SetOption(BD_UPD_Local_Path, text.c_str());
    if (status != 0)
        CORVANE_LOG(Component, Logger::LevelError, L"SetOption BD_UPD_Local_Path failed. Error: " << status);
}

// Names the folder of the set in use, whereas SetLocalPath names the folder the new set goes into;
// UpdateComponentDataBase sets both before a download.
void DirectorImpl::SetOriginalPath(const boost::filesystem::path& folder) {
    CORVANE_LOG(Component, Logger::LevelInfo, L" original path=" << Text(folder));
    const std::u16string text = StringHelper::ToUtf16(Text(folder));
    const std::int32_t status = service_->SetOption(BD_UPD_OriginalFolder, text.c_str());
    if (status != 0)
        CORVANE_LOG(Component, Logger::LevelError, L"SetOption BD_UPD_OriginalFolder failed. Error: " << status);
}

// The library takes a plain function address, which cannot carry an object, so this static
// function recovers the director from the context and passes the event on.
std::int32_t DirectorImpl::BDUpdateCallback(std::int32_t event, void* data, void* context) {
    if (!context) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneDefinitionsUpdater::DirectorImpl::BDUpdateCallback", Logger::LevelError,
                             L"BDUpdateCallback no self");
        return 0;
    }
    return static_cast<DirectorImpl*>(context)->Callback(event, data);
}

// The result matters for the three retry events, where 1 asks for another try and 0 refuses it;
// the other events are answered with 0. Exceptions stay inside, because they must not unwind
// through the library's own frames.
std::int32_t DirectorImpl::Callback(std::int32_t event, void* data) {
    try {
        switch (event) {
            case BD_UPD_EVENT_NO_UPDATE:
                CORVANE_LOG(Component, Logger::LevelInfo, L"No update");
                break;
            case BD_UPD_EVENT_FILE_NAME:
                // An event without data clears the name, while a size event without data leaves
                // the earlier number standing.
                progress_->FileName(data ? StringHelper::ToWide(static_cast<const char*>(data)) : std::wstring());
                break;
            case BD_UPD_EVENT_UPD_TOTAL_UPDATE_SIZE:
                if (data) progress_->Total(*static_cast<const std::uint64_t*>(data));
                CORVANE_LOG(Component, Logger::LevelInfo,
                            L"BD_UPD_EVENT_UPD_TOTAL_UPDATE_SIZE: " << progress_->Total());
                break;
            case BD_UPD_EVENT_UPD_DOWNLOADED_SIZE:
                if (data) progress_->Downloaded(*static_cast<const std::uint64_t*>(data));
                FireDownloading();
                break;
            case BD_UPD_EVENT_RETRY_DOWNLOAD:
            case BD_UPD_EVENT_RETRY_CONNECT:
            case BD_UPD_EVENT_RETRY_INSTALL: {
                // The three kinds of retry share one budget, which UpdateComponent sets to 5 for
                // each database: five requests are answered with 1 and the sixth with 0. The
                // exchange succeeds only if nobody changed the number meanwhile, and otherwise
                // reloads it, so requests on several threads cannot take it below zero.
                std::int64_t budget = answerBudget_.load();
                while (budget > 0)
                    if (answerBudget_.compare_exchange_weak(budget, budget - 1)) return 1;
                return 0;
            }
            case BD_UPD_EVENT_UPD_NR_FILES_TO_INSTALL: {
                const std::int32_t count = data ? *static_cast<const std::int32_t*>(data) : 0;
                // UpdateDefinitions skips the installation when this is 0, and UpdateComponent
                // adds it to the component's total.
                installCount_.exchange(count);
                CORVANE_LOG(Component, Logger::LevelInfo, L"BD_UPD_EVENT_UPD_NR_FILES_TO_INSTALL: " << count);
                break;
            }
            default:
                break;
        }
    } catch (...) {
        // A slot threw inside the library's transfer: end the transfer and let the worker see the exception.
        CORVANE_LOG(Component, Logger::LevelError, L"a handler of the update progress failed");
        // The first exception is kept, with its type, and UpdateDefinitions rethrows it on the
        // worker; a later one does not replace it.
        if (!callbackFailure_) callbackFailure_ = std::current_exception();
        service_->Stop();
    }
    return 0;
}

// Thins out the signal, as handlers run inside the transfer. With the cache at 0, a position of
// 0.1 fires because it is the first above zero; 0.3 is then silent, and 0.45 fires because it
// exceeds 0.1 + 0.3. A step from 99.9 to 100 fires too, but a second 100 does not.
void DirectorImpl::FireDownloading() {
    // Read once, so that the value tested is the value cached even if another transfer moves the
    // progress meanwhile.
    const double position = progress_->Position();
    CORVANE_LOG(Component, Logger::LevelDebug,
                L"file name=" << progress_->FileName() << L". downloaded bytes=" << progress_->Downloaded()
                              << L". total bytes=" << progress_->Total() << L". progress position=" << position
                              << L". progress position cache=" << positionCache_);
    // Transfers run side by side, so the last bytes may be a small file's after the large one ended: the end of
    // the download is told whatever step it makes.
    if (position > positionCache_ + 0.3 || (position != 0 && positionCache_ == 0) ||
        (position >= 100.0 && positionCache_ < 100.0)) {
        positionCache_ = position;
        signals_->FireDownloading(progress_);
    }
}

boost::intrusive_ptr<ISignals> DirectorImpl::Signals() { return signals_; }

boost::intrusive_ptr<IProgress> DirectorImpl::Progress() { return progress_; }

CorvaneDefinitionsUpdater::State::Enum DirectorImpl::State() {
    // An atomic read without a lock, so asking for the state does not wait for the worker.
    return static_cast<CorvaneDefinitionsUpdater::State::Enum>(state_.load());
}

void DirectorImpl::Start(Mode::Enum mode) {
    CORVANE_LOG(Component, Logger::LevelInfo, L"Definitions updater start. Mode: " << Mode::ToString(mode));
    // The exchange tests and claims in one step, so of two simultaneous calls only one sees false.
    // From here the flag has to be released on every path: by Work at its end, or by the handler
    // below if no worker could be started.
    if (busy_.exchange(true)) {
        CORVANE_LOG(Component, Logger::LevelInfo, L"Definitions updater is busy");
        signals_->FireBusy();
        return;
    }
    try {
        // Guards worker_, which Stop and Join copy under the same lock.
        boost::mutex::scoped_lock lock(workerLock_);
        // The earlier worker has released the busy flag, its last act: joining it takes no time, and a joinable
        // thread object must never be overwritten.
        if (worker_ && worker_->joinable()) worker_->join();
        // The mode is captured by value because Start returns while the worker may not yet have
        // read it.
        worker_ = boost::make_shared<boost::thread>([this, mode] { Work(mode); });
    } catch (...) {
        // Without a worker nobody else would clear the flag, and every later Start would be
        // refused as busy.
        busy_ = false;
        throw;
    }
}

void DirectorImpl::Work(Mode::Enum mode) {
    try {
        // An interruption passes the handlers inside StartInternal, since
        // boost::thread_interrupted derives from neither boost::exception nor std::exception, and
        // so it arrives at the first handler here.
        StartInternal(mode);
    } catch (const boost::thread_interrupted&) {
        CORVANE_LOG(Component, Logger::LevelInfo, L"Definitions updater interrupted");
        // The exception skipped the reset at the end of StartInternal, so the idle state is
        // restored here, before the signal, and a handler that asks for the state sees Checking.
        state_ = CorvaneDefinitionsUpdater::State::Checking;
        try {
            FireUpdateFinished(BD_UPD_STOPPED);
        } catch (...) {
            // A handler of the final signal may throw as well; an exception that left the thread
            // function would end the whole process.
            CORVANE_LOG(Component, Logger::LevelError, DiagnosticText());
        }
    } catch (...) {
        // Nothing of a run may end the service: whatever else a step or a slot threw ends the run as failed.
        CORVANE_LOG(Component, Logger::LevelError, DiagnosticText());
        state_ = CorvaneDefinitionsUpdater::State::Checking;
        try {
            signals_->FireFailed();
        } catch (...) {
            CORVANE_LOG(Component, Logger::LevelError, DiagnosticText());
        }
    }
    // Must remain the last step: once it is clear, another Start may join this thread and expects
    // that to be quick.
    busy_ = false;
}

void DirectorImpl::StartInternal(Mode::Enum mode) {
    CORVANE_LOG(Component, Logger::LevelDebug, L"start internal. mode=" << static_cast<std::int32_t>(mode));
    signals_->FireStarted(mode);
    // Stays 0 when no component is installed, so a run that finds nothing to update ends as done.
    std::int32_t result = 0;
    for (const ComponentType::Enum component : GetInstalledComponents()) {
        if (boost::this_thread::interruption_requested()) break;
        try {
            Location current = DefinitionsLocationType::loc1;
            // The record is trusted only if its folder really holds a whole set. If the row says
            // loc2 but loc2 has no manifest, AdoptInstalledSet looks for a better folder and the
            // run continues from that one.
            const bool recorded = Locations::LoadDefsUpdaterDefsLocation(component, current);
            if (!recorded || !WholeSetSequence(component, current))
                current = AdoptInstalledSet(component, recorded ? std::optional<Location>(current) : std::nullopt);
            const Location target = GetFreeDefsLocations(component, current).front();
            CORVANE_LOG(Component, Logger::LevelDebug,
                        L"component=" << ComponentType::ToString(component) << L". defs updater current defs location="
                                      << DefinitionsLocationType::ToString(current)
                                      << L". defs updater new defs location="
                                      << DefinitionsLocationType::ToString(target));
            const std::int32_t status = UpdateComponent(component, current, target);
            if (component == ComponentType::AntiMalware) result = status;
            if (status == 0) {
                // Storing and signalling come before the clean-up, which spares the stored folder
                // and the one the engine has recorded. Moving from loc1 to loc2, it removes loc1
                // and loc3 if the engine has recorded loc2 by then, but only loc3 if the engine's
                // row still says loc1.
                FireComponentUpdated(component, target);
                ClearFreeDefsLocations(component);
                continue;
            }
            if (status == BD_UPD_STOPPED) continue;
            // Any other status ends the loop, so the components after this one are not tried in
            // this run.
            break;
        } catch (const boost::exception&) {
            // A step that failed (a location that could not be stored, no free folder, a handler's error) ends the
            // run as failed: reporting it done would hide that the definitions in force are not the ones stored.
            CORVANE_LOG(Component, Logger::LevelError, DiagnosticText());
            result = StepFailed;
            break;
        }
    }
    FireUpdateFinished(result);
    state_ = CorvaneDefinitionsUpdater::State::Checking;
}

std::vector<ComponentType::Enum> DirectorImpl::GetInstalledComponents() {
    CORVANE_LOG(Component, Logger::LevelDebug, L"getting installed components");
    std::vector<ComponentType::Enum> components;
    // The order here is the order of updating, with antimalware first.
    const std::pair<ComponentType::Enum, const wchar_t*> products[] = {
        {ComponentType::AntiMalware, L"AntimalwareEngine"},
        {ComponentType::AntiSpam, L"AntispamEngine"},
        {ComponentType::AntiPhishing, L"OnlineThreatsEngine"},
        {ComponentType::Avc, L"AvcEngine"},
    };
    try {
        for (const auto& product : products)
            if (MsiHelper::Product::FindByName(product.second)) components.push_back(product.first);
    } catch (const std::exception& error) {
        // A failed query ends the search, but the components found before it are still returned
        // and updated.
        CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(error.what()));
    }
    return components;
}

// Takes the updater's current folder and the engine's loaded folder out of the three; the caller
// uses the first one left as target. With the updater at loc2 and the engine at loc1, loc3
// remains; with both at loc1, loc2 and loc3 remain and loc2 is chosen.
std::vector<DirectorImpl::Location> DirectorImpl::GetFreeDefsLocations(ComponentType::Enum component,
                                                                       Location updaterLocation) {
    std::vector<Location> free = {DefinitionsLocationType::loc1, DefinitionsLocationType::loc2,
                                  DefinitionsLocationType::loc3};
    // This default stands when the engine has recorded nothing, so loc1 is then spared as if it
    // were loaded.
    Location engine = DefinitionsLocationType::loc1;
    Locations::LoadBdEngineDefsLocation(component, engine);
    CORVANE_LOG(Component, Logger::LevelInfo,
                L"component=" << ComponentType::ToString(component) << L". antimalware engine defs location = "
                              << DefinitionsLocationType::ToString(engine));
    for (const Location used : {updaterLocation, engine}) {
        const auto found = std::find(free.begin(), free.end(), used);
        // When both locations are the same, the second lookup finds nothing, and erasing the end
        // iterator would be undefined.
        if (found != free.end()) free.erase(found);
    }
    if (free.empty()) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("no defs free locations"));
    return free;
}

std::optional<std::uint64_t> DirectorImpl::WholeSetSequence(ComponentType::Enum component, Location location) {
    // AntiPhishing, for example, needs a manifest both in the location folder and in its
    // phishing_sig subfolder. With sequences 12 and 9 the answer is 12; if either manifest is
    // missing, there is no answer.
    const std::vector<DataBase> databases = GetDataBases(component);
    if (databases.empty()) return std::nullopt;
    // Whole only when every database of the component has its set there; its sequence is the first one's.
    std::optional<std::uint64_t> sequence;
    for (const DataBase& database : databases) {
        const std::optional<std::uint64_t> installed = InstalledSequence(FolderOf(database.folders, location));
        if (!installed) return std::nullopt;
        if (!sequence) sequence = installed;
    }
    return sequence;
}

// Called when no location is recorded or the recorded folder holds no whole set. It picks the
// folder to treat as current from what is on disk, so that an installed set is not overwritten or
// cleared as unused.
DirectorImpl::Location DirectorImpl::AdoptInstalledSet(ComponentType::Enum component,
                                                       std::optional<Location> recorded) {
    Location engine = DefinitionsLocationType::loc1;
    const bool engineKnown = Locations::LoadBdEngineDefsLocation(component, engine);
    std::optional<Location> found;
    std::uint64_t newest = 0;
    // The engine's own folder, when it holds a whole set, is the set in use; else the newest whole one.
    if (const std::optional<std::uint64_t> sequence =
            engineKnown ? WholeSetSequence(component, engine) : std::nullopt) {
        found = engine;
        newest = *sequence;
    }
    for (const Location location :
         {DefinitionsLocationType::loc1, DefinitionsLocationType::loc2, DefinitionsLocationType::loc3}) {
        // Skips the search when the engine's folder was already chosen, even if another folder
        // holds a higher sequence.
        if (found && engineKnown && *found == engine) break;
        const std::optional<std::uint64_t> sequence = WholeSetSequence(component, location);
        // The comparison is strict, so the earlier folder wins a tie: with sequences 5, 8 and 8 in
        // loc1, loc2 and loc3 the choice is loc2.
        if (sequence && (!found || *sequence > newest)) {
            found = location;
            newest = *sequence;
        }
    }
    // With no whole set anywhere nothing is stored. On a fresh installation this gives loc1 as
    // current, and with no engine row either, the first download goes to loc2.
    if (!found) return recorded.value_or(DefinitionsLocationType::loc1);
    // Recorded before the run goes on: the clean-up after it would otherwise take the folder for a free one.
    if (!Locations::SaveDefsUpdaterDefsLocation(component, *found))
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("couldn't store the location of the installed definitions"));
    if (recorded)
        CORVANE_LOG(Component, Logger::LevelWarning,
                    L"the recorded definitions location "
                        << DefinitionsLocationType::ToString(*recorded) << L" holds no whole set; the set installed in "
                        << DefinitionsLocationType::ToString(*found) << L" (sequence " << newest
                        << L") is taken as the one in use. component=" << ComponentType::ToString(component));
    else
        CORVANE_LOG(Component, Logger::LevelWarning,
                    L"no definitions location was recorded; the set installed in "
                        << DefinitionsLocationType::ToString(*found) << L" (sequence " << newest
                        << L") is taken as the one in use. component=" << ComponentType::ToString(component));
    return *found;
}

void DirectorImpl::ClearFreeDefsLocations(ComponentType::Enum component) {
    // If nothing was ever stored and this run installed nothing, loc1 stands as the current folder
    // and is kept.
    Location current = DefinitionsLocationType::loc1;
    // After a new location was stored it must read back: a guess would take the folder in use for a free one.
    if (!Locations::LoadDefsUpdaterDefsLocation(component, current) && installCount_.load() != 0)
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("couldn't read the stored definitions location back"));
    for (const Location location : GetFreeDefsLocations(component, current)) {
        // The handlers sit inside the loop, so trouble with one folder does not keep the next from
        // being removed.
        try {
            // Copied into a value of its own, because FolderOf returns a reference into the
            // temporary map, which is gone after this statement.
            const boost::filesystem::path folder = FolderOf(Locations::Get(component), location);
            CORVANE_LOG(Component, Logger::LevelDebug,
                        L"removing unused defs location. component="
                            << ComponentType::ToString(component) << L". location="
                            << DefinitionsLocationType::ToString(location) << L". path=" << Text(folder));
            // A link planted in the location's place is removed itself, never followed.
            boost::system::error_code ignored;
            // A folder that cannot be removed does not fail the run; PrepareLocalPath tries again
            // before the folder is used as a target.
            boost::filesystem::remove_all(folder, ignored);
        } catch (const boost::exception&) {
            CORVANE_LOG(Component, Logger::LevelError, DiagnosticText());
        } catch (const std::exception& error) {
            CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(error.what()));
        }
    }
}

// Brings all databases of one component into the same target folder. The first failure ends the
// loop and its status is returned; the target is then not stored, so the current set remains the
// recorded one.
std::int32_t DirectorImpl::UpdateComponent(ComponentType::Enum component, Location current, Location target) {
    CORVANE_LOG(Component, Logger::LevelDebug,
                L"updating component = " << static_cast<std::int32_t>(component) << L" current_location = "
                                         << static_cast<std::int32_t>(current));
    std::int32_t status = 0;
    std::int32_t sum = 0;
    for (const DataBase& database : GetDataBases(component)) {
        state_ = CorvaneDefinitionsUpdater::State::Downloading;
        // Progress, install count, retry budget and position cache belong to a single database and
        // are reset before its transfer starts, because the callbacks begin to write to them
        // during the download.
        progress_->Reset();
        installCount_ = 0;
        answerBudget_ = 5;
        positionCache_ = 0.0;
        status = UpdateComponentDataBase(component, database, current, target);
        sum += installCount_.load();
        CORVANE_LOG(Component, Logger::LevelDebug, L"downloading definitions result=" << status);
        if (status != 0) {
            CORVANE_LOG(Component, Logger::LevelError,
                        L"update for component " << static_cast<std::int32_t>(component) << L" failed with error "
                                                 << status << L". location = " << static_cast<std::int32_t>(current));
            break;
        }
    }
    // From here the count stands for the whole component, which is how FireComponentUpdated and
    // ClearFreeDefsLocations read it. If Avc installs 3 files for its signatures and 0 for its
    // exceptions, the last count alone would say that nothing was new; the sum of 3 does not.
    installCount_ = sum;
    return status;
}

// Pairs each server path of a component with its folder in all three locations, so a caller can
// pick the current and the target folder from the same entry.
std::vector<DirectorImpl::DataBase> DirectorImpl::GetDataBases(ComponentType::Enum component) {
    struct Source {
        const char* path;
        const char* subfolder;  // empty: the location folder itself
    };
    // Built in one go rather than assigned to an empty vector, whose copy the compiler cannot see is never into null.
    const std::vector<Source> sources = [component]() -> std::vector<Source> {
        switch (component) {
            case ComponentType::AntiMalware:
                return {{"/av64bit", ""}};
            case ComponentType::AntiSpam:
                return {{"/as-thin-sdk-win-x86_64", ""}};
            case ComponentType::AntiPhishing:
                // The database of the location folder itself has to come first. PrepareLocalPath
                // removes a folder with everything below it, so in the reverse order a freshly
                // installed phishing_sig would be deleted.
                return {{"/ot-sdk-win-x86_64", ""}, {"/antiphishing_sig", "phishing_sig"}};
            case ComponentType::Avc:
                // These two lie side by side, so preparing one leaves the other alone. The
                // manifests are then looked for in the subfolders, not in the location folder.
                return {{"/avc3_sig", "signatures"}, {"/avc3_exc", "exceptions"}};
            default:
                return {};
        }
    }();
    if (sources.empty()) {
        CORVANE_LOG(Component, Logger::LevelError,
                    L"unknown component. component=" << static_cast<std::int32_t>(component));
        return {};
    }
    const auto folders = Locations::Get(component);
    std::vector<DataBase> databases;
    for (const Source& source : sources) {
        DataBase database;
        database.url = ServerAddress() + source.path;
        for (const auto& folder : folders)
            database.folders[folder.first] = *source.subfolder ? folder.second / source.subfolder : folder.second;
        databases.push_back(database);
    }
    return databases;
}

std::int32_t DirectorImpl::UpdateComponentDataBase(ComponentType::Enum component, const DataBase& database,
                                                   Location current, Location target) {
    // Both folders are looked up before anything is touched, so a missing location throws while
    // the target is still as it was.
    const boost::filesystem::path original = FolderOf(database.folders, current);
    const boost::filesystem::path local = FolderOf(database.folders, target);
    CORVANE_LOG(Component, Logger::LevelInfo,
                L"downloading definitions for component=" << static_cast<std::int32_t>(component));
    // The options belong to the one shared service and would otherwise still hold the values of
    // the previous database, so address and folders are set anew for each download.
    SetServerUrl(database.url);
    PrepareLocalPath(local);
    SetLocalPath(local);
    SetOriginalPath(original);
    return UpdateDefinitions();
}

// Deletes whatever the folder holds, so it may be given only a target from GetFreeDefsLocations,
// which leaves out the folders in use.
void DirectorImpl::PrepareLocalPath(const boost::filesystem::path& folder) {
    boost::system::error_code error;
    // symlink_status looks at the link itself, so a link that leads nowhere still counts as
    // present and is removed. A status that cannot be determined also differs from file_not_found
    // and leads to the removal.
    if (boost::filesystem::symlink_status(folder, error).type() != boost::filesystem::file_not_found) {
        CORVANE_LOG(Component, Logger::LevelDebug, L"Cleanup local path " << Text(folder));
        // Whatever stands there (a half-made set, a planted link) goes; a link is removed, not followed.
        boost::filesystem::remove_all(folder, error);
    }
    // Made through held descriptors; a failure shows as the download's own error.
    FileSystemHelper::Folder::Create(folder, 0755);
}

std::int32_t DirectorImpl::UpdateDefinitions() {
    boost::this_thread::interruption_point();
    // Clears a failure left by an earlier download, which would otherwise be thrown again after
    // this one.
    callbackFailure_ = nullptr;
    std::int32_t status = service_->Download();
    // Checked before the status: Callback stopped the transfer because of this exception, and the
    // status alone would not show the cause.
    if (callbackFailure_) std::rethrow_exception(callbackFailure_);
    if (status != 0) return status;
    if (installCount_.load() == 0) return 0;
    CORVANE_LOG(Component, Logger::LevelInfo, L"Definitions updater applying");
    // A stop that arrived during the download takes effect here, before anything is installed.
    boost::this_thread::interruption_point();
    state_ = CorvaneDefinitionsUpdater::State::Applying;
    signals_->FireApplying();
    status = service_->Install();
    // A stop during the installation gives up the new set: the exception leaves before the target
    // is stored, so the recorded location does not change.
    boost::this_thread::interruption_point();
    return status;
}

void DirectorImpl::FireComponentUpdated(ComponentType::Enum component, Location target) {
    if (installCount_.load() != 0) {
        // The last check for a stop before the location is stored; after it, storing and
        // signalling follow each other directly.
        boost::this_thread::interruption_point();
        CORVANE_LOG(Component, Logger::LevelInfo, L"fire reloading engine");
        // The engine moves to the new set only once it is the stored one: otherwise a restart would bring back a
        // set whose folder the clean-up treats as free.
        if (!Locations::SaveDefsUpdaterDefsLocation(component, target))
            BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("couldn't store the new definitions location"));
        signals_->FireComponentUpdated(component, target);
    } else {
        CORVANE_LOG(Component, Logger::LevelInfo, L"fire no update");
        signals_->FireNoUpdate(component, target);
    }
}

// Turns the run's result into its final signal: 0 is done, BD_UPD_STOPPED is stopped, and any
// other value, including the -1 of StepFailed, is failed.
void DirectorImpl::FireUpdateFinished(std::int32_t result) {
    if (result == 0) {
        CORVANE_LOG(Component, Logger::LevelInfo, L"Definitions updater done");
        signals_->FireDone();
    } else if (result == BD_UPD_STOPPED) {
        CORVANE_LOG(Component, Logger::LevelInfo, L"Definitions updater stopped");
        signals_->FireStopped();
    } else {
        CORVANE_LOG(Component, Logger::LevelError, L"Definitions updater error " << result);
        signals_->FireFailed();
    }
}

void DirectorImpl::Stop() {
    CORVANE_LOG(Component, Logger::LevelInfo, L"Definitions updater stop");
    boost::shared_ptr<boost::thread> worker;
    {
        // Only the copy is made under the lock. It keeps the thread object alive even if a Start
        // puts a new worker in its place meanwhile.
        boost::mutex::scoped_lock lock(workerLock_);
        worker = worker_;
    }
    // An interruption takes effect at interruption points, and a transfer inside the library is
    // not one, so the service is stopped as well. The request is made first, so it is already
    // pending when the download returns.
    if (worker && worker->joinable()) worker->interrupt();
    const std::int32_t status = service_->Stop();
    if (status != 0)
        CORVANE_LOG(Component, Logger::LevelError, L"Couldn't stop definitions updater. Error: " << status);
}

void DirectorImpl::Join() {
    CORVANE_LOG(Component, Logger::LevelInfo, L"Definitions updater join");
    boost::shared_ptr<boost::thread> worker;
    {
        boost::mutex::scoped_lock lock(workerLock_);
        worker = worker_;
    }
    // Waits outside the lock, since holding it would block Stop for the rest of the run. A handler
    // that calls Join on the worker itself returns at once, because a thread cannot wait for its
    // own end.
    if (worker && worker->joinable() && worker->get_id() != boost::this_thread::get_id()) worker->join();
    CORVANE_LOG(Component, Logger::LevelInfo, L"Definitions updater join done");
}

}  // namespace CorvaneDefinitionsUpdater
