// The scanner: one run (its paths, exclusions, queues and worker threads), its progress and estimate, pause and
// the report it saves. It stays whole because every part works on the one run's context and the template is
// instantiated once, here; the walk, the drives, file access and the rootkit pass are files of their own.

#include "ScannerImpl.h"

#include "CorvaneScannerHistory/IInfectedObjects.h"
#include "CorvaneScannerHistory/IReports.h"
#include "Drives.h"
#include "ExceptionHelper/Exception.h"
#include "FileAccess.h"
#include "FileIdentityOf.h"
#include "ListedFiles.h"
#include "Log.h"
#include "Logger/LinesOnBehalf.h"
#include "OptionRows.h"
#include "PathHelpers.h"
#include "PlatformHelpers/CorvaneCommon/DataFolderReserve.h"
#include "PlatformHelpers/CorvaneCommon/UserStores.h"
#include "PlatformHelpers/DigitalSignatureHelper/MakerSignature.h"
#include "RunLines.h"
#include "RunningPrograms.h"
#include "StartupEntries.h"
#include "StringHelper/LoggedPath.h"
#include "StringHelper/StringHelper.h"
#include "ThreadPriority.h"
#include "VendorSdk/ThreatScanner.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/scope_exit.hpp>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <stdexcept>

namespace CorvaneScanner {
namespace Detail {

namespace {

using CorvaneAntiMalwareEngine::ObjectStatus;
using CorvaneAntiMalwareEngine::ObjectType;
using CorvaneAntiMalwareEngine::ThreatType;
using DigitalSignatureHelper::IsSignedByMaker;
typedef boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner> EnginePtr;

// The engine's name for the running system: what it examines there is the engine's business.
const wchar_t SystemObject[] = L"<System>";
// Expected seconds of the system pass before it has counted anything: it reads /proc and the start-up entries, and
// the files it lists are then counted and scanned by the workers like walked files.
constexpr std::uint64_t SystemScanSeconds = 10;
// The slowest time per file the estimate uses; a slower scan is still estimated at this pace.
constexpr double SecondsPerFile = 0.03;
// Every how many progress steps (of 500 ms) the count of files scanned is written into the report.
constexpr std::uint64_t FilesScannedTicks = 4;

std::wstring Wide(const std::string& text) { return StringHelper::ToWide(text); }
std::string Narrow(const std::wstring& text) { return StringHelper::ToNarrow(text); }

std::wstring Diagnostic() { return StringHelper::ToWide(boost::current_exception_diagnostic_information()); }

// A path as the file-system library writes it into a stream: in double quotes, with & escaping quotes and itself;
// cut as every path a log line names is.
std::wstring Quoted(const std::string& path) {
    std::wstring quoted = L"\"";
    for (const wchar_t character : Wide(StringHelper::LoggedPath(path))) {
        if (character == L'"' || character == L'&') quoted += L'&';
        quoted += character;
    }
    return quoted + L"\"";
}

// The engine's record flags of the last object a scan call on this thread reported as a whole: the engine reports
// the scanned object last, on the calling thread, before the call returns.
thread_local std::int32_t lastObjectFlags = 0;

// Why the engine gave no verdict on an object, from its record's flags: the limit it reached, or content it could
// not read.
CorvaneScannerHistory::NotJudgedReason::Enum NotJudgedReasonOf(ObjectStatus::Enum status, std::int32_t flags) {
    using CorvaneScannerHistory::NotJudgedReason;
    if (flags & THREAT_SCANNER_SCAN_FLAG_ENGINE_FAILED) return NotJudgedReason::EngineFailed;
    if (status == ObjectStatus::PasswordProtected) return NotJudgedReason::PasswordProtected;
    if (flags & THREAT_SCANNER_SCAN_FLAG_SIZE_LIMIT) return NotJudgedReason::TooLarge;
    if (flags & THREAT_SCANNER_SCAN_FLAG_DEPTH_LIMIT) return NotJudgedReason::TooDeep;
    if (flags & THREAT_SCANNER_SCAN_FLAG_COUNT_LIMIT) return NotJudgedReason::TooManyObjects;
    if (flags & THREAT_SCANNER_SCAN_FLAG_TIME_LIMIT) return NotJudgedReason::TooLong;
    if (flags & (THREAT_SCANNER_SCAN_FLAG_READ_FAILED | THREAT_SCANNER_SCAN_FLAG_OPEN_FAILED))
        return NotJudgedReason::Unreadable;
    return NotJudgedReason::Unknown;
}

// The extension as the file-system library takes it: the file name from its last dot, dot included.
std::string ExtensionOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name == "." || name == "..") return std::string();
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// Extensions are compared as the ignore list compares them: ASCII letters without case, every other character as
// it is.
template <class Text>
Text AsciiLower(Text text) {
    for (auto& character : text)
        if (character >= 'A' && character <= 'Z')
            character = static_cast<typename Text::value_type>(character - 'A' + 'a');
    return text;
}

bool IsDetection(ObjectStatus::Enum status) {
    return status == ObjectStatus::Infected || status == ObjectStatus::Suspicious;
}

void* HandleOf(int descriptor) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(descriptor)); }

// The sector the boot-sector pass reads for a fixed drive: an image file named by $CORVANE_BOOT_SECTOR_IMAGE,
// else the block device the drive was mounted from.
std::wstring BootSectorObject(const FileSystemHelper::Drive& drive) {
    const char* image = std::getenv("CORVANE_BOOT_SECTOR_IMAGE");
    if (image && *image) return Wide(image);
    return drive.Device();
}

// The path with the links above its last element resolved: those are how the user named the place to scan. The
// last element itself and everything below it are never followed.
boost::filesystem::path ResolveAbove(boost::filesystem::path path) {
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    path = text;
    boost::system::error_code error;
    const std::string name = path.filename().string();
    if (!path.has_parent_path() || name == "." || name == ".." || name == "/") {
        const boost::filesystem::path resolved = boost::filesystem::canonical(path, error);
        return error ? path : resolved;
    }
    const boost::filesystem::path parent = boost::filesystem::canonical(path.parent_path(), error);
    return error ? path : parent / name;
}

}  // namespace

// ---- Context ----------------------------------------------------------------------------------------------------

template <class Interface>
ScannerImpl<Interface>::Context::Context(const std::shared_ptr<RunControl>& control)
    : control_(control),
      timer_(control->timer),
      counting_paths_queue_(QueueCapacity),
      scan_paths_queue_(QueueCapacity),
      spare_items_(QueueCapacity) {}

template <class Interface>
ScannerImpl<Interface>::Context::~Context() {
    // A stopped run leaves work behind.
    WorkItem* item = nullptr;
    while (counting_paths_queue_.pop(item)) delete item;
    while (scan_paths_queue_.pop(item)) delete item;
    while (spare_items_.pop(item)) delete item;
}

template <class Interface>
WorkItem* ScannerImpl<Interface>::Context::TakeItem() {
    WorkItem* item = nullptr;
    if (spare_items_.pop(item)) return item;
    return new WorkItem();
}

template <class Interface>
void ScannerImpl<Interface>::Context::GiveBack(WorkItem* item) {
    if (!item) return;
    item->place.folder.reset();
    item->held.reset();
    item->user.reset();
    if (!spare_items_.bounded_push(item)) delete item;
}

// ---- The scanner object -----------------------------------------------------------------------------------------

template <class Interface>
ScannerImpl<Interface>::ScannerImpl(boost::intrusive_ptr<IParameters> parameters,
                                    boost::shared_ptr<const TimeHelper::Clock> clock)
    : parameters_(std::move(parameters)),
      clock_(std::move(clock)),
      signals_(DllHelper::Create<ScannerSignalsImpl<IScannerSignals>>()),
      options_(boost::make_shared<OptionsFactory>(signals_)),
      rootkitScannerFactory_(&CreateAntiRootkitEngineScanner) {}

