/*
 * Supplies the scanner's tests with fake engines, a fake history and ignore list, loaders for the
 * real modules, and a recorder of scan signals. A test and its fake scanners share one control
 * object: the test sets verdicts, errors and gates in it, and the scanners write back what they
 * were asked to scan. A scan notes its path, may queue for the single process, stops at the gate,
 * takes its verdict and raises progress. The recorder collects the signals under its own mutex, so
 * that a test thread can poll for the end of a run while a scan is still raising them.
 */
#include "ScannerTestSupport.h"

#include "CorvaneAntiMalwareEngine/IParameters.h"
#include "CorvaneAntiRootkitEngine/IScanner.h"
#include "CorvaneEngineFakes/FakeDirector.h"
#include "CorvaneEngineFakes/FakeObjectDetails.h"
#include "CorvaneEngineFakes/FakeOptions.h"
#include "CorvaneIgnoreList/IExcludeExtensions.h"
#include "CorvaneIgnoreList/IExcludePaths.h"
#include "CorvaneIgnoreList/ISignals.h"
#include "CorvaneScannerHistory/IParameters.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"
#include "DllHelper/DllObject.h"
#include "DllHelper/Module.h"
#include "ExceptionHelper/Exception.h"

#include <stdexcept>
#include <thread>

namespace ScannerTests {

using namespace CorvaneAntiMalwareEngine;

// Returns whether the condition came true in time, so callers have to check the result: running
// out of time is reported by false alone.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
    return CorvaneTestSupport::PollUntil(condition, deadline);
}

const wchar_t* const EicarThreat = L"Corvane.Test.Eicar.UNOFFICIAL";

void WriteDefinitions(const boost::filesystem::path& folder) {
    CorvaneTestSupport::WriteFile(folder / "corvane-test.hdb", CorvaneTestSupport::EicarHashSignature());
}

// ---- Fake engine parts ------------------------------------------------------------------------------------------

void EngineControl::Hold() {
    // No notification is needed here, because closing the gate can't make any of the waits on
    // `changed` come true.
    std::lock_guard<std::mutex> lock(mutex);
    hold = true;
}

// Opens the gate for the scans waiting at it and for later ones, until Hold is called again.
// Calling it when nothing is held does no harm, which lets a teardown call it every time.
void EngineControl::Release() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        hold = false;
    }
    changed.notify_all();
}

// Waits up to 30 seconds until at least `count` scans stand at the gate together, and returns
// false if they don't. `held` falls again as scans leave, so this is the number waiting now and
// not a total.
bool EngineControl::WaitHeld(int count) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(30), [&] { return held >= count; });
}

// Lets through the scans now at the gate while it stays closed for later ones. A pass given when
// nobody is waiting isn't saved up, since a scan compares against the count it finds on arrival.
void EngineControl::Pass() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++passes;
    }
    changed.notify_all();
}

// The caller must hold `lock` on the control's mutex; the wait gives it up and takes it back
// before returning. Example: two scans arrive with passes at 3 and both remember 3. One Pass makes
// it 4 and both go on, while a scan arriving afterwards remembers 4 and waits for 5 or for
// Release.
void EngineControl::PassGate(std::unique_lock<std::mutex>& lock) {
    if (!hold) return;
    const int passed = passes;
    ++held;
    // Wakes a test in WaitHeld, which shares this condition variable with the scans. That sharing
    // is why the notifications go to all waiters: waking just one could pick a thread whose
    // condition is still false.
    changed.notify_all();
    changed.wait(lock, [&] { return !hold || passes != passed; });
    --held;
}

namespace {

// Every scanner's flags are kept together in the control, each flag as the last setter left it.
class FakeOptions : public CorvaneEngineFakes::FakeOptions {
  public:
    explicit FakeOptions(std::shared_ptr<EngineControl> control) : control_(std::move(control)) {}
    void StopScan() override {
        std::lock_guard<std::mutex> lock(control_->mutex);
        ++control_->stopScans;
    }
    void ActingUser(const std::optional<FileSystemHelper::UserAccess>& user) override {
        std::lock_guard<std::mutex> lock(control_->mutex);
        control_->actingUser = user;
        ++control_->actingUserSet;
    }

