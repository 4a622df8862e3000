/*
 * Turns the signals a scanner client receives into lines of text in one list, so that a test
 * compares what arrived, and in which order, with plain strings. A test calls Serve first, which
 * builds the server and hands it the module set, and then Connect, which registers the recording
 * handlers, opens the callback connection and waits until the server object lists this process.
 * The Text overloads give the structured arguments a fixed form, and enums and flags appear as
 * numbers. Teardown takes the server down before the modules, while the fake scanner behind them
 * still exists.
 */
#pragma once

// IRpcScanner served on its real socket in a private socket folder, over a module set of the test's choosing (no
// module at all until the test puts one in). A program talks to it as the desktop does: identify, open the
// callback connection, call, and follow the callbacks.

#include "CorvaneServiceKernel/IRpcScanner.h"
#include "FakeScannerModule.h"
#include "Rpc/RPCServer.h"
#include "Rpc/RpcScanner.h"
#include "service/CorvaneServiceKernel/tests/ModuleSetTestSupport.h"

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

// The fields stand in a fixed order with the path in quotes, so an empty path or one with spaces
// stays readable: path /a and the values 1, 2, 5, 10, 20, 3, 0 give "1 2 '/a' 5 10 20 3 0".
inline std::string Text(const Kernel::ScannerProgress& progress) {
    std::ostringstream text;
    text << progress.ScanMode << " " << progress.ScanType << " '" << Narrow(progress.ObjectPath) << "' "
         << progress.Elapsed << " " << progress.Position << " " << progress.Estimated << " " << progress.FilesScanned
         << " " << progress.ThreatsFound;
    // Added just when control is denied, so expected texts for the usual case need no suffix.
    if (!progress.MayControl) text << " (not to pause or stop)";
    return text.str();
}

