// IRpcScanner over its socket on the real scanner module and the real scan history, with an anti-malware engine
// that hands out no scanner: the module's own answers, texts and events as a program meets them, and a scan from
// its start to its report.

#include "ScannerRpcTestSupport.h"

#include "CorvaneEngineFakes/FakeDirector.h"
#include "modules/CorvaneScanner/src/DirectorImpl.h"
#include "modules/CorvaneScanner/src/ParametersImpl.h"
#include "modules/CorvaneScannerHistory/src/DirectorImpl.h"
#include "modules/CorvaneScannerHistory/src/ParametersImpl.h"
#include "RCF/Exception.h"

#include <condition_variable>
#include <functional>
#include <mutex>

namespace ScannerRpcTests {
namespace {

using CorvaneCommon::ScanMode;
using CorvaneCommon::ScanType;
using CorvaneScanner::State;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Holds a scan on its thread, after it has started and before its workers, until the test lets it go.
class Gate {
  public:
    void Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        reached_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
    }
    bool WaitReached() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, Patience, [&] { return reached_; });
    }
    void Open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reached_ = false;
    bool open_ = false;
};

class RealScannerModuleTest : public ScannerRpcFixture {
  protected:
    RealScannerModuleTest() {
        history_ = DllHelper::Create<CorvaneScannerHistory::Detail::DirectorImpl<CorvaneScannerHistory::IDirector>>(
            DllHelper::Create<CorvaneScannerHistory::Detail::ParametersImpl<CorvaneScannerHistory::IParameters>>());
        const auto parameters =
            DllHelper::Create<CorvaneScanner::Detail::ParametersImpl<CorvaneScanner::IParameters>>();
        // A scan that walks no path and scans no part of the system never asks the engine for a scanner.
        parameters->AntiMalwareEngine(DllHelper::Create<CorvaneEngineFakes::FakeDirector>());
        parameters->ScannerHistory(history_);
        scanner_ = DllHelper::Create<CorvaneScanner::Detail::DirectorImpl<CorvaneScanner::IDirector>>(parameters);
        modules_->SetScannerHistory(history_);
        modules_->SetScanner(scanner_);
    }
    ~RealScannerModuleTest() override {
        // A scan held at the gate must be able to end before the module goes.
        gate_.Open();
        // As the kernel does before it lets the modules go: the run's thread may still be relaying its last event,
        // and a module released from that thread would join itself.
        if (const auto scanner = scanner_->Scanner()) {
            scanner->Stop();
            scanner->Join();
        }
        server_.reset();
        modules_.reset();
        scanner_.reset();
        history_.reset();
    }

    Gate gate_;
    boost::intrusive_ptr<CorvaneScannerHistory::IDirector> history_;
    boost::intrusive_ptr<CorvaneScanner::Detail::DirectorImpl<CorvaneScanner::IDirector>> scanner_;
};

TEST_F(RealScannerModuleTest, AScanRunsFromItsStartToItsReportWhileFurtherStartsAreRefused) {
    Serve();
    ScannerProgram program;
    Connect(program);
    scanner_->ScannerForTesting()->BeforeWorkersForTesting([this](auto&) { gate_.Wait(); });

    program.client.StartScanner(ScanType::Custom, OwnProcessId());
    ASSERT_TRUE(gate_.WaitReached());
    EXPECT_EQ(program.client.CurrentState(), State::Scanning);
    EXPECT_THROW(program.client.StartScanner(ScanMode::Automatic, ScanType::Quick, OwnProcessId()),
                 RCF::RemoteException);
    EXPECT_EQ(CountLines(L"Start scan. Scan type: Custom", Logger::LevelInfo), 1u);
    EXPECT_EQ(CountLines(L"Start scan. Scan type: Quick", Logger::LevelInfo), 0u) << "the module was not asked";
    gate_.Open();

    ASSERT_TRUE(callbacks_.WaitForPrefix("ScanDone "));
    const std::vector<std::string> texts = callbacks_.Texts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts.front(), "ScanStarted 0 2");
    // The run reports its progress as it begins, before any of it is known.
    EXPECT_EQ(texts[1], "ScanProgressChanged 0 2 '' 0 0 0 0 0");
    for (std::size_t i = 1; i + 1 < texts.size(); ++i) EXPECT_THAT(texts[i], HasSubstr("ScanProgressChanged 0 2 "));
    const auto report = history_->Reports()->Newest();
    ASSERT_TRUE(report);
    EXPECT_EQ(texts.back(), "ScanDone " + std::to_string(report->Id()));
    // Nothing was found, so nothing waits: the next scan may start.
    EXPECT_EQ(program.client.CurrentState(), State::Idle);
}