  protected:
    bool Flag(const std::string& name) override {
        std::lock_guard<std::mutex> lock(control_->mutex);
        return control_->options[name];
    }
    void SetFlag(const std::string& name, bool value) override {
        std::lock_guard<std::mutex> lock(control_->mutex);
        control_->options[name] = value;
    }

  private:
    std::shared_ptr<EngineControl> control_;
};

}  // namespace

// Delegates so that the signals object is created once and then given both to the base class and
// to signals_. Progress raised through signals_ therefore reaches whoever subscribed through the
// base.
FakeScannerBase::FakeScannerBase(const std::shared_ptr<EngineControl>& control, const std::wstring& id)
    : FakeScannerBase(DllHelper::Create<FakeOptions>(control), DllHelper::Create<FakeSignals>(), id) {}

FakeScannerBase::FakeScannerBase(const boost::intrusive_ptr<IOptions>& options,
                                 const boost::intrusive_ptr<FakeSignals>& signals, const std::wstring& id)
    : CorvaneEngineFakes::FakeScanner(options, signals, id), signals_(signals) {}

// Forwards to the overload with the full argument list, which a derived fake overrides, and drops
// the status and threat it reports. The caller learns only the returned bool.
bool FakeScannerBase::ScanObjectByHandle(void* handle, std::int32_t processId, bool throwOnError) {
    ObjectStatus::Enum status;
    ThreatType::Enum threatType;
    std::wstring threatName;
    return ScanObjectByHandle(handle, std::wstring(), 0, status, threatType, threatName, processId, throwOnError);
}

// Raises one progress signal and returns the action a listener wrote through the pointer, or None
// if nobody wrote one. A non-empty innerObject marks the item as lying inside a container, with
// flag 1 and depth 1. Any status other than Clean carries the fixed threat name.
ScanAction::Enum FakeScannerBase::RaiseProgress(const std::wstring& path, ObjectStatus::Enum status,
                                                const std::wstring& innerObject, const std::wstring& parentContainers) {
    ScanAction::Enum action = ScanAction::None;
    CorvaneEngineFakes::ObjectDetailsValues details;
    details.path = path;
    details.parents = parentContainers;
    details.inner = innerObject;
    details.objectFlags = innerObject.empty() ? 0 : 1;
    details.status = status;
    details.threatName = status == ObjectStatus::Clean ? L"" : L"Fake.Threat";
    details.depth = innerObject.empty() ? 0 : 1;
    signals_->progress(DllHelper::Create<CorvaneEngineFakes::FakeObjectDetails>(std::move(details)), &action);
    return action;
}

// ---- Fake engine ------------------------------------------------------------------------------------------------

std::vector<std::wstring> FakeEngineControl::Scanned() {
    // Returns a copy made under the lock, because scans on other threads may still be adding to
    // the list.
    std::lock_guard<std::mutex> lock(mutex);
    return scanned;
}

namespace {

class FakeScanner : public FakeScannerBase {
  public:
    // The base class is initialised first and takes its own reference, so moving `control` into
    // the member afterwards is fine.
    explicit FakeScanner(std::shared_ptr<FakeEngineControl> control)
        : FakeScannerBase(control, L"fake"), control_(std::move(control)) {}

    bool DatabaseInformation(std::uint32_t* count, std::uint32_t* releaseTime, bool throwOnError) override {
        std::lock_guard<std::mutex> lock(control_->mutex);
        // Failed queries are counted too, as the count goes up before the error is looked at.
        ++control_->databaseQueries;
        // On failure the two outputs are left untouched; throwOnError only chooses between an
        // exception and a false result.
        if (control_->databaseError) {
            if (throwOnError)
                BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't get database information. Error: Failed"));
            return false;
        }
        *count = control_->signatureCount;
        *releaseTime = control_->releaseTime;
        return true;
    }

