#pragma once

// IRpcScanner served on its real socket in a private socket folder, over a module set of the test's choosing (no
// module at all until the test puts one in). A program talks to it as the desktop does: identify, open the
// callback connection, call, and follow the callbacks.

#include "CorvaneServiceKernel/IRpcScanner.h"
#include "FakeScannerModule.h"
#include "ModuleSetTestSupport.h"
#include "Rpc/RPCServer.h"
#include "Rpc/RpcScanner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace ScannerRpcTests {

namespace Kernel = CorvaneServiceKernel;
using HostingTests::ClientProgram;
using HostingTests::OwnProcessId;
using HostingTests::Patience;
using HostingTests::WaitUntil;

typedef ClientProgram<Kernel::RpcScannerData> ScannerProgram;
typedef Kernel::RPCServer<Kernel::RpcScannerData, Kernel::RpcScanner> ScannerServer;

inline std::string Text(const Kernel::ScannerProgress& progress) {
    std::ostringstream text;
    text << progress.ScanMode << " " << progress.ScanType << " '" << Narrow(progress.ObjectPath) << "' "
         << progress.Elapsed << " " << progress.Position << " " << progress.Estimated << " " << progress.FilesScanned
         << " " << progress.ThreatsFound;
    return text.str();
}

inline std::string Text(const std::vector<CorvaneScanner::ScanPath>& paths) {
    std::string text;
    for (const CorvaneScanner::ScanPath& path : paths)
        text += (text.empty() ? "" : ",") + std::to_string(path.Id) + ":" + Narrow(path.Path);
    return text;
}

class ScannerRpcFixture : public HostingTests::ModuleSetFixture {
  protected:
    ~ScannerRpcFixture() override {
        // The server goes first, as in the kernel; the modules after it.
        server_.reset();
        modules_.reset();
    }

    // Serves the interface as the hosting does: the module set is handed over before the socket exists.
    void Serve() {
        server_ = std::make_unique<ScannerServer>([this](Kernel::RpcScanner& object) { object.SetModules(modules_); });
    }
    boost::shared_ptr<Kernel::RpcScanner> Object() const { return server_->Impl(); }
    void UseFakeScanner() { modules_->SetScanner(fake_.Director()); }

    // Records every callback the program receives.
    void Listen(ScannerProgram& program) {
        auto& receiver = program.receiver;
        receiver.on<0>([this](bool exists) { callbacks_.Add("Initialized " + std::to_string(exists)); });
        receiver.on<1>([this] { callbacks_.Add("ScannerBusy"); });
        receiver.on<2>([this](CorvaneCommon::ScanType::Enum scanType) {
            callbacks_.Add("ConfigurationChanged " + std::to_string(scanType));
        });
        receiver.on<3>(
            [this](CorvaneCommon::ScanType::Enum scanType, const std::vector<CorvaneScanner::ScanPath>& paths) {
                callbacks_.Add("ScanPathsAdded " + std::to_string(scanType) + " " + Text(paths));
            });
        receiver.on<4>([this](CorvaneCommon::ScanType::Enum scanType, const std::vector<std::uint64_t>& ids) {
            callbacks_.Add("ScanPathsDeleted " + std::to_string(scanType) + " " + Detail::Ids(ids));
        });
        receiver.on<5>([this](CorvaneCommon::ScanType::Enum scanType) {
            callbacks_.Add("ScanPathsCleared " + std::to_string(scanType));
        });
        receiver.on<6>([this](CorvaneCommon::ScanMode::Enum scanMode, CorvaneCommon::ScanType::Enum scanType) {
            callbacks_.Add("ScanStarted " + std::to_string(scanMode) + " " + std::to_string(scanType));
        });
        receiver.on<7>([this](const Kernel::ScannerProgress& progress) {
            callbacks_.Add("ScanProgressChanged " + Text(progress));
        });
        receiver.on<8>([this] { callbacks_.Add("ScanPaused"); });
        receiver.on<9>([this] { callbacks_.Add("ScanResumed"); });
        receiver.on<10>([this](std::uint64_t reportId) { callbacks_.Add("ScanStopped " + std::to_string(reportId)); });
        receiver.on<11>([this](std::uint64_t reportId) { callbacks_.Add("ScanDone " + std::to_string(reportId)); });
        receiver.on<12>([this] { callbacks_.Add("ScanFailed"); });
        receiver.on<13>([this] { callbacks_.Add("ScanReseted"); });
        receiver.on<14>([this] { callbacks_.Add("CleanStarted"); });
        receiver.on<15>([this](const Kernel::ScannerProgress& progress) {
            callbacks_.Add("CleanProgressChanged " + Text(progress));
        });
        receiver.on<16>([this] { callbacks_.Add("CleanPaused"); });
        receiver.on<17>([this] { callbacks_.Add("CleanResumed"); });
        receiver.on<18>([this](std::uint64_t reportId) { callbacks_.Add("CleanStopped " + std::to_string(reportId)); });
        receiver.on<19>([this](std::uint64_t reportId) { callbacks_.Add("CleanDone " + std::to_string(reportId)); });
        receiver.on<20>([this] { callbacks_.Add("CleanFailed"); });
        receiver.on<21>([this] { callbacks_.Add("ThreatDetected"); });
        receiver.on<22>([this] { callbacks_.Add("EmailCleanConfirmation"); });
    }

    // A program that identified and opened its callback connection, once the server object recorded it.
    void Connect(ScannerProgram& program) {
        Listen(program);
        program.Identify();
        program.OpenCallbackConnection();
        ASSERT_TRUE(WaitUntil([&] {
            const std::vector<std::uint32_t> recorded = Object()->RecordedProcessIdsForTesting();
            return std::find(recorded.begin(), recorded.end(), OwnProcessId()) != recorded.end();
        }));
    }

    // Outlives the module set and the server, which reach it through its director.
    FakeScanner fake_;
    std::unique_ptr<ScannerServer> server_;
    HostingTests::Callbacks callbacks_;
};

}  // namespace ScannerRpcTests
