#pragma once

#include "CorvaneAntiMalwareEngine/IDirector.h"
#include "CorvaneAntiRootkitEngine/IDirector.h"
#include "CorvaneEngineFakes/FakeScanner.h"
#include "CorvaneEngineFakes/FakeSignals.h"
#include "CorvaneIgnoreList/ExcludeExtension.h"
#include "CorvaneIgnoreList/ExcludePath.h"
#include "CorvaneIgnoreList/IDirector.h"
#include "CorvaneScanner/IScannerSignals.h"
#include "CorvaneScannerHistory/IDirector.h"
#include "CorvaneScannerHistory/IReports.h"
#include "CorvaneTestSupport/ArchiveSamples.h"
#include "CorvaneTestSupport/TestSamples.h"
#include "DllHelper/Dll.h"
#include "FileSystemHelper/UserAccess.h"
#include "Logger/ILogger.h"
#include "RecordingLogger.h"

#include <boost/filesystem/path.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ScannerTests {

using LoggerTests::RecordingLogger;

// Polls the condition until it holds or the deadline passes; true when it held.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds deadline = std::chrono::seconds(30));

using CorvaneTestSupport::Eicar;
extern const wchar_t* const EicarThreat;
// Definitions that detect Eicar() by its hash.
void WriteDefinitions(const boost::filesystem::path& folder);
using CorvaneTestSupport::MailWithAttachment;
using CorvaneTestSupport::ZipArchive;

// ---- What every fake scan engine is made of ---------------------------------------------------------------------

// What the scanners of one fake engine share with the test: the options they were set, the stops asked of them,
// and a gate that holds scans until the test opens it.
struct EngineControl {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, bool> options;  // the last value each option setter got
    // The user the last scanner was told to act for, and how often a scanner was told.
    std::optional<FileSystemHelper::UserAccess> actingUser;
    int actingUserSet = 0;
    bool hold = false;
    int held = 0;
    int stopScans = 0;
    // Counts the Pass calls: a scan held before one goes on.
    int passes = 0;

    void Hold();
    void Release();
    // Lets the scans held now go on and keeps the gate shut for the next ones.
    void Pass();
    // Waits until this many scans are held at the gate.
    bool WaitHeld(int count);
    // For a scan, with the mutex held: waits at the gate while the test holds it.
    void PassGate(std::unique_lock<std::mutex>& lock);
};

using CorvaneEngineFakes::FakeSignals;

// What the fake scanners have alike: options that keep what they are set to in the control, signals of their own,
// and a scan by descriptor alone that is the full one without a path.
class FakeScannerBase : public CorvaneEngineFakes::FakeScanner {
  public:
    FakeScannerBase(const std::shared_ptr<EngineControl>& control, const std::wstring& id);

    using CorvaneEngineFakes::FakeScanner::ScanObjectByHandle;
    bool ScanObjectByHandle(void* handle, std::int32_t processId, bool throwOnError) override;

  protected:
    // Reports an object of the scanned file to the progress slots, as the engine does (a detection names the
    // threat "Fake.Threat"), and gives back the action they chose.
    CorvaneAntiMalwareEngine::ScanAction::Enum RaiseProgress(const std::wstring& path,
                                                             CorvaneAntiMalwareEngine::ObjectStatus::Enum status,
                                                             const std::wstring& innerObject = std::wstring(),
                                                             const std::wstring& parentContainers = std::wstring());

  private:
    FakeScannerBase(const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IOptions>& options,
                    const boost::intrusive_ptr<FakeSignals>& signals, const std::wstring& id);

    boost::intrusive_ptr<FakeSignals> signals_;
};

// ---- A scan engine driven by the test ---------------------------------------------------------------------------