    bool ScanObject(ObjectType::Enum type, const std::wstring& path, std::int32_t, ObjectStatus::Enum& status,
                    ThreatType::Enum& threatType, std::wstring& threatName, std::int32_t, bool) override {
        {
            // Scans by path are listed here with their type, while scans by handle go to
            // `scanned`, so a test can tell which way an object was passed. The lock ends with
            // this block because Scan locks the same non-recursive mutex.
            std::lock_guard<std::mutex> lock(control_->mutex);
            control_->scannedByPath.emplace_back(type, path);
        }
        return Scan(path, status, threatType, threatName);
    }
    bool ScanObject(ObjectType::Enum type, const std::wstring& path, std::int32_t passThrough, std::int32_t processId,
                    bool throwOnError) override {
        ObjectStatus::Enum status;
        ThreatType::Enum threatType;
        std::wstring threatName;
        return ScanObject(type, path, passThrough, status, threatType, threatName, processId, throwOnError);
    }
    bool ScanObject(ObjectType::Enum type, const std::wstring& path, std::int32_t processId,
                    bool throwOnError) override {
        return ScanObject(type, path, 0, processId, throwOnError);
    }
    bool ScanObjectByHandle(void*, const std::wstring& path, std::int32_t, ObjectStatus::Enum& status,
                            ThreatType::Enum& threatType, std::wstring& threatName, std::int32_t, bool) override {
        {
            std::lock_guard<std::mutex> lock(control_->mutex);
            control_->scanned.push_back(path);
        }
        return Scan(path, status, threatType, threatName);
    }

  private:
    // Shared end of both kinds of scan; it always returns true, and the verdict travels in
    // `status`. With oneProcess and the gate closed, two scans give held = 1 and waitingForProcess
    // = 1: the first keeps the process while it stands at the gate, and the second doesn't reach
    // the gate until the first has finished.
    bool Scan(const std::wstring& path, ObjectStatus::Enum& status, ThreatType::Enum& threatType,
              std::wstring& threatName) {
        std::function<ObjectStatus::Enum(const std::wstring&)> verdict;
        bool tookProcess = false;
        {
            std::unique_lock<std::mutex> lock(control_->mutex);
            if (control_->oneProcess) {
                ++control_->waitingForProcess;
                control_->changed.notify_all();
                // The test and the set that follows happen under one lock, so two woken scans
                // can't both take the process.
                control_->changed.wait(lock, [&] { return !control_->processTaken; });
                --control_->waitingForProcess;
                control_->processTaken = tookProcess = true;
            }
            control_->PassGate(lock);
            // Read after the gate, so a test can change the verdict while a scan is held. The copy
            // is called outside the lock, which leaves the function free to use the control
            // itself.
            verdict = control_->verdict;
        }
        status = verdict ? verdict(path) : ObjectStatus::Clean;
        threatType = ThreatType::Virus;
        threatName = status == ObjectStatus::Clean ? std::wstring() : L"Fake.Threat";
        // Raised without the mutex, so a listener may call back into the control, but before the
        // process is given up, so with oneProcess the next scan can't overtake this signal.
        RaiseProgress(path, status);
        if (tookProcess) {
            {
                std::lock_guard<std::mutex> lock(control_->mutex);
                control_->processTaken = false;
            }
            // Scans queued for the process sleep on this condition variable and would not notice
            // the cleared flag without a wake-up.
            control_->changed.notify_all();
        }
        return true;
    }

    std::shared_ptr<FakeEngineControl> control_;
};

class FakeEngineDirector : public CorvaneEngineFakes::FakeDirector {
  public:
    explicit FakeEngineDirector(std::shared_ptr<FakeEngineControl> control) : control_(std::move(control)) {}
    // Each call makes a new scanner on the same control, so the counts and lists there cover all
    // of them. With noScanner set the caller gets null, and scannersMade stays as it was.
    boost::intrusive_ptr<IScanner> Scanner() override {
        {
            std::lock_guard<std::mutex> lock(control_->mutex);
            if (control_->noScanner) return nullptr;
            ++control_->scannersMade;
        }
        return DllHelper::Create<FakeScanner>(control_);
    }