TEST_F(RealScannerModuleTest, OptionsScanPathsAndTheirEventsAreTheModulesOwn) {
    Serve();
    ScannerProgram program;
    Connect(program);
    ScannerProgram::Client& client = program.client;
    EXPECT_TRUE(client.Initialized());

    client.AddScanPaths(ScanType::Custom, {L"/srv/share", L"/home/user/Documents"});
    client.AddScanPaths(ScanType::Custom, {L"/srv/share"});
    EXPECT_EQ(client.ScanPathsCount(ScanType::Custom), 2u);
    EXPECT_EQ(client.ScanPathsCount(ScanType::Full), 0u);
    std::vector<CorvaneScanner::ScanPath> stored;
    client.QueryScanPaths(ScanType::Custom, 0, 10, stored);
    ASSERT_EQ(stored.size(), 2u);
    std::vector<CorvaneScanner::ScanPath> paths = {{77, L"/sent"}};
    client.QueryScanPaths(ScanType::Custom, 1, 10, paths);
    EXPECT_EQ(Text(paths), "77:/sent," + std::to_string(stored[1].Id) + ":/home/user/Documents");
    client.DeleteScanPaths(ScanType::Custom, {stored[1].Id});
    client.ClearScanPaths(ScanType::Custom);

    client.SmartScan(ScanType::Custom, true);
    EXPECT_TRUE(client.SmartScan(ScanType::Custom));
    EXPECT_FALSE(client.ScanArchives(ScanType::Custom));
    EXPECT_TRUE(client.ScanArchives(ScanType::Quick)) << "the quick scan's fixed set";
    EXPECT_FALSE(client.ScanRootkits(ScanType::Quick));
    const struct {
        std::function<void()> call;
        std::string error;
    } refused[] = {
        {[&] { client.ScanArchives(ScanType::Quick, false); }, "Quick scan options couldn't be changed"},
        {[&] { client.DeepScan(ScanType::Full, true); }, "Full scan options couldn't be changed"},
        {[&] { client.ScanEmail(ScanType::ContextMenu, true); }, "Context menu scan options couldn't be changed"},
        {[&] { client.ScanPathsCount(static_cast<ScanType::Enum>(4)); }, ": argument 1: 4 is not within 0 to 3"},
    };
    for (const auto& r : refused) {
        try {
            r.call();
            ADD_FAILURE() << "accepted: " << r.error;
        } catch (const RCF::RemoteException& e) {
            EXPECT_THAT(e.getErrorString(), HasSubstr(r.error));
        }
    }

    std::uint32_t signatures = 99;
    std::wstring releaseTime;
    client.DatabaseInfo(signatures, releaseTime);
    EXPECT_EQ(signatures, 0u);
    EXPECT_EQ(releaseTime, L"not-a-date-time");

    // The second addition added nothing, so it told nothing.
    ASSERT_TRUE(callbacks_.WaitFor(4));
    EXPECT_THAT(callbacks_.Texts(),
                ElementsAre("ScanPathsAdded 2 " + Text(stored), "ScanPathsDeleted 2 " + std::to_string(stored[1].Id),
                            "ScanPathsCleared 2", "ConfigurationChanged 2"));
}

}  // namespace
}  // namespace ScannerRpcTests