template <class Interface>
ScannerImpl<Interface>::~ScannerImpl() {
    // No waiting start may begin once the run under way is stopped.
    EndTurns();
    Stop();
    {
        std::lock_guard<std::mutex> lock(threadMutex_);
        if (scanThread_.joinable()) scanThread_.join();
    }
    EndParked();
}

template <class Interface>
boost::intrusive_ptr<IScannerSignals> ScannerImpl<Interface>::ScannerSignals() {
    return signals_;
}

template <class Interface>
boost::intrusive_ptr<IOptions> ScannerImpl<Interface>::Options(CorvaneCommon::ScanType::Enum scanType) {
    return options_->Query(scanType);
}

template <class Interface>
boost::intrusive_ptr<IOptions> ScannerImpl<Interface>::OptionsOf(CorvaneCommon::ScanType::Enum scanType,
                                                                 std::uint32_t user) {
    return options_->Query(scanType, user == ServiceOwner ? 0 : user);
}

template <class Interface>
void ScannerImpl<Interface>::Start(CorvaneCommon::ScanMode::Enum scanMode, CorvaneCommon::ScanType::Enum scanType,
                                   std::uint32_t processId) {
    StartFor(scanMode, scanType, processId, ServiceOwner);
}

template <class Interface>
bool ScannerImpl<Interface>::StartFor(CorvaneCommon::ScanMode::Enum scanMode, CorvaneCommon::ScanType::Enum scanType,
                                      std::uint32_t processId, std::uint32_t owner) {
    return StartRun(scanMode, scanType, processId, owner, std::nullopt, false);
}

template <class Interface>
bool ScannerImpl<Interface>::StartAsCaller(CorvaneCommon::ScanMode::Enum scanMode,
                                           CorvaneCommon::ScanType::Enum scanType, std::uint32_t processId,
                                           const Caller& caller) {
    return StartRun(scanMode, scanType, processId, caller.uid, caller, true);
}

template <class Interface>
bool ScannerImpl<Interface>::StartGivingWay(CorvaneCommon::ScanMode::Enum scanMode,
                                            CorvaneCommon::ScanType::Enum scanType, std::uint32_t processId,
                                            std::uint32_t owner) {
    return StartRun(scanMode, scanType, processId, owner, std::nullopt, true);
}

template <class Interface>
bool ScannerImpl<Interface>::GivesWay() {
    std::lock_guard<std::mutex> lock(claimMutex_);
    return busy_ && holder_ && holder_->givesWay;
}

template <class Interface>
std::shared_ptr<RunControl> ScannerImpl<Interface>::Holder() {
    std::lock_guard<std::mutex> lock(claimMutex_);
    return holder_;
}

template <class Interface>
bool ScannerImpl<Interface>::ClaimLocked(std::uint32_t owner, bool givesWay, bool inTurn) {
    // A user's start never takes the scanner before the users who wait for it: the turns thread starts theirs.
    if (busy_ || (givesWay && takingOver_) || (givesWay && !inTurn && !turns_.Empty())) return false;
    busy_ = true;
    claimedAt_ = clock_->Steady();
    const boost::shared_ptr<const TimeHelper::Clock> clock = clock_;
    holder_ = std::make_shared<RunControl>(owner, givesWay, [clock] { return clock->Steady(); });
    owner_ = owner;
    turnClaimStops_ = inTurn ? std::optional<std::uint64_t>(stopsAsked_) : std::nullopt;
    return true;
}

template <class Interface>
void ScannerImpl<Interface>::RefuseBusy() {
    CORVANE_SCANNER_LOG(ScannerFunction, "Start", Logger::LevelInfo, L"Scanner is busy");
    signals_->scannerBusy();
}

template <class Interface>
bool ScannerImpl<Interface>::StartRun(CorvaneCommon::ScanMode::Enum scanMode, CorvaneCommon::ScanType::Enum scanType,
                                      std::uint32_t processId, std::uint32_t owner, std::optional<Caller> caller,
                                      bool givesWay) {
    CORVANE_SCANNER_LOG(ScannerFunction, "Start", Logger::LevelInfo,
                        L"Start scan. Scan type: " << CorvaneCommon::ScanType::ToEnglishString(scanType));
    bool claimed = false;
    {
        std::lock_guard<std::mutex> lock(claimMutex_);
        claimed = ClaimLocked(owner, givesWay);
    }
    if (!claimed) {
        RefuseBusy();
        return false;
    }
    return Launch(scanMode, scanType, processId, std::move(caller));
}

// The scanner is taken from a run that gives way in one hold of the claim: no start that gives way comes between
// the stop and this run's claim, and an administrator's or the scheduler's scan starts within the stopped run's
// end however fast its user starts again.
template <class Interface>
bool ScannerImpl<Interface>::TakeOver(CorvaneCommon::ScanMode::Enum scanMode, CorvaneCommon::ScanType::Enum scanType,
                                      std::uint32_t processId, std::uint32_t owner) {
    CORVANE_SCANNER_LOG(ScannerFunction, "TakeOver", Logger::LevelInfo,
                        L"Start scan. Scan type: " << CorvaneCommon::ScanType::ToEnglishString(scanType));
    const std::lock_guard<std::mutex> one(takeOverMutex_);
    std::unique_lock<std::mutex> claim(claimMutex_);
    takingOver_ = true;
    if (busy_ && holder_->givesWay) {
        const std::shared_ptr<RunControl> run = holder_;
        CORVANE_SCANNER_LOG(ScannerFunction, "TakeOver", Logger::LevelInfo,
                            L"The scan of user " << run->owner << L" gives way");
        run->gaveWay = true;
        claim.unlock();
        StopRun(*run);
        claim.lock();
        idle_.wait_for(claim, takeOverWait_, [this] { return !busy_; });
    }
    const bool claimed = ClaimLocked(owner, false);
    takingOver_ = false;
    claim.unlock();
    if (!claimed) {
        RefuseBusy();
        return false;
    }
    return Launch(scanMode, scanType, processId, std::nullopt);
}

template <class Interface>
bool ScannerImpl<Interface>::Launch(CorvaneCommon::ScanMode::Enum scanMode, CorvaneCommon::ScanType::Enum scanType,
                                    std::uint32_t processId, std::optional<Caller> caller) {
    std::future<void> report;
    try {
        const std::shared_ptr<RunControl> control = Holder();
        std::lock_guard<std::mutex> lock(threadMutex_);
        // The previous run has cleared the busy flag: its thread is ending or has ended.
        if (scanThread_.joinable()) scanThread_.join();
        const auto prepared = std::make_shared<std::promise<void>>();
        report = prepared->get_future();
        scanThread_ =
            boost::thread([this, control, scanMode, scanType, processId, caller = std::move(caller), prepared] {
                StartInternal(control, scanMode, scanType, processId, caller, prepared);
            });
    } catch (...) {
        EndClaim();
        throw;
    }
    // The start answers once the run has its report: a scan whose report cannot be written (a full disk) fails
    // here, so whoever asked for it hears why instead of taking it for started.
    report.get();
    return true;
}