  private:
    std::shared_ptr<FakeEngineControl> control_;
};

// The rootkit scanners of the tests come through the scanner's factory hook.
class FakeAntiRootkitEngine : public CorvaneAntiRootkitEngine::IDirector {
  public:
    boost::intrusive_ptr<CorvaneAntiRootkitEngine::IScanner> Scanner() override { return nullptr; }
};

class FakeHistory : public CorvaneScannerHistory::IDirector {
  public:
    explicit FakeHistory(boost::intrusive_ptr<CorvaneScannerHistory::IReports> reports)
        : reports_(std::move(reports)) {}
    boost::intrusive_ptr<CorvaneScannerHistory::IReports> Reports() override { return reports_; }
    boost::intrusive_ptr<CorvaneScannerHistory::ISignals> Signals() override { return nullptr; }

  private:
    boost::intrusive_ptr<CorvaneScannerHistory::IReports> reports_;
};

// An ignore list in memory, offering every operation of the module's lists.
template <class Interface, class Entry>
class FakeExcludeList : public Interface {
  public:
    explicit FakeExcludeList(const std::vector<std::wstring>& texts) {
        // Ids start at 1 and follow the order of the texts: the first text gets 1, the second 2.
        for (const std::wstring& text : texts) entries_.push_back(Entry{entries_.size() + 1, text});
    }
    std::uint64_t Count() override { return entries_.size(); }
    void Clear() override { entries_.clear(); }
    void Query(std::uint64_t first, std::uint64_t count, std::vector<Entry>& entries) override {
        // Appends to `entries` without clearing it. With three entries, first = 1 and count = 5
        // yield the second and third; first = 3 yields nothing. Comparing i - first with count
        // avoids first + count, which would wrap round for a very large count.
        for (std::uint64_t i = first; i < entries_.size() && i - first < count; ++i) entries.push_back(entries_[i]);
    }
    // The contents stay as the constructor set them until Clear: Add and Delete change nothing,
    // and Exists says false even for a listed text. Only Count and Query show what the list holds.
    void Add(const std::vector<std::wstring>&) override {}
    void Delete(const std::vector<std::uint64_t>&) override {}
    bool Exists(const std::wstring&) override { return false; }

  private:
    std::vector<Entry> entries_;
};

class FakeIgnoreList : public CorvaneIgnoreList::IDirector {
  public:
    FakeIgnoreList(const std::vector<std::wstring>& extensions, const std::vector<std::wstring>& paths)
        : extensions_(DllHelper::Create<
                      FakeExcludeList<CorvaneIgnoreList::IExcludeExtensions, CorvaneIgnoreList::ExcludeExtension>>(
              extensions)),
          paths_(DllHelper::Create<FakeExcludeList<CorvaneIgnoreList::IExcludePaths, CorvaneIgnoreList::ExcludePath>>(
              paths)) {}
    boost::intrusive_ptr<CorvaneIgnoreList::IExcludeExtensions> ExcludeExtensions() override { return extensions_; }
    boost::intrusive_ptr<CorvaneIgnoreList::IExcludePaths> ExcludePaths() override { return paths_; }
    boost::intrusive_ptr<CorvaneIgnoreList::ISignals> Signals() override { return nullptr; }

  private:
    boost::intrusive_ptr<CorvaneIgnoreList::IExcludeExtensions> extensions_;
    boost::intrusive_ptr<CorvaneIgnoreList::IExcludePaths> paths_;
};

}  // namespace

boost::intrusive_ptr<IDirector> MakeFakeEngine(std::shared_ptr<FakeEngineControl> control) {
    return DllHelper::Create<FakeEngineDirector>(std::move(control));
}

boost::intrusive_ptr<CorvaneAntiRootkitEngine::IDirector> MakeFakeAntiRootkitEngine() {
    return DllHelper::Create<FakeAntiRootkitEngine>();
}