// Ids 7 and 9 with paths /a and /b give "7:/a,9:/b"; an empty list gives an empty text.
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
        // modules_ is inherited, so without this reset it would be released after this class's own
        // members, fake_ among them.
        modules_.reset();
    }

    // Serves the interface as the hosting does: the module set is handed over before the socket exists.
    void Serve() {
        // Meant for one call per test: make_unique builds the new server before the assignment
        // destroys an old one, so a second call would have two alive at once.
        server_ = std::make_unique<ScannerServer>([this](Kernel::RpcScanner& object) { object.SetModules(modules_); });
    }
    // Valid from Serve until teardown; server_ is null before that.
    boost::shared_ptr<Kernel::RpcScanner> Object() const { return server_->Impl(); }
    void UseFakeScanner() { modules_->SetScanner(fake_.Director()); }

    // Records every callback the program receives.
    void Listen(ScannerProgram& program) {
        // The handlers below capture the fixture and write to callbacks_, so a program must be
        // gone before the fixture is. A local of the test body is.
        auto& receiver = program.receiver;
        receiver.on<Kernel::IRpcScannerSignal::Method::Initialized>(
            [this](bool exists) { callbacks_.Add("Initialized " + std::to_string(exists)); });
        receiver.on<Kernel::IRpcScannerSignal::Method::ScannerBusy>([this] { callbacks_.Add("ScannerBusy"); });
        receiver.on<Kernel::IRpcScannerSignal::Method::ConfigurationChanged>(
            [this](CorvaneCommon::ScanType::Enum scanType) {
                callbacks_.Add("ConfigurationChanged " + std::to_string(scanType));
            });
        receiver.on<Kernel::IRpcScannerSignal::Method::ScanPathsAdded>(
            [this](CorvaneCommon::ScanType::Enum scanType, const std::vector<CorvaneScanner::ScanPath>& paths) {
                // With an empty list the line still ends in the space after the scan type.
                callbacks_.Add("ScanPathsAdded " + std::to_string(scanType) + " " + Text(paths));
            });
        receiver.on<Kernel::IRpcScannerSignal::Method::ScanPathsDeleted>(
            [this](CorvaneCommon::ScanType::Enum scanType, const std::vector<std::uint64_t>& ids) {
                callbacks_.Add("ScanPathsDeleted " + std::to_string(scanType) + " " + Detail::Ids(ids));
            });
        receiver.on<Kernel::IRpcScannerSignal::Method::ScanPathsCleared>(
            [this](CorvaneCommon::ScanType::Enum scanType) {
                callbacks_.Add("ScanPathsCleared " + std::to_string(scanType));
            });
        receiver.on<Kernel::IRpcScannerSignal::Method::ScanStarted>(
            [this](CorvaneCommon::ScanMode::Enum scanMode, CorvaneCommon::ScanType::Enum scanType) {
                callbacks_.Add("ScanStarted " + std::to_string(scanMode) + " " + std::to_string(scanType));
            });
        receiver.on<Kernel::IRpcScannerSignal::Method::ScanProgressChanged>(
            [this](const Kernel::ScannerProgress& progress) {
                callbacks_.Add("ScanProgressChanged " + Text(progress));
            });
        receiver.on<Kernel::IRpcScannerSignal::Method::ScanPaused>([this] { callbacks_.Add("ScanPaused"); });
        receiver.on<Kernel::IRpcScannerSignal::Method::ScanResumed>([this] { callbacks_.Add("ScanResumed"); });
        receiver.on<Kernel::IRpcScannerSignal::Method::ScanStopped>(
            [this](std::uint64_t reportId) { callbacks_.Add("ScanStopped " + std::to_string(reportId)); });
        receiver.on<Kernel::IRpcScannerSignal::Method::ScanDone>(
            [this](std::uint64_t reportId) { callbacks_.Add("ScanDone " + std::to_string(reportId)); });
        receiver.on<Kernel::IRpcScannerSignal::Method::ScanFailed>(
            [this](std::uint64_t reportId, const std::wstring& reason) {
                // The quotes keep an empty reason visible, as in "ScanFailed 12 ''".
                callbacks_.Add("ScanFailed " + std::to_string(reportId) + " '" + StringHelper::ToNarrow(reason) + "'");
            });
        receiver.on<Kernel::IRpcScannerSignal::Method::ScanReseted>([this] { callbacks_.Add("ScanReseted"); });
        receiver.on<Kernel::IRpcScannerSignal::Method::CleanStarted>([this] { callbacks_.Add("CleanStarted"); });
        receiver.on<Kernel::IRpcScannerSignal::Method::CleanProgressChanged>(
            [this](const Kernel::ScannerProgress& progress) {
                callbacks_.Add("CleanProgressChanged " + Text(progress));
            });
        receiver.on<Kernel::IRpcScannerSignal::Method::CleanPaused>([this] { callbacks_.Add("CleanPaused"); });
        receiver.on<Kernel::IRpcScannerSignal::Method::CleanResumed>([this] { callbacks_.Add("CleanResumed"); });
        receiver.on<Kernel::IRpcScannerSignal::Method::CleanStopped>(
            [this](std::uint64_t reportId) { callbacks_.Add("CleanStopped " + std::to_string(reportId)); });
        receiver.on<Kernel::IRpcScannerSignal::Method::CleanDone>(
            [this](std::uint64_t reportId) { callbacks_.Add("CleanDone " + std::to_string(reportId)); });
        // Carries neither a report id nor a reason, unlike ScanFailed, so the bare name is the
        // whole line.
        receiver.on<Kernel::IRpcScannerSignal::Method::CleanFailed>([this] { callbacks_.Add("CleanFailed"); });
        receiver.on<Kernel::IRpcScannerSignal::Method::ThreatDetected>([this] { callbacks_.Add("ThreatDetected"); });
        receiver.on<Kernel::IRpcScannerSignal::Method::EmailCleanConfirmation>(
            [this] { callbacks_.Add("EmailCleanConfirmation"); });
    }

    // A program that identified and opened its callback connection, once the server object recorded it.
    void Connect(ScannerProgram& program) {
        // Registered before the connection opens, so that a callback sent right at the start is
        // recorded too.
        Listen(program);
        program.Identify();
        program.OpenCallbackConnection();
        // The program runs inside the test process, hence the search for its own process id. A
        // failed ASSERT leaves Connect but not the calling test, which goes on unless it checks
        // for the failure itself.
        ASSERT_TRUE(WaitUntil([&] {
            const std::vector<std::uint32_t> recorded = Object()->RecordedProcessIdsForTesting();
            return std::find(recorded.begin(), recorded.end(), OwnProcessId()) != recorded.end();
        }));
    }

    // Outlives the module set and the server, which reach it through its director.
    FakeScanner fake_;
    std::unique_ptr<ScannerServer> server_;
    // One list for each program passed to Listen; the lines do not say which program received
    // them.
    HostingTests::Callbacks callbacks_;
};

}  // namespace ScannerRpcTests