// A user's start while another's run holds the scanner waits its turn: it is put in the user's place of the turns,
// and the turns thread starts it. The user's own run holding the scanner is a busy scanner, as before.
template <class Interface>
StartOutcome::Enum ScannerImpl<Interface>::StartInTurn(CorvaneCommon::ScanMode::Enum scanMode,
                                                       CorvaneCommon::ScanType::Enum scanType, std::uint32_t processId,
                                                       std::uint32_t owner, const Caller* caller) {
    CORVANE_SCANNER_LOG(ScannerFunction, "StartInTurn", Logger::LevelInfo,
                        L"Start scan. Scan type: " << CorvaneCommon::ScanType::ToEnglishString(scanType));
    std::optional<Caller> runCaller;
    if (caller) runCaller = *caller;
    {
        std::unique_lock<std::mutex> claim(claimMutex_);
        if (!ClaimLocked(owner, true)) {
            // The user's own run holds the scanner, or stands parked for its turn.
            if ((busy_ && holder_->owner == owner && turns_.PlaceOf(owner) == turns_.Size()) || turns_.Parks(owner)) {
                claim.unlock();
                RefuseBusy();
                return StartOutcome::Busy;
            }
            turns_.Wait(WaitingScan{scanMode, scanType, processId, owner, caller != nullptr,
                                    caller ? *caller : Caller(), nullptr});
            CORVANE_SCANNER_LOG(
                ScannerFunction, "StartInTurn", Logger::LevelInfo,
                L"The scan of user " << owner << L" waits its turn; " << turns_.PlaceOf(owner) << L" wait before it");
            if (!turnsThread_.joinable()) turnsThread_ = std::thread(&ScannerImpl::RunTurns, this);
            claim.unlock();
            idle_.notify_all();
            return StartOutcome::Waits;
        }
    }
    Launch(scanMode, scanType, processId, std::move(runCaller));
    return StartOutcome::Started;
}

template <class Interface>
std::int32_t ScannerImpl<Interface>::TurnOf(std::uint32_t owner) {
    std::lock_guard<std::mutex> lock(claimMutex_);
    const std::size_t place = turns_.PlaceOf(owner);
    return place < turns_.Size() ? static_cast<std::int32_t>(place) : -1;
}

template <class Interface>
void ScannerImpl<Interface>::RunTurns() {
    // The wait for a turn's end looks at the clock again this often, so a test's clock that moves is seen.
    constexpr std::chrono::milliseconds TurnPoll(100);
    std::unique_lock<std::mutex> claim(claimMutex_);
    while (!turnsEnding_) {
        const WaitingScan* first = turns_.First();
        if (!first) {
            idle_.wait(claim);
            continue;
        }
        if (!busy_ && !takingOver_) {
            WaitingScan next = turns_.TakeFirst();
            if (next.parked) {
                GoOn(claim, next.parked, false);
                continue;
            }
            ClaimLocked(next.owner, true, true);
            claim.unlock();
            StartWaiting(next);
            claim.lock();
            continue;
        }
        // A user's run holds the scanner for its turn while another user waits; an administrator's, the service's
        // and a run already giving way hold it until they end.
        if (busy_ && holder_->givesWay && !holder_->gaveWay && !takingOver_ && holder_->owner != first->owner) {
            const TimeHelper::Clock::SteadyTime now = clock_->Steady();
            const TimeHelper::Clock::SteadyTime ends = claimedAt_ + ScanTurns::Turn;
            if (now < ends) {
                idle_.wait_for(claim, std::min<TimeHelper::Clock::SteadyTime::duration>(ends - now, TurnPoll));
                continue;
            }
            Park(claim, holder_, first->owner);
            continue;
        }
        idle_.wait(claim);
    }
}

template <class Interface>
bool ScannerImpl<Interface>::Park(std::unique_lock<std::mutex>& claim, std::shared_ptr<RunControl> run,
                                  std::uint32_t next) {
    // A run not at work yet, or past its end gate, keeps the scanner the moment that takes.
    if (!run->Park()) {
        idle_.wait_for(claim, std::chrono::milliseconds(100));
        return false;
    }
    CORVANE_SCANNER_LOG(ScannerFunction, "RunTurns", Logger::LevelInfo,
                        L"The scan of user " << run->owner << L" has had its turn and waits while the scan of user "
                                             << next << L" has its own");
    claim.unlock();
    // The run's threads come to their pause points (a worker inside an engine call once the call ends, so that the
    // engine's scanning process it held is free for the next run), so the next run does not share the machine with
    // it; one that does not within ParkWait stops at its next.
    if (!run->WaitUntilStanding(std::chrono::duration_cast<std::chrono::milliseconds>(ParkWait)))
        CORVANE_SCANNER_LOG(ScannerFunction, "RunTurns", Logger::LevelWarning,
                            L"The scan of user " << run->owner << L" did not stand still within " << ParkWait.count()
                                                 << L" s; it stops at its next pause point");
    // Its time stands still while it waits, and its programs hear it paused (one its user paused is so already),
    // before the next run is announced.
    run->timer.Stop();
    if (!run->pauseAnnounced.exchange(true)) {
        try {
            signals_->scanPaused();
        } catch (...) {
            CORVANE_SCANNER_LOG(ScannerFunction, "RunTurns", Logger::LevelError, Diagnostic());
        }
    }
    claim.lock();
    if (run->stopped || holder_ != run) {
        // Its user (or an administrator's start) stopped it meanwhile: it ends now, holding the scanner.
        claim.unlock();
        run->Unpark();
        claim.lock();
        return false;
    }
    busy_ = false;
    {
        const std::lock_guard<std::mutex> lock(threadMutex_);
        run->thread = std::move(scanThread_);
    }
    WaitingScan parked;
    parked.owner = run->owner;
    parked.parked = run;
    turns_.Park(std::move(parked));
    return true;
}

template <class Interface>
void ScannerImpl<Interface>::GoOn(std::unique_lock<std::mutex>& claim, const std::shared_ptr<RunControl>& run,
                                  bool stop) {
    busy_ = true;
    claimedAt_ = clock_->Steady();
    holder_ = run;
    owner_ = run->owner;
    // As a waiting start that takes the scanner: one that goes on after a caller's Stop freed the scanner, before the
    // caller's Join ended the turns, is stopped by that Join.
    turnClaimStops_ = stopsAsked_.load();
    claim.unlock();
    {
        const RunLines lines(run->owner, 0);
        CORVANE_SCANNER_LOG(ScannerFunction, "RunTurns", Logger::LevelInfo,
                            L"The scan of user " << run->owner << L" that waited its turn goes on");
    }
    {
        const std::lock_guard<std::mutex> lock(threadMutex_);
        // The run that held the scanner has cleared the busy flag: its thread is ending or has ended.
        if (scanThread_.joinable()) scanThread_.join();
        scanThread_ = std::move(run->thread);
    }
    if (stop) StopRun(*run);
    // Its programs hear it go on, or, paused by its user before it waited, that it is paused: the runs between told
    // them of other runs. Told before its threads go on, so its progress follows.
    const bool paused = run->Paused() && !stop;
    if (!paused) {
        run->pauseAnnounced = false;
        run->timer.Resume();
    }
    try {
        if (paused)
            signals_->scanPaused();
        else
            signals_->scanResumed();
    } catch (...) {
        CORVANE_SCANNER_LOG(ScannerFunction, "RunTurns", Logger::LevelError, Diagnostic());
    }
    run->Unpark();
    claim.lock();
}

template <class Interface>
void ScannerImpl<Interface>::StartWaiting(WaitingScan& waiting) {
    const RunLines lines(waiting.owner, waiting.processId);
    CORVANE_SCANNER_LOG(ScannerFunction, "RunTurns", Logger::LevelInfo,
                        L"The scan of user " << waiting.owner << L" that waited its turn starts");
    try {
        Launch(waiting.scanMode, waiting.scanType, waiting.processId,
               waiting.asCaller ? std::optional<Caller>(std::move(waiting.caller)) : std::nullopt);
    } catch (...) {
        CORVANE_SCANNER_LOG(
            ScannerFunction, "RunTurns", Logger::LevelError,
            L"The scan of user " << waiting.owner << L" that waited its turn could not start: " << Diagnostic());
    }
}