boost::intrusive_ptr<CorvaneScannerHistory::IDirector> MakeHistoryWithReports(
    boost::intrusive_ptr<CorvaneScannerHistory::IReports> reports) {
    return DllHelper::Create<FakeHistory>(std::move(reports));
}

boost::intrusive_ptr<CorvaneIgnoreList::IDirector> MakeFakeIgnoreList(const std::vector<std::wstring>& extensions,
                                                                      const std::vector<std::wstring>& paths) {
    return DllHelper::Create<FakeIgnoreList>(extensions, paths);
}

// ---- Real modules -----------------------------------------------------------------------------------------------

LoadedModules::~LoadedModules() {
    // Every object a library made goes before the library.
    engine.reset();
    history.reset();
}

// Keeps the library and its director in `modules` and returns a second reference to the director.
// The caller must let that reference, and every object got through it, go before `modules` does,
// or they would outlive the library's code.
boost::intrusive_ptr<CorvaneScannerHistory::IDirector> LoadScannerHistory(
    LoadedModules& modules, const boost::shared_ptr<Logger::ILogger>& logger) {
    modules.historyLibrary = boost::make_shared<DllHelper::Dll>(SCANNER_HISTORY_LIBRARY);
    modules.history = DllHelper::CreateModule<CorvaneScannerHistory::IParameters, CorvaneScannerHistory::IDirector>(
        modules.historyLibrary, [&](CorvaneScannerHistory::IParameters& parameters) { parameters.Logger(logger); });
    return modules.history;
}

// Follows the same ownership rule as LoadScannerHistory. The definitions location is fixed to loc1
// here, so a test that needs another one can't choose it through this function.
boost::intrusive_ptr<IDirector> LoadAntiMalwareEngine(LoadedModules& modules,
                                                      const boost::shared_ptr<Logger::ILogger>& logger) {
    modules.engineLibrary = boost::make_shared<DllHelper::Dll>(ANTIMALWARE_ENGINE_LIBRARY);
    modules.engine =
        DllHelper::CreateModule<IParameters, IDirector>(modules.engineLibrary, [&](IParameters& parameters) {
            parameters.Logger(logger);
            parameters.DefinitionsLocation(CorvaneCommon::DefinitionsLocationType::loc1);
        });
    return modules.engine;
}

std::vector<boost::intrusive_ptr<CorvaneScannerHistory::IReport>> ListedReports(
    const boost::intrusive_ptr<CorvaneScannerHistory::IDirector>& history) {
    std::vector<boost::intrusive_ptr<CorvaneScannerHistory::IReport>> reports;
    // The count is read first and passed on as the limit, which asks for the whole list from index
    // 0.
    history->Reports()->Query(0, history->Reports()->Count(), reports);
    return reports;
}

// ---- Signal recorder --------------------------------------------------------------------------------------------

SignalRecorder::SignalRecorder(const boost::intrusive_ptr<CorvaneScanner::IScannerSignals>& signals) {
    connections_.emplace_back(signals->ScannerBusy([this] { Add("ScannerBusy"); }));
    connections_.emplace_back(signals->ScanStarted(
        [this](CorvaneCommon::ScanMode::Enum, CorvaneCommon::ScanType::Enum) { Add("ScanStarted"); }));
    connections_.emplace_back(
        signals->ScanProgressChanged([this](boost::intrusive_ptr<CorvaneScanner::IProgress> progress) {
            std::lock_guard<std::mutex> lock(mutex_);
            positions_.push_back(progress->Position());
            counts_.emplace_back(progress->FilesScanned(), progress->ThreatsFound());
            pathsNotScanned_.push_back(progress->PathsNotScanned());
        }));
    connections_.emplace_back(signals->ScanPaused([this] { Add("ScanPaused"); }));
    connections_.emplace_back(signals->ScanResumed([this] { Add("ScanResumed"); }));
    connections_.emplace_back(signals->ScanStopped([this](std::uint64_t id) { Add("ScanStopped", id); }));
    connections_.emplace_back(signals->ScanDone([this](std::uint64_t id) { Add("ScanDone", id); }));
    connections_.emplace_back(signals->ScanFailed([this](std::uint64_t id, const std::wstring& reason) {
        {
            // The reason is stored before the name is added, so a test that has seen "ScanFailed"
            // also finds the reason. The inner block frees the mutex, which Add locks again.
            std::lock_guard<std::mutex> lock(mutex_);
            failure_ = reason;
        }
        Add("ScanFailed", id);
    }));
    connections_.emplace_back(signals->ScanReseted([this] { Add("ScanReseted"); }));
    connections_.emplace_back(signals->ThreatDetected([this] { Add("ThreatDetected"); }));
}

