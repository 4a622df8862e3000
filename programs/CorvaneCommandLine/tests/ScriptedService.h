#pragma once

#include "CorvaneServiceKernel/IRpcDefinitionsUpdater.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtection.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "RCF/RcfServer.h"
#include "RCF/ScriptedServant.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace CorvaneCommandLineTests {

// The four interfaces the command line calls, served in the test process on the run's socket folder as the
// service would serve them. Every call of a method the command line uses is recorded with its arguments, in the
// order the calls arrived ("Scanner.StartScanner Quick 4711"); the answers are what Answers holds.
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
};

// The scan type's name as the records read.
std::string ScanTypeName(CorvaneCommon::ScanType::Enum scanType);

}  // namespace CorvaneCommandLineTests
