#pragma once

#include "CorvaneServiceKernel/IRpcDefinitionsUpdater.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtection.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "RCF/RcfServer.h"
#include "RCF/ScriptedServant.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace CorvaneCommandLineTests {

// The four interfaces the command line calls, served in the test process on the run's socket folder as the
// service would serve them. Every call of a method the command line uses is recorded with its arguments, in the
// order the calls arrived ("Scanner.StartScanner Quick 4711"); the answers are what Answers holds. A program that
// identified on the scanner interface and made its callback connection hears, when its custom scan starts, what
// the service's run sends first: a progress report with the paths it leaves out (or the run's end).
class ScriptedService {
  public:
    struct Answers {
        std::uint32_t signatureCount = 0;
        std::wstring releaseTime;
        std::wstring definitionsVersion;
        bool realTimeProtectionInstalled = true;
        bool realTimeProtectionInitialized = true;
        bool realTimeProtectionEnabled = false;
        std::wstring lastScan;
        // What the first progress report of a custom scan the program started carries, and the report's
        // (QueryReport) when the program asks.
        std::vector<CorvaneServiceKernel::ScannerHistoryPathNotScanned> pathsNotScanned;
        // The run ends before its first progress report reaches the program.
        bool endsBeforeProgress = false;
        // How the custom scan's run (report 9, the caller's newest, LastReportId) ends, after its first progress
        // report: ScanDone for Whole and EndedEarly, ScanStopped for Stopped and GaveWay, ScanFailed with `failure`
        // when one is given; no end at all without `end`. What the report reads: its end, its files scanned, its
        // failure. `othersEnds`: ends of other runs (ScanDone of those reports) heard first.
        std::optional<std::int32_t> end = CorvaneServiceKernel::ScannerHistoryReport::Whole;
        std::uint64_t filesScanned = 0;
        std::wstring failure;
        std::vector<std::uint64_t> othersEnds;
    };

    ScriptedService();
    ~ScriptedService();
    ScriptedService(const ScriptedService&) = delete;
    ScriptedService& operator=(const ScriptedService&) = delete;

    void SetAnswers(const Answers& answers);
    // The calls recorded since the last time they were taken.
    std::vector<std::string> TakeCalls();

    RCF::ScriptedServant<CorvaneServiceKernel::IRpcScanner> scanner;
    RCF::ScriptedServant<CorvaneServiceKernel::IRpcScannerHistory> scannerHistory;
    RCF::ScriptedServant<CorvaneServiceKernel::IRpcDefinitionsUpdater> definitionsUpdater;
    RCF::ScriptedServant<CorvaneServiceKernel::IRpcRealTimeProtection> realTimeProtection;

  private:
    void Record(const std::string& call);
    Answers Current();

    std::mutex mutex_;
    Answers answers_;
    std::vector<std::string> calls_;
    std::vector<std::unique_ptr<RCF::RcfServer>> servers_;
    std::condition_variable callbackMade_;
    bool identified_ = false;
    std::shared_ptr<CorvaneServiceKernel::RcfClient<CorvaneServiceKernel::IRpcScannerSignal>> callback_;
};

// The scan type's name as the records read.
std::string ScanTypeName(CorvaneCommon::ScanType::Enum scanType);

}  // namespace CorvaneCommandLineTests
