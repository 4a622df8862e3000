#pragma once

#include "CorvaneAntiMalwareEngine/IDirector.h"
#include "CorvaneAntiRootkitEngine/IDirector.h"
#include "CorvaneIgnoreList/ExcludeExtension.h"
#include "CorvaneIgnoreList/ExcludePath.h"
#include "CorvaneIgnoreList/IDirector.h"
#include "CorvaneScanner/IScannerSignals.h"
#include "CorvaneScannerHistory/IDirector.h"
#include "CorvaneScannerHistory/IReports.h"
#include "DllHelper/Dll.h"
#include "Logger/ILogger.h"

#include <boost/filesystem/path.hpp>
#include <boost/signals2/connection.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ScannerTests {

// Keeps every line the module writes; every level is enabled.
class RecordingLogger : public Logger::ILogger {
  public:
    struct Line {
        std::uint32_t level;
        std::string function;
        std::wstring message;
    };
    void Write(const std::wstring& component, const std::string& function, std::uint64_t line, std::uint32_t level,
               const std::wstring& message) override;
    bool IsEnabled(std::uint32_t) override { return true; }
    void CloseFile() override {}
    // The lines at this level whose message contains the text.
    std::vector<Line> Find(std::uint32_t level, const std::wstring& text) const;
    std::size_t Count(std::uint32_t level, const std::wstring& text) const { return Find(level, text).size(); }

  private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

// Polls the condition until it holds or the deadline passes; true when it held.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds deadline = std::chrono::seconds(30));

// The EICAR test file, put together at run time so that no file of the repository is a detectable sample.
std::string Eicar();
extern const wchar_t* const EicarThreat;
// Definitions that detect Eicar() by its hash.
void WriteDefinitions(const boost::filesystem::path& folder);
// A zip archive of the members, in this order.
std::string ZipArchive(const std::vector<std::pair<std::string, std::string>>& members);

// ---- A scan engine driven by the test ---------------------------------------------------------------------------

// What every fake engine scanner of one director shares: the verdicts it gives, what it was asked, and a gate that
// holds scans until the test opens it.
struct FakeEngineControl {
    std::mutex mutex;
    std::condition_variable changed;
    // The verdict for a path (Clean when not set). Detections name the threat "Fake.Threat".
    std::function<CorvaneAntiMalwareEngine::ObjectStatus::Enum(const std::wstring&)> verdict;
    std::vector<std::wstring> scanned;
    std::vector<std::pair<CorvaneAntiMalwareEngine::ObjectType::Enum, std::wstring>> scannedByPath;
    std::map<std::string, bool> options;  // the last value each option setter got
    bool hold = false;
    int held = 0;
    int stopScans = 0;
    int scannersMade = 0;
    bool noScanner = false;
    bool databaseError = false;
    std::uint32_t signatureCount = 0;
    std::uint32_t releaseTime = 0;
    int databaseQueries = 0;

    void Hold();
    void Release();
    // Waits until this many scans are held at the gate.
    bool WaitHeld(int count);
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
// the positions of the progress reports.
class SignalRecorder {
  public:
    explicit SignalRecorder(const boost::intrusive_ptr<CorvaneScanner::IScannerSignals>& signals);
    std::vector<std::string> Names() const;
    std::size_t Count(const std::string& name) const;
    bool WaitFor(const std::string& name, std::size_t count = 1) const;
    // Waits until one of the four ends has come.
    bool WaitForEnd() const;
    std::uint64_t EndReportId() const;
    std::vector<double> Positions() const;

  private:
    void Add(const std::string& name, std::uint64_t id = 0);

    mutable std::mutex mutex_;
    std::vector<std::string> names_;
    std::uint64_t endReportId_ = 0;
    std::vector<double> positions_;
    std::vector<boost::signals2::scoped_connection> connections_;
};

}  // namespace ScannerTests

namespace ScannerTests {
// An ignore list holding these entries (extensions without their dot).
boost::intrusive_ptr<CorvaneIgnoreList::IDirector> MakeFakeIgnoreList(const std::vector<std::wstring>& extensions,
                                                                      const std::vector<std::wstring>& paths);
}  // namespace ScannerTests