template <class Interface>
void ScannerImpl<Interface>::EndTurns() {
    std::thread ending;
    std::deque<WaitingScan> dropped;
    {
        std::lock_guard<std::mutex> lock(claimMutex_);
        turnsEnding_ = true;
        for (WaitingScan& waiting : turns_.TakeAll()) {
            if (waiting.parked)
                parkedAtEnd_.push_back(std::move(waiting.parked));
            else
                dropped.push_back(std::move(waiting));
        }
        ending.swap(turnsThread_);
    }
    idle_.notify_all();
    if (ending.joinable()) ending.join();
    {
        std::lock_guard<std::mutex> lock(claimMutex_);
        turnsEnding_ = false;
    }
    for (const WaitingScan& waiting : dropped) {
        const RunLines lines(waiting.owner, waiting.processId);
        CORVANE_SCANNER_LOG(
            ScannerFunction, "EndTurns", Logger::LevelWarning,
            L"The scan of user " << waiting.owner << L" that waited its turn is not started: the scanner stops");
    }
}

template <class Interface>
void ScannerImpl<Interface>::EndParked() {
    for (;;) {
        std::shared_ptr<RunControl> run;
        std::unique_lock<std::mutex> claim(claimMutex_);
        if (parkedAtEnd_.empty()) return;
        // The run that holds the scanner ends first (its caller stopped it, or Join waits for it).
        idle_.wait(claim, [this] { return !busy_; });
        run = std::move(parkedAtEnd_.front());
        parkedAtEnd_.pop_front();
        CORVANE_SCANNER_LOG(
            ScannerFunction, "EndParked", Logger::LevelWarning,
            L"The scan of user " << run->owner << L" that waited its turn is stopped: the scanner stops");
        GoOn(claim, run, true);
        claim.unlock();
        const std::lock_guard<std::mutex> lock(threadMutex_);
        if (scanThread_.joinable()) scanThread_.join();
    }
}

template <class Interface>
void ScannerImpl<Interface>::EndClaim() {
    {
        std::lock_guard<std::mutex> lock(claimMutex_);
        busy_ = false;
    }
    idle_.notify_all();
}

template <class Interface>
void ScannerImpl<Interface>::Stop() {
    ++stopsAsked_;
    std::shared_ptr<RunControl> run;
    {
        std::lock_guard<std::mutex> lock(claimMutex_);
        if (busy_) run = holder_;
    }
    if (run) StopRun(*run);
}

template <class Interface>
void ScannerImpl<Interface>::StopRun(RunControl& run) {
    // The community threat-sharing module hands detections on while a scan ends; it is asked to let go as well.
    if (const auto halvenet = parameters_->Halvenet()) halvenet->Stop();
    run.Stop();
}

template <class Interface>
void ScannerImpl<Interface>::Join() {
    // What is joined ends: no start that waits its turn begins after it. A slot of the run's own signals that joins
    // leaves the turns as they are (the turns thread may be joining this very thread to start the next run).
    bool onTheRun = false;
    {
        std::lock_guard<std::mutex> lock(threadMutex_);
        onTheRun = scanThread_.joinable() && scanThread_.get_id() == boost::this_thread::get_id();
    }
    if (!onTheRun) {
        EndTurns();
        // The turns are over: a run they started after the caller's last Stop, between it and this Join, is
        // stopped too, or the service's stop would wait for a whole scan no one asked for.
        std::shared_ptr<RunControl> unreached;
        {
            std::lock_guard<std::mutex> claim(claimMutex_);
            if (busy_ && turnClaimStops_ && *turnClaimStops_ > 0 && *turnClaimStops_ == stopsAsked_)
                unreached = holder_;
        }
        if (unreached) {
            CORVANE_SCANNER_LOG(ScannerFunction, "Join", Logger::LevelWarning,
                                L"The scan of user "
                                    << unreached->owner
                                    << L" that took its turn after the scanner was stopped is stopped");
            StopRun(*unreached);
        }
    }
    {
        std::lock_guard<std::mutex> lock(threadMutex_);
        // A slot of the run's own signals may ask to wait for the run it runs on.
        if (scanThread_.joinable() && scanThread_.get_id() != boost::this_thread::get_id()) scanThread_.join();
    }
    if (!onTheRun) EndParked();
}

// A pause or a resume reaches the run that holds the scanner; a parked run is its turns', not its callers'.
template <class Interface>
void ScannerImpl<Interface>::Pause() {
    std::lock_guard<std::mutex> lock(claimMutex_);
    if (busy_) holder_->Pause();
}

template <class Interface>
void ScannerImpl<Interface>::Resume() {
    std::shared_ptr<RunControl> run;
    {
        std::lock_guard<std::mutex> lock(claimMutex_);
        if (busy_) run = holder_;
    }
    if (run) run->Resume();
}

template <class Interface>
void ScannerImpl<Interface>::Reset() {
    {
        std::lock_guard<std::mutex> lock(claimMutex_);
        if (busy_) holder_->reset = true;
    }
    Stop();
}

// ---- The run ----------------------------------------------------------------------------------------------------