// What every fake engine scanner of one director shares: the verdicts it gives and what it was asked.
struct FakeEngineControl : EngineControl {
    // The verdict for a path (Clean when not set). Detections name the threat "Fake.Threat".
    std::function<CorvaneAntiMalwareEngine::ObjectStatus::Enum(const std::wstring&)> verdict;
    std::vector<std::wstring> scanned;
    std::vector<std::pair<CorvaneAntiMalwareEngine::ObjectType::Enum, std::wstring>> scannedByPath;
    // The engine has one scanning process, which a scan holds from its gate to the end of its callbacks: the other
    // scans wait for it inside their calls, where they call nothing back (counted in waitingForProcess).
    bool oneProcess = false;
    bool processTaken = false;
    int waitingForProcess = 0;
    int scannersMade = 0;
    bool noScanner = false;
    bool databaseError = false;
    std::uint32_t signatureCount = 0;
    // Read by the definitions check's own thread while the test changes or counts them.
    std::atomic<std::uint32_t> releaseTime{0};
    std::atomic<int> databaseQueries{0};

    std::vector<std::wstring> Scanned();
};

boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> MakeFakeEngine(std::shared_ptr<FakeEngineControl> control);

// An anti-rootkit director that makes no scanner (tests hand the scanner their own through its factory hook).
boost::intrusive_ptr<CorvaneAntiRootkitEngine::IDirector> MakeFakeAntiRootkitEngine();

// A scan history whose report collection is the one given (for instance one whose database is gone).
boost::intrusive_ptr<CorvaneScannerHistory::IDirector> MakeHistoryWithReports(
    boost::intrusive_ptr<CorvaneScannerHistory::IReports> reports);

// ---- The real modules, loaded as the kernel loads them ----------------------------------------------------------

struct LoadedModules {
    boost::shared_ptr<DllHelper::Dll> historyLibrary;
    boost::shared_ptr<DllHelper::Dll> engineLibrary;
    boost::intrusive_ptr<CorvaneScannerHistory::IDirector> history;
    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> engine;
    ~LoadedModules();
};

boost::intrusive_ptr<CorvaneScannerHistory::IDirector> LoadScannerHistory(
    LoadedModules& modules, const boost::shared_ptr<Logger::ILogger>& logger);
boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> LoadAntiMalwareEngine(
    LoadedModules& modules, const boost::shared_ptr<Logger::ILogger>& logger);

// Every report of the history, listed or not, up to the given id.
std::vector<boost::intrusive_ptr<CorvaneScannerHistory::IReport>> ListedReports(
    const boost::intrusive_ptr<CorvaneScannerHistory::IDirector>& history);

// ---- What the scanner told -------------------------------------------------------------------------------------

// Records the names of the scanner's run signals in the order they came (with the report id for the ends), and
// the positions and counts of the progress reports.
class SignalRecorder {
  public:
    explicit SignalRecorder(const boost::intrusive_ptr<CorvaneScanner::IScannerSignals>& signals);
    std::vector<std::string> Names() const;
    std::size_t Count(const std::string& name) const;
    bool WaitFor(const std::string& name, std::size_t count = 1) const;
    // Waits until one of the four ends has come.
    bool WaitForEnd() const;
    // The same for a scan whose length this test does not set (a folder of the machine among what it scans): it
    // waits as long as the progress reports count files scanned anew, and gives up when none did for `stall`.
    bool WaitForEndWhileScanning(std::chrono::milliseconds stall = std::chrono::seconds(30)) const;
    std::uint64_t EndReportId() const;
    // Why the last run that failed could not go on, as its end signal said.
    std::wstring Failure() const;
    std::vector<double> Positions() const;
    // The files scanned and threats found of each progress report.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> Counts() const;
    // The paths not scanned the first progress report named.
    std::vector<CorvaneScannerHistory::PathNotScanned> FirstPathsNotScanned() const;

  private:
    void Add(const std::string& name, std::uint64_t id = 0);

    mutable std::mutex mutex_;
    std::vector<std::string> names_;
    std::uint64_t endReportId_ = 0;
    std::wstring failure_;
    std::vector<double> positions_;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> counts_;
    std::vector<std::vector<CorvaneScannerHistory::PathNotScanned>> pathsNotScanned_;
    std::vector<boost::signals2::scoped_connection> connections_;
};

}  // namespace ScannerTests

namespace ScannerTests {
// An ignore list holding these entries (extensions without their dot).
boost::intrusive_ptr<CorvaneIgnoreList::IDirector> MakeFakeIgnoreList(const std::vector<std::wstring>& extensions,
                                                                      const std::vector<std::wstring>& paths);
}  // namespace ScannerTests