void SignalRecorder::Add(const std::string& name, std::uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    names_.push_back(name);
    // An id of 0 counts as none and leaves the last one in place, so a later signal without a
    // report doesn't wipe out the id of the finished scan.
    if (id != 0) endReportId_ = id;
}

std::wstring SignalRecorder::Failure() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failure_;
}

std::vector<std::string> SignalRecorder::Names() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return names_;
}

std::size_t SignalRecorder::Count(const std::string& name) const {
    // Works on a copy from Names, which does the locking; calling Count with mutex_ already held
    // would deadlock.
    const auto names = Names();
    return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
}

// Counts from the recorder's creation and is met by `count` or more, so a signal raised before the
// call is enough. The free function needs its namespace here because this member hides it.
bool SignalRecorder::WaitFor(const std::string& name, std::size_t count) const {
    return ScannerTests::WaitFor([&] { return Count(name) >= count; });
}

// Any one of the four endings will do, so a true result doesn't say that the scan succeeded; the
// names tell which ending it was.
bool SignalRecorder::WaitForEnd() const {
    return ScannerTests::WaitFor(
        [&] { return Count("ScanDone") + Count("ScanStopped") + Count("ScanFailed") + Count("ScanReseted") > 0; });
}

// Limits the time without progress and not the length of the scan. With a stall of 10 seconds, a
// count that moves from 0 to 5 after 8 seconds and to 9 after 8 more keeps the wait going past 16
// seconds. It returns false once a full 10 seconds bring neither a new count nor an end.
bool SignalRecorder::WaitForEndWhileScanning(std::chrono::milliseconds stall) const {
    const auto ended = [this] {
        return Count("ScanDone") + Count("ScanStopped") + Count("ScanFailed") + Count("ScanReseted") > 0;
    };
    const auto scanned = [this] {
        std::lock_guard<std::mutex> lock(mutex_);
        // Before the first progress signal the count is taken as 0, so a first signal that reports
        // 0 files doesn't restart the time limit.
        return counts_.empty() ? std::uint64_t{0} : counts_.back().first;
    };
    for (std::uint64_t seen = scanned();; seen = scanned()) {
        if (!ScannerTests::WaitFor([&] { return ended() || scanned() != seen; }, stall)) return false;
        if (ended()) return true;
    }
}

std::uint64_t SignalRecorder::EndReportId() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return endReportId_;
}

// Takes the list sent with the first progress signal, whatever later ones carried. The result is
// also empty when no progress has arrived, so an empty list alone doesn't prove that every path
// was scanned.
std::vector<CorvaneScannerHistory::PathNotScanned> SignalRecorder::FirstPathsNotScanned() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pathsNotScanned_.empty() ? std::vector<CorvaneScannerHistory::PathNotScanned>() : pathsNotScanned_.front();
}

// Pairs of files scanned and threats found, in the order the signals came. Entry i belongs to the
// same signal as entry i of Positions, but two separate calls during a scan can return lists of
// different lengths.
std::vector<std::pair<std::uint64_t, std::uint64_t>> SignalRecorder::Counts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return counts_;
}

std::vector<double> SignalRecorder::Positions() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return positions_;
}

}  // namespace ScannerTests