template <class Interface>
void ScannerImpl<Interface>::StartInternal(const std::shared_ptr<RunControl>& control,
                                           CorvaneCommon::ScanMode::Enum scanMode,
                                           CorvaneCommon::ScanType::Enum scanType, std::uint32_t processId,
                                           std::optional<Caller> caller,
                                           const std::shared_ptr<std::promise<void>>& prepared) {
    const RunLines lines(control->owner, processId);
    bool reported = false;
    // Whether ScanStarted was raised: only a run that was announced is ended by a signal.
    bool announced = false;
    enum class End { Done, Stopped, Reseted, Failed };
    End end = End::Failed;
    std::uint64_t reportId = 0;
    // Why a failed run could not go on, for its report and its end signal.
    std::string failure;
    std::unique_ptr<Context> context;
    try {
        // The control is the claim's: a Stop since then (a TakeOver's) is for this run, and a pause asked for before
        // the claim was another run's.
        context = std::make_unique<Context>(control);
        Context& run = *context;
        run.scan_mode_ = scanMode;
        run.scan_type_ = scanType;
        run.options_ = OptionsOf(scanType, control->owner);
        run.process_id_ = processId;
        run.caller_ = std::move(caller);

        // What the run would scan is known before it is announced: a run with nothing to scan never starts.
        InitExclusions(run);
        InitScanPaths(run);
        RefuseNothingToScan(run);
        signals_->scanStarted(scanMode, scanType);
        announced = true;
        InitQueues(run);
        InitProgress(run);
        InitReport(run);
        prepared->set_value();
        reported = true;
        // An engine that judges nothing now would leave every file of the run not judged: the run is told failed
        // with its reason at once, never scanned to look clean.
        if (const auto engine = parameters_->AntiMalwareEngine(); engine && !engine->Failure().empty()) {
            EngineStopped(run);
            BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("the scan engine judges nothing"));
        }
        InitThreadsLimit(run);
        InitEvents(run);
        control->Attach(
            [&run] {
                // Idle workers wait for work that no longer comes; they must look at the flag. A scan call under
                // way hears of the stop now, not at its next callback, which an object that takes long may not
                // make for minutes.
                run.counting_event_->Set();
                run.scan_event_->Set();
                std::lock_guard<std::mutex> engines(run.engines_mutex_);
                for (const auto& engine : run.engines_) StopEngine(*engine);
            },
            [&run] { return run.paused_threads_.load() >= run.worker_threads_.load(); });
        // Parked before its threads began, the run starts them when its turn comes again.
        control->WaitWhileParked();
        if (beforeWorkers_) beforeWorkers_(run);

        RunSystemScan(run);
        if (!run.paths_.empty()) {
            for (std::uint64_t i = 0; i < run.counting_threads_limit_; ++i) {
                // Counted before they run, so no scanning worker takes them for ended before they have begun.
                ++run.worker_threads_;
                ++run.counting_threads_;
                run.threads_.create_thread([this, &run] { CalculateTotalFilesCount(run); });
            }
        }
        run.progress_thread_ = boost::thread([this, &run] { RunProgressThread(run); });
        if (run.system_thread_.joinable()) run.system_thread_.join();
        RunBootSectorsScan(run);
        if (run.boot_sectors_thread_.joinable()) run.boot_sectors_thread_.join();
        RunRootkitScan(run);
        // Listed files come from the system pass, which has ended by now.
        const bool fileWork = !run.paths_.empty() || run.listed_files_.load() != 0;
        if (fileWork) {
            for (std::uint64_t i = 0; i < run.scanning_threads_limit_; ++i) {
                ++run.worker_threads_;
                ++run.scanning_threads_;
                run.threads_.create_thread([this, &run] { ScanFiles(run); });
            }
        }
        JoinRunThreads(run);
        // A run parked for another's turn ends once it holds the scanner again.
        control->PassEndGate();
        if (afterWorkers_) afterWorkers_(run);
        if (run.engine_stopped_) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("the scan engine stopped judging"));
        // Work left when every worker has ended, or no worker that could scan: what was to be scanned was not,
        // and the run must not end looking clean.
        if (!run.Stopped() && fileWork &&
            (!run.scan_paths_queue_.empty() ||
             run.failed_scanning_threads_.load() == run.scanning_threads_limit_.load()))
            BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("the engine could not scan the files it was given"));

        if (control->reset) {
            CORVANE_SCANNER_LOG(ScannerFunction, "StartInternal", Logger::LevelInfo, L"Scan reseted");
            end = End::Reseted;
        } else {
            ShareDetections(run);
            // A quick scan its own time bound ended did not run to its end, and nobody stopped it: it is no stopped
            // scan, and its report tells what it left. A scan that filled its user's share of the history ended early
            // too.
            const bool outOfTime = run.out_of_time_.load();
            const bool stopped = run.Stopped() && !outOfTime;
            const bool gaveWay = stopped && control->gaveWay;
            SaveReport(run, run.history_full_ || outOfTime ? CorvaneScannerHistory::ScanEnd::EndedEarly
                            : gaveWay                      ? CorvaneScannerHistory::ScanEnd::GaveWay
                            : stopped                      ? CorvaneScannerHistory::ScanEnd::Stopped
                                                           : CorvaneScannerHistory::ScanEnd::Whole);
            if (stopped) {
                // Giving way to the machine's scan is the machine's doing: its line is the service's own, as the
                // administrator's and the scheduler's starts are.
                std::optional<Logger::OwnLines> machines;
                if (gaveWay) machines.emplace();
                CORVANE_SCANNER_LOG(ScannerFunction, "StartInternal", Logger::LevelInfo,
                                    (gaveWay ? L"Scan stopped: it gave way to the machine's scan" : L"Scan stopped"));
                run.report_->ScanStopped();
                end = End::Stopped;
            } else {
                CORVANE_SCANNER_LOG(ScannerFunction, "StartInternal", Logger::LevelInfo, L"Scan done");
                end = End::Done;
            }
            reportId = run.report_->Id();
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        failure = context ? context->failure_.Reason(error) : RunFailure().Reason(error);
        // One line says why; where in the code it came from is for the debug log.
        CORVANE_SCANNER_LOG(ScannerFunction, "StartInternal", Logger::LevelError, L"Scan failed: " << Wide(failure));
        CORVANE_SCANNER_LOG(ScannerFunction, "StartInternal", Logger::LevelDebug, Diagnostic());
        if (!reported) prepared->set_exception(std::current_exception());
        reported = true;
        end = End::Failed;
        if (context) {
            try {
                // Threads the run had started must be gone before the context is.
                control->Stop();
                if (context->counting_event_) context->counting_event_->Set();
                if (context->scan_event_) context->scan_event_->Set();
                JoinRunThreads(*context);
                control->PassEndGate();
                // What the run recorded stays visible and can be cleaned: the report is closed like a stopped
                // scan's instead of staying locked, and so hidden, for ever.
                if (context->report_) {
                    // Written first: a report whose later writes fail still says why, if anything of it is kept.
                    reportId = context->report_->Id();
                    CloseFailedReport(*context, Wide(failure));
                }
            } catch (...) {
                CORVANE_SCANNER_LOG(ScannerFunction, "StartInternal", Logger::LevelError, Diagnostic());
            }
        }
    }
    // A run that failed before its threads ran never stood parked; one that failed after them has passed its gate.
    control->PassEndGate();
    control->Detach();
    try {
        if (!announced) {
            context.reset();
            EndClaim();
            return;
        }
        switch (end) {
            case End::Done:
                signals_->scanDone(reportId);
                break;
            case End::Stopped:
                signals_->scanStopped(reportId);
                break;
            case End::Reseted:
                signals_->scanReseted();
                break;
            case End::Failed:
                signals_->scanFailed(reportId, Wide(failure));
                break;
        }
    } catch (...) {
        CORVANE_SCANNER_LOG(ScannerFunction, "StartInternal", Logger::LevelError, Diagnostic());
    }
    context.reset();
    EndClaim();
}

template <class Interface>
void ScannerImpl<Interface>::JoinRunThreads(Context& context) {
    if (context.system_thread_.joinable()) context.system_thread_.join();
    if (context.boot_sectors_thread_.joinable()) context.boot_sectors_thread_.join();
    context.threads_.join_all();
    if (context.progress_thread_.joinable()) {
        context.progress_thread_.interrupt();
        context.progress_thread_.join();
    }
}

template <class Interface>
void ScannerImpl<Interface>::ShareDetections(Context&) {
    // The community threat-sharing module takes a finished scan's detections when sharing is on. Its director
    // offers neither the question whether sharing is on nor the hand-over yet (only Stop, Join and Options with
    // an Enable setter), so nothing is handed over here until it does.
}

template <class Interface>
void ScannerImpl<Interface>::InitExclusions(Context& context) {
    const auto ignoreList = parameters_->IgnoreList();
    if (!ignoreList) return;
    const ExclusionLists lists = ReadExclusions(*ignoreList);
    for (const std::wstring& extension : lists.extensions)
        context.exclude_extensions_.push_back(L"." + AsciiLower(extension));
    for (const std::wstring& path : lists.paths) AddExcludePath(context, PathHelper::LongPath(Narrow(path)));
}

template <class Interface>
void ScannerImpl<Interface>::AddExcludePath(Context& context, const boost::filesystem::path& path) {
    context.exclude_paths_.push_back(path);
    // The object the path names now, links followed as the equivalence test follows them; a path that does not
    // exist excludes nothing.
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0)
        context.exclude_identities_.push_back(ObjectIdentity{status.st_dev, status.st_ino, 0});
}

