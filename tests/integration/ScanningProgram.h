#pragma once

#include "CallbackRecorded.h"
#include "CorvaneServiceKernel/IRpcQuarantine.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "DemoClient.h"
#include "InstalledService.h"
#include "RCF/RcfServer.h"
#include "RCF/ScriptedServant.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <boost/filesystem/path.hpp>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace IntegrationTests {

// The scanner's callbacks as they arrived, by name with their report id where they carry one.
class ScannerEvents {
  public:
    // Notes the callbacks of a scan and a clean that reach the receiver.
    void Receive(RCF::ScriptedServant<CorvaneServiceKernel::IRpcScannerSignal>& receiver) {
        using CorvaneCommon::ScanMode;
        using CorvaneCommon::ScanType;
        receiver.on<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanStarted>(
            [this](ScanMode::Enum mode, ScanType::Enum type) {
                Add("ScanStarted " + std::to_string(mode) + " " + std::to_string(type));
            });
        receiver.on<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanProgressChanged>(
            [this](const CorvaneServiceKernel::ScannerProgress&) { Add("ScanProgressChanged"); });
        receiver.on<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanDone>(
            [this](std::uint64_t reportId) { Add("ScanDone " + std::to_string(reportId)); });
        receiver.on<CorvaneServiceKernel::IRpcScannerSignal::Method::ScanFailed>(
            [this](std::uint64_t, const std::wstring&) { Add("ScanFailed"); });
        receiver.on<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanStarted>([this] { Add("CleanStarted"); });
        receiver.on<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanDone>(
            [this](std::uint64_t reportId) { Add("CleanDone " + std::to_string(reportId)); });
        receiver.on<CorvaneServiceKernel::IRpcScannerSignal::Method::CleanFailed>([this] { Add("CleanFailed"); });
        receiver.on<CorvaneServiceKernel::IRpcScannerSignal::Method::ThreatDetected>([this] { Add("ThreatDetected"); });
    }
    void Add(const std::string& event) {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
        changed_.notify_all();
    }
    bool WaitFor(const std::string& event) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, patience_,
                                 [&] { return std::find(events_.begin(), events_.end(), event) != events_.end(); });
    }
    // Waits for the first event whose name starts with `prefix` and returns it; empty when none came.
    std::string WaitForPrefix(const std::string& prefix) {
        std::unique_lock<std::mutex> lock(mutex_);
        std::string found;
        changed_.wait_for(lock, patience_, [&] {
            for (const std::string& event : events_)
                if (event.compare(0, prefix.size(), prefix) == 0) {
                    found = event;
                    return true;
                }
            return false;
        });
        return found;
    }
    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }

  private:
    const std::chrono::seconds patience_{120};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
};

// Copies the install tree to `installRoot` (as CopyInstallTree does) with the definitions that detect the test
// file, recorded as the ones in use.
inline void InstallWithTestDefinitions(const boost::filesystem::path& from,
                                       const boost::filesystem::path& installRoot) {
    CopyInstallTree(from, installRoot);
    CorvaneDemoClient::WriteDefinitions(installRoot / AntimalwareDefinitions / "loc1");
    CorvaneDemoClient::WriteDefinitionsLocation(0);
}

// A program of the user's session with its scanner connection, identified and with its callback connection open,
// as the desktop opens them; the callbacks are noted in `events`. The RCF framework must be up.
class ScanningProgram {
  public:
    ScanningProgram()
        : scanner(RCF::Win32NamedPipeEndpoint(CorvaneServiceKernel::PipeName<CorvaneServiceKernel::IRpcScanner>())) {
        events.Receive(receiver_);
        callbackServer_.bind<CorvaneServiceKernel::IRpcScannerSignal>(receiver_);
        callbackServer_.start();
        scanner.Identify(processId, programPath);
        RCF::createCallbackConnection(scanner, callbackServer_);
        // The service records the connection after its answer: a scan started before would begin unheard.
        EXPECT_TRUE(WaitForCallbackRecorded<CorvaneServiceKernel::IRpcScanner>());
    }

    // Starts a custom scan of the folder, as the desktop's custom scan page sets it up, and waits for its end: the
    // report id of its ScanDone, 0 when none came.
    std::uint64_t ScanCustom(const boost::filesystem::path& folder, bool archives) {
        using CorvaneCommon::ScanType;
        scanner.ClearScanPaths(ScanType::Custom);
        scanner.AddScanPaths(ScanType::Custom, {StringHelper::ToWide(folder.string())});
        scanner.ScanArchives(ScanType::Custom, archives);
        scanner.StartScanner(ScanType::Custom, processId);
        const std::string done = events.WaitForPrefix("ScanDone ");
        return done.empty() ? 0 : std::stoull(done.substr(std::string("ScanDone ").size()));
    }

    const std::uint32_t processId = static_cast<std::uint32_t>(::getpid());
    const std::wstring programPath = L"/opt/corvane/CorvaneDesktop";
    ScannerEvents events;

  private:
    RCF::ScriptedServant<CorvaneServiceKernel::IRpcScannerSignal> receiver_;
    RCF::RcfServer callbackServer_{RCF::Win32NamedPipeEndpoint()};

  public:
    CorvaneServiceKernel::RcfClient<CorvaneServiceKernel::IRpcScanner> scanner;
};

// The original paths of the quarantine's records (the first hundred), as the program reads them.
inline std::vector<std::string> QuarantinedPaths(const ScanningProgram& program) {
    namespace Kernel = CorvaneServiceKernel;
    Kernel::RcfClient<Kernel::IRpcQuarantine> quarantine(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcQuarantine>()));
    quarantine.Identify(program.processId, program.programPath);
    std::vector<Kernel::QuarantineRecord> records;
    quarantine.QueryRecords(0, 100, records);
    std::vector<std::string> paths;
    for (const auto& record : records) paths.push_back(StringHelper::ToNarrow(record.Path));
    return paths;
}

}  // namespace IntegrationTests