template <class Interface>
void ScannerImpl<Interface>::InitScanPaths(Context& context) {
    const boost::intrusive_ptr<IOptions>& options = context.options_;
    std::vector<boost::filesystem::path> stored;
    if (const boost::intrusive_ptr<IScanPaths> scanPaths = options->ScanPaths()) {
        std::vector<ScanPath> entries;
        scanPaths->Query(0, scanPaths->Count(), entries);
        for (const ScanPath& entry : entries) {
            const boost::filesystem::path path = ResolveAbove(PathHelper::LongPath(Narrow(entry.Path)));
            using CorvaneScannerHistory::NotScannedReason;
            const NotScannedReason::Enum why =
                IsExcluded(context, path) ? NotScannedReason::Excluded : WhyNotScanned(context, path);
            if (why == NotScannedReason::Unknown)
                stored.push_back(path);
            else
                context.not_scanned_.push_back(CorvaneScannerHistory::PathNotScanned{entry.Path, why});
        }
    }
    // A stored path that another stored folder's walk reaches (below it, on the same mount) is walked once, by
    // that folder's walk; of two equal paths the first stays.
    std::vector<ObjectIdentity> identities(stored.size());
    std::vector<bool> folder(stored.size(), false);
    for (std::size_t i = 0; i < stored.size(); ++i) {
        DirectoryWalk::Kind kind;
        if (DirectoryWalk::Classify(stored[i].string(), kind, identities[i]))
            folder[i] = kind == DirectoryWalk::Kind::Folder;
    }
    const auto within = [](const std::string& path, const std::string& top) {
        return path == top || (path.size() > top.size() && path.compare(0, top.size(), top) == 0 &&
                               (top.back() == '/' || path[top.size()] == '/'));
    };
    for (std::size_t i = 0; i < stored.size(); ++i) {
        bool covered = false;
        for (std::size_t j = 0; j < stored.size() && !covered; ++j) {
            if (i == j || !folder[j] || !within(stored[i].string(), stored[j].string())) continue;
            const bool equal = stored[i].string() == stored[j].string();
            const bool sameMount = identities[i].device == identities[j].device &&
                                   (identities[i].mountId == 0 || identities[j].mountId == 0 ||
                                    identities[i].mountId == identities[j].mountId);
            covered = equal ? j < i : sameMount;
        }
        if (!covered) context.paths_.push_back(stored[i]);
    }

    if (context.scan_type_ == CorvaneCommon::ScanType::Full) {
        const FileSystemHelper::Drives drives;
        for (const auto& drive : drives) {
            if (context.Stopped()) break;
            if (drive->Type() != FileSystemHelper::DriveType::Fixed) continue;
            const boost::filesystem::path root = PathHelper::LongPath(Narrow(drive->Root()));
            if (!IsExcluded(context, root)) context.paths_.push_back(root);
        }
    }
}

template <class Interface>
CorvaneScannerHistory::NotScannedReason::Enum ScannerImpl<Interface>::WhyNotScanned(
    const Context& context, const boost::filesystem::path& path) {
    using CorvaneScannerHistory::NotScannedReason;
    // Looked at, and opened as the walk will open it when it is a file or folder, with the run's user's access; a
    // link at the end is the walk's to pass over. A FIFO or device is never opened, here or by the walk.
    const OpensAsCaller asCaller(context.caller_ ? &*context.caller_ : nullptr);
    const OpenedObject opened = OpenObject(path.string(), ObjectPlace(), Opening::FileOrFolder);
    if (opened.descriptor.Valid() || (opened.looked && opened.kind == ObjectKind::Link))
        return NotScannedReason::Unknown;
    if (opened.looked && opened.kind == ObjectKind::Other) return NotScannedReason::NotAFile;
    const int error = opened.error;
    // A name too long for its folder (or a path too long to open) names nothing that could be there; nor does a path
    // on which a link stands now, after the links above it were resolved (a folder swapped for one).
    if (error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG || error == ELOOP)
        return NotScannedReason::Missing;
    if (OpensAsCaller::RefusedToCaller(error)) return NotScannedReason::NotReadable;
    return NotScannedReason::Unknown;
}

template <class Interface>
void ScannerImpl<Interface>::RefuseNothingToScan(const Context& context) {
    using CorvaneCommon::ScanType;
    if (context.scan_type_ != ScanType::Custom && context.scan_type_ != ScanType::ContextMenu) return;
    if (!context.paths_.empty() || context.not_scanned_.empty()) return;
    const boost::intrusive_ptr<IOptions> options = Options(context.scan_type_);
    if (!context.caller_ && ScansWholeMachine(*options)) return;
    std::string reason = "nothing of what it was asked to scan can be scanned:";
    for (const CorvaneScannerHistory::PathNotScanned& path : context.not_scanned_) {
        reason += (&path == &context.not_scanned_.front() ? " " : "; ") + Narrow(path.path) + " ";
        switch (path.reason) {
            case CorvaneScannerHistory::NotScannedReason::Excluded:
                reason += "is excluded from scanning";
                break;
            case CorvaneScannerHistory::NotScannedReason::Missing:
                reason += "is not there";
                break;
            case CorvaneScannerHistory::NotScannedReason::NotAFile:
                reason += "is no file or folder";
                break;
            default:
                reason += "may not be read by you";
                break;
        }
    }
    CORVANE_SCANNER_LOG(ScannerFunction, "Start", Logger::LevelInfo, L"Scan not started: " << Wide(reason));
    BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(reason));
}

template <class Interface>
void ScannerImpl<Interface>::InitQueues(Context& context) {
    for (const boost::filesystem::path& path : context.paths_) {
        try {
            auto counting = std::make_unique<WorkItem>();
            counting->path = path.string();
            if (context.counting_paths_queue_.bounded_push(counting.get()))
                counting.release();
            else
                CORVANE_SCANNER_LOG(ScannerFunction, "InitQueues", Logger::LevelError,
                                    L"Couldn't add path to counting paths queue. Path: "
                                        << Wide(StringHelper::LoggedPath(path.string())));
            auto scanning = std::make_unique<WorkItem>();
            scanning->path = path.string();
            if (context.scan_paths_queue_.bounded_push(scanning.get()))
                scanning.release();
            else
                CORVANE_SCANNER_LOG(
                    ScannerFunction, "InitQueues", Logger::LevelError,
                    L"Couldn't add path to scan paths queue. Path: " << Wide(StringHelper::LoggedPath(path.string())));
        } catch (const boost::filesystem::filesystem_error& error) {
            CORVANE_SCANNER_LOG(ScannerFunction, "InitQueues", Logger::LevelError, Wide(error.what()));
        }
    }
}

template <class Interface>
void ScannerImpl<Interface>::InitProgress(Context& context) {
    const auto progress = DllHelper::Create<ProgressImpl<IProgress>>();
    progress->ScanMode(context.scan_mode_);
    progress->ScanType(context.scan_type_);
    progress->ObjectPath(std::wstring());
    progress->Elapsed(0);
    progress->Position(0);
    progress->Estimated(0);
    progress->PathsNotScanned(context.not_scanned_);
    context.progress_ = progress;
    signals_->scanProgressChanged(progress);
}

template <class Interface>
void ScannerImpl<Interface>::InitReport(Context& context) {
    const auto history = parameters_->ScannerHistory();
    const auto reports = history ? history->Reports() : nullptr;
    // The room a failed run's last writes may need, made again once a run finds room for it.
    if (history) history->KeepReserve();
    // The owner's oldest reports without waiting threats make room first, for what a scan may record. A user whose
    // reports still waiting to be cleaned leave no room for one detection starts no scan: the history keeps a
    // bounded share for each user, and a scan that could record nothing would end at its first find. The machine's
    // own runs (the service's, root's) always run whole.
    const CorvaneScannerHistory::IReports::Room room =
        reports ? reports->MakeRoomFor(context.Owner()) : CorvaneScannerHistory::IReports::Room();
    const bool machines =
        context.Owner() == ServiceOwner || CorvaneCommon::OwnerMayUseDataFolderReserve(context.Owner());
    if (reports && !machines && (!room.report || room.detections == 0 || room.bytes < HistoryRoomToStart)) {
        // The users' total is no user's own doing: its words say whose room is spent.
        const std::string reason =
            room.usersTotal && room.report && room.detections != 0
                ? "the scan history is full: " + CorvaneCommon::UsersTotalReached("scan reports")
                : "your scan history is full: the threats your earlier scans found wait to be cleaned, and the "
                  "history keeps at most " +
                      std::to_string(CorvaneScannerHistory::IReports::ReportsPerOwner) + " reports and " +
                      std::to_string(CorvaneScannerHistory::IReports::DetectionsPerOwner) + " detections a user";
        CORVANE_SCANNER_LOG(ScannerFunction, "Start", Logger::LevelInfo, L"Scan not started: " << Wide(reason));
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(reason));
    }
    {
        const std::lock_guard<std::mutex> lock(context.history_room_mutex_);
        context.history_detections_left_ = machines ? UINT64_MAX : room.detections;
        context.history_bytes_left_ = machines ? UINT64_MAX : room.bytes;
    }
    context.report_ = reports ? reports->Add() : nullptr;
    // A history kept closed says why (its store could not be brought up to date).
    if (!context.report_)
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("the scan's report could not be stored: " +
                                                         (history && !history->Closed().empty()
                                                              ? history->Closed()
                                                              : std::string("the scan history is not running"))));
    context.report_->ScanMode(context.scan_mode_);
    context.report_->ScanType(context.scan_type_);
    context.report_->StartTime(CurrentTime());
    context.report_->Owner(context.Owner());
    for (const CorvaneScannerHistory::PathNotScanned& path : context.not_scanned_)
        context.report_->AddPathNotScanned(path);
    if (context.report_->WriteFailed()) {
        context.history_failed_ = true;
        BOOST_THROW_EXCEPTION(
            ExceptionHelper::Exception("the scan's report could not be stored: " + context.report_->WriteFailure()));
    }
}

template <class Interface>
void ScannerImpl<Interface>::AddNotScanned(Context& context,
                                           const std::vector<CorvaneScannerHistory::PathNotScanned>& lines) {
    if (lines.empty()) return;
    context.not_scanned_.insert(context.not_scanned_.end(), lines.begin(), lines.end());
    context.progress_->PathsNotScanned(context.not_scanned_);
    for (const CorvaneScannerHistory::PathNotScanned& line : lines) context.report_->AddPathNotScanned(line);
    if (context.report_->WriteFailed()) context.history_failed_ = true;
}

template <class Interface>
void ScannerImpl<Interface>::InitThreadsLimit(Context& context) {
    std::uint64_t limit = threadsLimit_ != 0 ? threadsLimit_ : boost::thread::hardware_concurrency();
    if (limit == 0) limit = 1;
    context.counting_threads_limit_ = limit;
    context.scanning_threads_limit_ = limit;
    CORVANE_SCANNER_LOG(ScannerFunction, "InitThreadsLimit", Logger::LevelInfo,
                        L"context.counting_threads_limit_=" << context.counting_threads_limit_.load());
    CORVANE_SCANNER_LOG(ScannerFunction, "InitThreadsLimit", Logger::LevelInfo,
                        L"context.scanning_threads_limit_=" << context.scanning_threads_limit_.load());
}

template <class Interface>
void ScannerImpl<Interface>::InitEvents(Context& context) {
    context.counting_event_ = std::make_shared<Event>(false, false);
    context.scan_event_ = std::make_shared<Event>(false, false);
}

template <class Interface>
std::wstring ScannerImpl<Interface>::CurrentTime() {
    try {
        return Wide(StringHelper::ToIsoBasicText(TimeHelper::ToUniversalTime(clock_->Now())));
    } catch (const std::exception& error) {
        CORVANE_SCANNER_LOG(ScannerFunction, "CurrentTime", Logger::LevelError, Wide(error.what()));
        return std::wstring();
    }
}

// A failed run's report says why and is closed like a stopped scan's. A disk that filled refused the run's writes:
// the history's reserve is given back for these last ones, so the report keeps its reason and leaves its lock.
template <class Interface>
void ScannerImpl<Interface>::CloseFailedReport(Context& context, const std::wstring& failure) {
    const auto close = [&] {
        context.report_->Failure(failure);
        try {
            SaveReport(context, CorvaneScannerHistory::ScanEnd::EndedEarly);
        } catch (...) {
            CORVANE_SCANNER_LOG(ScannerFunction, "CloseFailedReport", Logger::LevelError, Diagnostic());
        }
        context.report_->ScanStopped();
    };
    close();
    if (context.report_->Failure() == failure && !context.report_->Locked()) return;
    const auto history = parameters_->ScannerHistory();
    if (!history || !history->ReleaseReserve()) return;
    CORVANE_SCANNER_LOG(ScannerFunction, "CloseFailedReport", Logger::LevelWarning,
                        L"The failed scan's report is closed in the history's reserve");
    close();
}

// How the run ended and what it covered are written before the report is unlocked: whoever reads it on its
// arrival reads them.
template <class Interface>
void ScannerImpl<Interface>::SaveReport(Context& context, CorvaneScannerHistory::ScanEnd::Enum end) {
    try {
        const boost::posix_time::ptime start = StringHelper::ParseTimeText(Narrow(context.report_->StartTime()));
        if (start.is_special()) throw std::runtime_error("Couldn't read the report's start time");
        // The timer stands still while the run is paused, so pauses do not lengthen the scan. Kept to the
        // microsecond: a scan of less than a second has ended after its start, not at it.
        const auto microseconds = context.timer_.ElapsedNanoseconds() / 1000;
        context.report_->EndTime(
            Wide(StringHelper::ToIsoBasicText(start + boost::posix_time::microseconds(microseconds))));
    } catch (const std::exception& error) {
        CORVANE_SCANNER_LOG(ScannerFunction, "SaveReport", Logger::LevelError, Wide(error.what()));
        context.report_->EndTime(std::wstring());
    }
    if (context.caller_) context.report_->NotReadableByCaller(context.not_readable_.load());
    using CorvaneScannerHistory::NotScannedReason;
    using CorvaneScannerHistory::PathNotScanned;
    // One line per user of the files the system pass did not scan for that user's shares (files and bytes, time).
    std::map<std::uint32_t, std::uint64_t> past = context.past_the_bound_;
    for (const auto& [owner, count] : context.time_shares_.LeftOutCounts()) past[owner] += count;
    std::vector<PathNotScanned> pastLines;
    for (const auto& [owner, count] : past)
        pastLines.push_back(PathNotScanned{std::to_wstring(owner), NotScannedReason::PastTheBound, count});
    AddNotScanned(context, pastLines);
    if (const std::uint64_t notListed = context.not_listed_.load())
        context.report_->AddPathNotScanned(PathNotScanned{std::wstring(), NotScannedReason::NotListed, notListed});
    if (context.out_of_time_) {
        const std::uint64_t total = context.total_files_count_.load();
        const std::uint64_t scanned = context.scanned_files_count_.load();
        context.report_->AddPathNotScanned(
            PathNotScanned{std::wstring(), NotScannedReason::TimeBound, total > scanned ? total - scanned : 0});
    }
    if (context.history_full_)
        context.report_->AddPathNotScanned(
            PathNotScanned{std::wstring(), NotScannedReason::HistoryFull, context.history_not_recorded_.load()});
    context.report_->FilesScanned(context.scanned_files_count_.load());
    context.report_->ArchivesNotOpened(context.archives_not_opened_.load());
    context.report_->End(end);
    context.report_->Locked(false);
    // A report the history did not take as the run wrote it (a detection lost, no end time, still locked) is
    // no scan result: the run ends failed instead of announcing a report that does not exist.
    if (context.history_failed_ || context.report_->WriteFailed()) {
        const std::string why = context.report_->WriteFailure();
        context.failure_.Note("the scan's report could not be stored: " +
                              (why.empty() ? std::string("the scan history refused a write") : why));
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't write report"));
    }
}

// ---- Progress ---------------------------------------------------------------------------------------------------

template <class Interface>
void ScannerImpl<Interface>::RunProgressThread(Context& context) {
    SetThreadPriority();
    const RunLines lines(context.Owner(), context.process_id_);
    std::uint64_t written = 0;
    try {
        for (std::uint64_t tick = 1; !boost::this_thread::interruption_requested() && !context.Stopped(); ++tick) {
            clock_->Sleep(std::chrono::milliseconds(500));
            // A parked run's programs hear of the run that holds the scanner, not of this one.
            if (context.control_->Parked()) continue;
            // What the run covered so far goes into its report now and then: a run the service's end cuts short
            // (kill -9) leaves no other count behind.
            const std::uint64_t scanned = context.scanned_files_count_.load();
            if (tick % FilesScannedTicks == 0 && scanned != written) {
                context.report_->FilesScanned(scanned);
                written = scanned;
            }
            const double elapsed = context.timer_.ElapsedSeconds();
            if (context.scan_type_ == CorvaneCommon::ScanType::Quick && elapsed >= quickScanSeconds_ &&
                !context.out_of_time_.exchange(true)) {
                CORVANE_SCANNER_LOG(ScannerFunction, "RunProgressThread", Logger::LevelWarning,
                                    L"The quick scan reached its time bound of "
                                        << quickScanSeconds_ << L" s; it ends with what it scanned");
                StopRun(*context.control_);
                break;
            }
            context.progress_->Elapsed(static_cast<std::uint64_t>(elapsed));
            const double estimated = Estimated(context, elapsed);
            context.progress_->Estimated(static_cast<std::uint64_t>(estimated));
            const double position = Position(context, elapsed, estimated);
            context.progress_->RaisePosition(position);
            context.progress_->Counts(context.scanned_files_count_.load(), context.threats_found_.load());
            CORVANE_SCANNER_LOG(
                ScannerFunction, "RunProgressThread", Logger::LevelDebug,
                L"elapsed seconds=" << elapsed << L". estimated seconds=" << estimated << L". position=" << position);
            signals_->scanProgressChanged(context.progress_);
        }
    } catch (const boost::thread_interrupted&) {
    } catch (...) {
        CORVANE_SCANNER_LOG(ScannerFunction, "RunProgressThread", Logger::LevelError, Diagnostic());
    }
}

template <class Interface>
double ScannerImpl<Interface>::Estimated(const Context& context, double elapsed) const {
    const double pendingSeconds = static_cast<double>(context.pending_seconds_.load());
    const double pending = pendingSeconds > elapsed ? pendingSeconds - elapsed : 0;
    const std::uint64_t total = context.total_files_count_.load();
    const std::uint64_t scanned = context.scanned_files_count_.load();
    std::uint64_t remaining = 0;
    if (total >= scanned) {
        remaining = total - scanned;
    } else {
        CORVANE_SCANNER_LOG(ScannerFunction, "Estimated", Logger::LevelDebug,
                            L"Scanned files count > total files count");
    }
    double perFile = SecondsPerFile;
    if (scanned != 0) {
        const double measured = elapsed / static_cast<double>(scanned);
        if (measured > 0 && measured < SecondsPerFile) perFile = measured;
    }
    return static_cast<double>(remaining) * perFile + pending;
}

template <class Interface>
double ScannerImpl<Interface>::Position(Context& context, double elapsed, double estimated) {
    const std::uint64_t total = context.total_files_count_.load();
    const std::uint64_t scanned = context.scanned_files_count_.load();
    CORVANE_SCANNER_LOG(ScannerFunction, "Position", Logger::LevelDebug,
                        L"total files count=" << total << L". scanned files count=" << scanned);
    double speed = 0;
    if (scanned != 0) {
        const double measured = elapsed / static_cast<double>(scanned);
        speed = measured < SecondsPerFile ? measured : SecondsPerFile;
    }
    CORVANE_SCANNER_LOG(ScannerFunction, "Position", Logger::LevelDebug, L"file scan speed=" << speed);
    if (speed == 0) {
        // Before the first scanned file the position follows the share of the time gone in the time expected.
        const double position = elapsed + estimated > 0 ? elapsed * 100 / (elapsed + estimated) : 0;
        context.base_position_.exchange(position);
        return position;
    }
    if (total == 0) return 0;
    const double ratio = static_cast<double>(static_cast<float>(scanned) / static_cast<float>(total));
    const double base = context.base_position_.load();
    // Scanning may run ahead of counting; the position still never passes 100.
    return std::min(100.0, (100 - base) * ratio + base);
}

// ---- Pause ------------------------------------------------------------------------------------------------------

template <class Interface>
bool ScannerImpl<Interface>::WorkersStand(const Context& context) {
    const std::uint64_t paused = context.paused_threads_.load();
    const std::uint64_t workers = context.worker_threads_.load();
    if (paused == 0) return false;
    if (paused >= workers) return true;
    // A worker paused in an engine call's callback holds one of the engine's scanning processes, and a worker
    // inside an engine call may then wait for that process, where it meets no pause point until the pause ends.
    // Only then does a worker inside an engine call count as standing; otherwise it reaches the pause at its
    // call's next callback, and the pause is told once it has.
    return context.engine_paused_threads_.load() > 0 && paused + context.engine_threads_.load() >= workers;
}

template <class Interface>
void ScannerImpl<Interface>::AnnouncePauseWhenAllPaused(Context& context) {
    // A park is announced by the turns, once the run stands.
    const RunControl& control = *context.control_;
    if (!control.Paused() || control.Parked() || !WorkersStand(context)) return;
    if (context.control_->pauseAnnounced.exchange(true)) return;
    CORVANE_SCANNER_LOG(ScannerFunction, "Pause", Logger::LevelInfo, L"Scan paused");
    context.timer_.Stop();
    signals_->scanPaused();
}

template <class Interface>
void ScannerImpl<Interface>::Pause(Context& context) {
    ++context.paused_threads_;
    if (WorkersStand(context)) {
        AnnouncePauseWhenAllPaused(context);
    } else {
        // Sleeping workers come to the pause one after the other: each arrival wakes the next.
        if (context.counting_event_) context.counting_event_->Set();
        if (context.scan_event_) context.scan_event_->Set();
    }
    context.control_->Changed();
    context.control_->WaitToGoOn();
    if (--context.paused_threads_ == 0 && !context.Stopped() && context.control_->pauseAnnounced.exchange(false)) {
        CORVANE_SCANNER_LOG(ScannerFunction, "Pause", Logger::LevelInfo, L"Scan resumed");
        context.timer_.Resume();
        signals_->scanResumed();
    }
}

template <class Interface>
void ScannerImpl<Interface>::PauseInEngine(Context& context) {
    --context.engine_threads_;
    ++context.engine_paused_threads_;
    Pause(context);
    --context.engine_paused_threads_;
    ++context.engine_threads_;
}

template <class Interface>
ScannerImpl<Interface>::InEngine::InEngine(ScannerImpl& scanner, Context& context) : context_(context) {
    ++context_.engine_threads_;
    // A pause whose last arrival looked before this worker came in may stand on it now: the worker may wait for a
    // process that a paused worker holds, and then no arrival of its own tells the pause. With no worker paused
    // there is none to tell (an arrival after this count sees it), and the run's lock stays off the engine calls.
    if (context_.paused_threads_.load() != 0) scanner.AnnouncePauseWhenAllPaused(context_);
}

template <class Interface>
ScannerImpl<Interface>::InEngine::~InEngine() {
    --context_.engine_threads_;
}

template <class Interface>
void ScannerImpl<Interface>::WorkerEnded(Context& context) {
    --context.worker_threads_;
    // A worker that ends while the others wait paused leaves them all paused.
    AnnouncePauseWhenAllPaused(context);
    context.control_->Changed();
}

#include "ScannerWorkers.inl"

template class ScannerImpl<IScanner>;

}  // namespace Detail
}  // namespace CorvaneScanner
