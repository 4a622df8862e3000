// Scan runs over trees the test builds, with an engine the test drives and the real scan history.

#include "CorvaneScannerHistory/IInfectedObjects.h"
#include "CorvaneTestSupport/SmallFileSystem.h"
#include "CorvaneTestSupport/TestClock.h"
#include "ExceptionHelper/Exception.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "ScannerFixture.h"
#include "SigningAuthority.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace ScannerTests {
namespace {

using CorvaneAntiMalwareEngine::ObjectStatus;
using CorvaneCommon::ScanMode;
using CorvaneCommon::ScanType;
using CorvaneScanner::State;
typedef CorvaneScanner::Detail::ScannerImpl<CorvaneScanner::IScanner>::Context Context;
namespace fs = boost::filesystem;

std::function<ObjectStatus::Enum(const std::wstring&)> InfectedWhenNamed(const std::wstring& mark) {
    return [mark](const std::wstring& path) {
        return fs::path(path).filename().wstring().find(mark) != std::wstring::npos ? ObjectStatus::Infected
                                                                                    : ObjectStatus::Clean;
    };
}

class ScanRunTest : public ScannerFixture {
  protected:
    void SetUp() override {
        ScannerFixture::SetUp();
        tree_ = folder_.Path() / "tree";
    }

    // Keeps the run's counters as they are when every worker has ended.
    void KeepCounts() {
        Scanner().AfterWorkersForTesting([this](Context& context) {
            total_ = context.total_files_count_.load();
            scanned_ = context.scanned_files_count_.load();
        });
    }

    // A custom scan of that many small files on that many workers, started with every worker held in its scan.
    ::testing::AssertionResult StartHeldScan(int files, std::uint64_t workers) {
        for (int i = 0; i < files; ++i) Write(tree_ / ("f" + std::to_string(i)), "x");
        MakeDirector();
        Scanner().ThreadsLimitForTesting(workers);
        SetCustomPaths({tree_});
        engine_->Hold();
        director_->Scanner()->Start(ScanMode::Manual, ScanType::Custom, 7);
        if (!engine_->WaitHeld(static_cast<int>(workers))) return ::testing::AssertionFailure() << "workers not held";
        return ::testing::AssertionSuccess();
    }

    fs::path tree_;
    std::atomic<std::uint64_t> total_{0};
    std::atomic<std::uint64_t> scanned_{0};
};

TEST_F(ScanRunTest, WalkScansEveryRegularFileOnceAndFollowsNoLink) {
    for (int folder = 0; folder < 6; ++folder)
        for (int file = 0; file < 30; ++file)
            Write(tree_ / ("d" + std::to_string(folder)) / ("sub" + std::to_string(file % 3)) /
                      ("f" + std::to_string(file) + ".txt"),
                  "clean");
    Write(tree_ / "d1" / "bad-one.bin", "x");
    Write(tree_ / "d4" / "sub2" / "bad-two.bin", "x");
    Write(folder_.Path() / "outside" / "bad-outside.bin", "x");
    fs::create_symlink(tree_, tree_ / "d2" / "loop");                          // a loop
    fs::create_symlink(folder_.Path() / "outside", tree_ / "d3" / "away");     // out of the tree
    fs::create_symlink(tree_ / "d1" / "bad-one.bin", tree_ / "bad-link.bin");  // a link to a file
    ASSERT_EQ(::mkfifo((tree_ / "d0" / "fifo").c_str(), 0600), 0);
    MakeDirector();
    KeepCounts();
    SetCustomPaths({tree_});
    engine_->verdict = InfectedWhenNamed(L"bad");

    const auto names = RunCustomScan();
    EXPECT_EQ(names.front(), "ScanStarted");
    EXPECT_EQ(names.back(), "ScanDone");
    EXPECT_EQ(std::count(names.begin(), names.end(), "ThreatDetected"), 1);

    const auto scanned = engine_->Scanned();
    EXPECT_EQ(scanned.size(), 6u * 30 + 2);
    EXPECT_EQ(std::set<std::wstring>(scanned.begin(), scanned.end()).size(), scanned.size());
    EXPECT_EQ(total_, scanned.size());
    EXPECT_EQ(scanned_, scanned.size());

    const auto report = OnlyReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->Id(), recorder_->EndReportId());
    EXPECT_EQ(DetectedPaths(report), (std::vector<std::wstring>{(tree_ / "d1" / "bad-one.bin").wstring(),
                                                                (tree_ / "d4" / "sub2" / "bad-two.bin").wstring()}));
    CorvaneScannerHistory::IInfectedObjects::Objects objects;
    report->InfectedObjects()->QueryTotal(0, 10, objects);
    for (const auto& object : objects) {
        EXPECT_EQ(object->ObjectStatus(), ObjectStatus::Infected);
        EXPECT_EQ(object->ThreatName(), L"Fake.Threat");
        EXPECT_EQ(object->ScanAction(), CorvaneAntiMalwareEngine::ScanAction::QuarMoveArch);
        EXPECT_EQ(object->ParentContainers(), L"");
    }
    EXPECT_FALSE(report->Locked());
    EXPECT_EQ(report->ScanType(), ScanType::Custom);
    EXPECT_FALSE(report->StartTime().empty());
    EXPECT_FALSE(report->EndTime().empty());
    EXPECT_EQ(director_->CurrentState(), State::ThreatsPending);
    EXPECT_EQ(engine_->options["FollowLinks"], false);
    EXPECT_GE(logger_->Count(Logger::LevelDebug, L"symlink. path=\""), 3u);
}

TEST_F(ScanRunTest, ExcludedPathsAndExtensionsAreNeitherCountedNorScanned) {
    Write(tree_ / "keep" / "a.exe", "x");
    Write(tree_ / "keep" / "b.EXE", "x");
    Write(tree_ / "keep" / "c.txt", "x");
    Write(tree_ / "keep" / "d.ISO", "x");
    Write(tree_ / "keep" / "e.\xC3\x89XE", "x");  // only ASCII letters are compared without case
    Write(tree_ / "skip" / "inner" / "d.txt", "x");
    Write(tree_ / "keep" / "skipped-file.txt", "x");
    Write(tree_ / "single.txt", "x");
    Write(tree_ / "single.Exe", "x");
    // The ignore list takes extensions without case, so the scan does too.
    parameters_->IgnoreList(
        MakeFakeIgnoreList({L"exe", L"none", L"iso", L"\u00e9xe"},
                           {(tree_ / "skip").wstring(), (tree_ / "keep" / "skipped-file.txt").wstring(),
                            (folder_.Path() / "missing").wstring()}));
    MakeDirector();
    KeepCounts();
    // A root inside an excluded folder is left out; a root that is a single file is scanned once, unless its
    // extension is excluded.
    SetCustomPaths({tree_ / "keep", tree_ / "skip" / "inner", tree_ / "single.txt", tree_ / "single.Exe"});

    EXPECT_EQ(RunCustomScan().back(), "ScanDone");
    auto scanned = engine_->Scanned();
    std::sort(scanned.begin(), scanned.end());
    EXPECT_EQ(scanned, (std::vector<std::wstring>{(tree_ / "keep" / "c.txt").wstring(),
                                                  (tree_ / "keep").wstring() + L"/e.\u00c9XE",
                                                  (tree_ / "single.txt").wstring()}));
    EXPECT_EQ(total_, 3u);
    EXPECT_EQ(scanned_, 3u);
}

// A path asked for under an exclusion, or one that is not there, is told from the first progress report on and in
// the report, with why; the rest is scanned. A scan of nothing but such paths is not started: the start says why
// and no run is announced.
TEST_F(ScanRunTest, AskedPathsThatAreNotScannedAreToldAndAScanOfOnlySuchPathsIsNotStarted) {
    using CorvaneScannerHistory::NotScannedReason;
    using CorvaneScannerHistory::PathNotScanned;
    Write(tree_ / "excluded" / "inner" / "eicar.com", "x");
    Write(tree_ / "kept" / "a.txt", "x");
    ASSERT_EQ(::mkfifo((tree_ / "pipe").c_str(), 0600), 0);
    parameters_->IgnoreList(MakeFakeIgnoreList({}, {(tree_ / "excluded").wstring()}));
    MakeDirector();
    const std::vector<PathNotScanned> notScanned{
        {(tree_ / "excluded").wstring(), NotScannedReason::Excluded},
        {(tree_ / "excluded" / "inner").wstring(), NotScannedReason::Excluded},
        {(tree_ / "missing").wstring(), NotScannedReason::Missing},
        {(tree_ / "kept" / "a.txt" / "below-a-file").wstring(), NotScannedReason::Missing},
        // A name longer than a folder may hold names nothing there.
        {(tree_ / std::string(3001, 'n')).wstring(), NotScannedReason::Missing},
        // A FIFO is looked at, never opened.
        {(tree_ / "pipe").wstring(), NotScannedReason::NotAFile}};
    SetCustomPaths({tree_ / "excluded", tree_ / "excluded" / "inner", tree_ / "missing",
                    tree_ / "kept" / "a.txt" / "below-a-file", tree_ / std::string(3001, 'n'), tree_ / "pipe",
                    tree_ / "kept"});

    EXPECT_EQ(RunCustomScan().back(), "ScanDone");
    EXPECT_EQ(engine_->Scanned(), std::vector<std::wstring>{(tree_ / "kept" / "a.txt").wstring()});
    EXPECT_EQ(recorder_->FirstPathsNotScanned(), notScanned) << "told from the start";
    auto report = OnlyReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->PathsNotScanned(), notScanned);
    EXPECT_EQ(report->End(), CorvaneScannerHistory::ScanEnd::Whole);
    modules_.history->Reports()->DeleteAll();

    SetCustomPaths({tree_ / "excluded" / "inner", tree_ / "missing", tree_ / "pipe"});
    const std::size_t before = recorder_->Names().size();
    try {
        director_->Scanner()->Start(ScanMode::Manual, ScanType::Custom, 7);
        ADD_FAILURE() << "a scan of nothing that can be scanned started";
    } catch (const ExceptionHelper::Exception& refusal) {
        EXPECT_EQ(std::string(refusal.what()),
                  "nothing of what it was asked to scan can be scanned: " + (tree_ / "excluded" / "inner").string() +
                      " is excluded from scanning; " + (tree_ / "missing").string() + " is not there; " +
                      (tree_ / "pipe").string() + " is no file or folder");
    }
    director_->Scanner()->Join();
    EXPECT_EQ(recorder_->Names().size(), before) << "no run was announced, none ended";
    EXPECT_EQ(director_->CurrentState(), State::Idle);
    EXPECT_TRUE(ListedReports(modules_.history).empty());

    // With a pass that looks at the machine as a whole there is something to do.
    Scanner().Options(ScanType::Custom)->ScanProcesses(true);
    EXPECT_EQ(RunCustomScan().back(), "ScanDone");
}

TEST_F(ScanRunTest, PauseResumeAndStopGiveTheirSignalsOnce) {
    ASSERT_TRUE(StartHeldScan(40, 4));
    EXPECT_EQ(director_->CurrentState(), State::Scanning);

    // A second start while scanning only says so.
    director_->Scanner()->Start(ScanMode::Manual, ScanType::Custom, 7);
    EXPECT_EQ(recorder_->Count("ScannerBusy"), 1u);
    EXPECT_EQ(recorder_->Count("ScanStarted"), 1u);

    director_->Scanner()->Pause();
    engine_->Release();
    ASSERT_TRUE(recorder_->WaitFor("ScanPaused"));
    EXPECT_EQ(director_->CurrentState(), State::ScanPaused);
    const std::size_t scannedWhilePaused = engine_->Scanned().size();

    engine_->Hold();
    director_->Scanner()->Resume();
    ASSERT_TRUE(recorder_->WaitFor("ScanResumed"));
    ASSERT_TRUE(engine_->WaitHeld(1));
    EXPECT_EQ(director_->CurrentState(), State::Scanning);
    EXPECT_GT(engine_->Scanned().size(), scannedWhilePaused);

    director_->Scanner()->Pause();
    director_->Scanner()->Stop();
    engine_->Release();
    ASSERT_TRUE(recorder_->WaitForEnd());
    director_->Scanner()->Join();
    const auto names = recorder_->Names();
    EXPECT_EQ(names,
              (std::vector<std::string>{"ScanStarted", "ScannerBusy", "ScanPaused", "ScanResumed", "ScanStopped"}))
        << ::testing::PrintToString(names);
    EXPECT_LT(engine_->Scanned().size(), 40u);
    EXPECT_EQ(director_->CurrentState(), State::Idle);

    // The stopped scan's partial report is listed and counted among the cancelled scans; it says it was stopped
    // and what it covered.
    const auto report = OnlyReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->Id(), recorder_->EndReportId());
    EXPECT_FALSE(modules_.history->Reports()->Newest());
    EXPECT_EQ(report->End(), CorvaneScannerHistory::ScanEnd::Stopped);
    EXPECT_GT(report->FilesScanned(), 0u);
    EXPECT_LE(report->FilesScanned(), engine_->Scanned().size());
    EXPECT_LT(report->FilesScanned(), 40u);
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Scan paused"), 1u);
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Scan stopped"), 1u);

    // The scanner is free again; a scan that runs to its end is a whole one and covered every file.
    engine_->verdict = nullptr;
    director_->Scanner()->Start(ScanMode::Manual, ScanType::Custom, 7);
    ASSERT_TRUE(recorder_->WaitFor("ScanDone"));
    director_->Scanner()->Join();
    const auto whole = modules_.history->Reports()->Newest();
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->End(), CorvaneScannerHistory::ScanEnd::Whole);
    EXPECT_EQ(whole->FilesScanned(), 40u);
}

// An engine with fewer scanning processes than the scanner has workers (here one): the worker paused in its
// callback keeps the process, and the others wait for it inside their engine calls, where they meet no pause point
// until the pause ends. The pause is told all the same, nothing more is scanned while it stands, and once resumed
// the run scans every file.
TEST_F(ScanRunTest, APauseIsToldWhileTheOtherWorkersWaitInTheEngineForTheProcessAPausedOneHolds) {
    for (int i = 0; i < 40; ++i) Write(tree_ / ("f" + std::to_string(i)), "x");
    MakeDirector();
    Scanner().ThreadsLimitForTesting(4);
    SetCustomPaths({tree_});
    engine_->oneProcess = true;
    engine_->Hold();
    director_->Scanner()->Start(ScanMode::Manual, ScanType::Custom, 7);
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> lock(engine_->mutex);
        return engine_->held == 1 && engine_->waitingForProcess == 3;
    })) << "one scan holds the process and three wait for it";

    director_->Scanner()->Pause();
    engine_->Release();
    ASSERT_TRUE(recorder_->WaitFor("ScanPaused")) << "the pause was never told";
    EXPECT_EQ(director_->CurrentState(), State::ScanPaused);
    const std::size_t scannedWhilePaused = engine_->Scanned().size();
    {
        std::lock_guard<std::mutex> lock(engine_->mutex);
        EXPECT_EQ(engine_->waitingForProcess, 3) << "the others still wait inside their calls";
    }
    EXPECT_EQ(engine_->Scanned().size(), scannedWhilePaused) << "nothing is scanned while the pause stands";

    director_->Scanner()->Resume();
    ASSERT_TRUE(recorder_->WaitFor("ScanDone"));
    director_->Scanner()->Join();
    EXPECT_EQ(recorder_->Names(), (std::vector<std::string>{"ScanStarted", "ScanPaused", "ScanResumed", "ScanDone"}));
    EXPECT_EQ(engine_->Scanned().size(), 40u);
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Scan paused"), 1u);
}

// A stop reaches the engine's calls under way at once, not at their next callback: an object that takes long (here
// scans held at the gate, calling nothing back) hears it while it is still being scanned.
TEST_F(ScanRunTest, StopReachesTheScanCallsUnderWayWithoutWaitingForTheirCallbacks) {
    ASSERT_TRUE(StartHeldScan(6, 2));
    director_->Scanner()->Stop();
    {
        std::lock_guard<std::mutex> lock(engine_->mutex);
        EXPECT_GE(engine_->stopScans, 2) << "each held call was asked to stop";
        EXPECT_EQ(engine_->held, 2) << "while still held";
    }
    engine_->Release();
    ASSERT_TRUE(recorder_->WaitForEnd());
    director_->Scanner()->Join();
    EXPECT_EQ(recorder_->Names().back(), "ScanStopped");
}

TEST_F(ScanRunTest, StopWhilePausedEndsWithoutResume) {
    ASSERT_TRUE(StartHeldScan(10, 2));
    director_->Scanner()->Pause();
    engine_->Release();
    ASSERT_TRUE(recorder_->WaitFor("ScanPaused"));
    director_->Scanner()->Stop();
    ASSERT_TRUE(recorder_->WaitForEnd());
    director_->Scanner()->Join();
    EXPECT_EQ(recorder_->Names(), (std::vector<std::string>{"ScanStarted", "ScanPaused", "ScanStopped"}));
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Scan resumed"), 0u);
}

TEST_F(ScanRunTest, ResetEndsTheRunWithoutSavingItsReport) {
    Write(tree_ / "f", "x");
    MakeDirector();
    SetCustomPaths({tree_});
    director_->Scanner()->Options(ScanType::Custom)->DeepScan(true);
    engine_->Hold();
    director_->Scanner()->Start(ScanMode::Manual, ScanType::Custom, 7);
    ASSERT_TRUE(engine_->WaitHeld(1));
    director_->Reset();
    engine_->Release();
    ASSERT_TRUE(recorder_->WaitForEnd());
    director_->Scanner()->Join();
    EXPECT_EQ(recorder_->Names(), (std::vector<std::string>{"ScanStarted", "ScanReseted"}));
    EXPECT_EQ(director_->CurrentState(), State::Idle);
    EXPECT_TRUE(ListedReports(modules_.history).empty());
    const auto custom = director_->Scanner()->Options(ScanType::Custom);
    EXPECT_FALSE(custom->DeepScan());
    EXPECT_EQ(custom->ScanPaths()->Count(), 0u);
}

TEST_F(ScanRunTest, AFailedRunClosesItsReportSoItsDetectionsCanBeCleaned) {
    Write(tree_ / "f", "x");
    MakeDirector();
    SetCustomPaths({tree_});
    Scanner().BeforeWorkersForTesting([](Context& context) {
        const auto record = context.report_->InfectedObjects()->Add();
        record->ObjectPath(L"/found/before/the/failure");
        record->ObjectStatus(ObjectStatus::Infected);
        record->ScanAction(CorvaneAntiMalwareEngine::ScanAction::QuarMoveArch);
        throw std::runtime_error("failed on purpose");
    });
    EXPECT_EQ(RunCustomScan(), (std::vector<std::string>{"ScanStarted", "ScanFailed"}));
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"Scan failed"), 1u);
    EXPECT_EQ(director_->CurrentState(), State::Idle);
    const auto report = OnlyReport();
    ASSERT_TRUE(report);
    EXPECT_FALSE(report->EndTime().empty());
    EXPECT_EQ(report->InfectedObjects()->NonProcessedCount(), 1u);
    EXPECT_FALSE(modules_.history->Reports()->Newest());
    // It ended early, which every program knows, and keeps why; its end signal names it and says the same.
    EXPECT_EQ(report->End(), CorvaneScannerHistory::ScanEnd::EndedEarly);
    EXPECT_EQ(report->Failure(), L"failed on purpose");
    EXPECT_EQ(recorder_->EndReportId(), report->Id());
    EXPECT_EQ(recorder_->Failure(), L"failed on purpose");
}

TEST_F(ScanRunTest, NoReportOrNoSuchScanTypeFailsTheRunAndFreesTheScanner) {
    // A scan history whose database is gone gives no report.
    auto closed = LoadScannerHistory(modules_, logger_);
    const auto reports = closed->Reports();
    modules_.history.reset();
    closed.reset();
    parameters_->ScannerHistory(MakeHistoryWithReports(reports));
    Write(tree_ / "f", "x");
    MakeDirector();
    SetCustomPaths({tree_});
    // A run that fails before its report exists fails its start too: whoever asked hears why.
    EXPECT_THROW(director_->Scanner()->Start(ScanMode::Manual, ScanType::Custom, 42), boost::exception);
    ASSERT_TRUE(recorder_->WaitFor("ScanFailed", 1));
    director_->Scanner()->Join();
    EXPECT_EQ(recorder_->Names(), (std::vector<std::string>{"ScanStarted", "ScanFailed"}));
    EXPECT_TRUE(engine_->Scanned().empty());

    // A scan type outside the four is refused before its run is announced: no run starts, none ends.
    EXPECT_THROW(director_->Scanner()->Start(ScanMode::Manual, static_cast<ScanType::Enum>(4), 7), boost::exception);
    director_->Scanner()->Join();
    EXPECT_EQ(recorder_->Names(), (std::vector<std::string>{"ScanStarted", "ScanFailed"}));
    EXPECT_EQ(director_->CurrentState(), State::Idle);
}

// A scan or clean cut short by a crash (or a kill) leaves its report locked, and so hidden from every list, with
// its detections. The module closes every such report when it starts: listed again, marked stopped, its
// detections there to be cleaned.
TEST_F(ScanRunTest, ReportsLeftOpenByACrashAreClosedWhenTheModuleStarts) {
    const auto reports = modules_.history->Reports();
    // A scan that never ended.
    const auto scan = reports->Add();
    scan->StartTime(L"20240102T030405");
    const auto detection = scan->InfectedObjects()->Add();
    detection->ObjectPath(L"/found/before/the/crash");
    detection->ObjectStatus(ObjectStatus::Infected);
    detection->ScanAction(CorvaneAntiMalwareEngine::ScanAction::QuarMoveArch);
    // A clean that never ended, of a finished scan.
    const auto cleaned = reports->Add();
    cleaned->StartTime(L"20240103T030405");
    cleaned->EndTime(L"20240103T030500");
    // A finished, listed report stays as it is.
    const auto finished = reports->Add();
    finished->StartTime(L"20240104T030405");
    finished->EndTime(L"20240104T030410");
    finished->Locked(false);
    ASSERT_EQ(reports->Count(), 1u);

    MakeDirector();
    EXPECT_EQ(reports->Count(), 3u);
    EXPECT_FALSE(scan->Locked());
    EXPECT_EQ(scan->EndTime(), L"20240102T030405");
    EXPECT_EQ(scan->InfectedObjects()->NonProcessedCount(), 1u);
    EXPECT_FALSE(cleaned->Locked());
    EXPECT_EQ(cleaned->EndTime(), L"20240103T030500");
    EXPECT_EQ(finished->EndTime(), L"20240104T030410");
    // The scan cut short is a stopped one: it never counts as the newest scan; the cleaned one still does.
    EXPECT_EQ(reports->Newest()->Id(), finished->Id());
    finished->Locked(true);
    EXPECT_EQ(reports->Newest()->Id(), finished->Id());
    reports->Delete({finished->Id()});
    EXPECT_EQ(reports->Newest()->Id(), cleaned->Id());
    EXPECT_EQ(logger_->Count(Logger::LevelWarning, L"Report left open closed. Id: "), 2u);
}

// With the data folder full, a detection the history cannot record is lost to the user: the run ends failed,
// announcing neither the detection nor a report, and a scan whose report cannot be written does not start. A file
// not judged whose record is refused leaves no row behind and is never told as a threat.
// Root-only: the history's database lies on a small file system of the test's own.
TEST_F(ScanRunTest, AHistoryThatCannotBeWrittenFailsTheRun) {
    CorvaneTestSupport::SmallFileSystem small(folder_.Path() / "small", 1024 * 1024);
    if (!small.Mounted()) GTEST_SKIP() << small.Why();
    for (int i = 0; i < 20; ++i) Write(tree_ / ("eicar-" + std::to_string(i)), "x");
    engine_->verdict = InfectedWhenNamed(L"eicar");
    small.Run([&](const fs::path& root) {
        const CorvaneTestSupport::ScopedEnvironment appdata("CORVANE_COMMON_APPDATA", (root / "appdata").string());
        LoadedModules modules;
        parameters_->ScannerHistory(LoadScannerHistory(modules, logger_));
        MakeDirector();
        SetCustomPaths({tree_});
        small.FillWholly(root / "filler", root);

        EXPECT_THROW(director_->Scanner()->Start(ScanMode::Manual, ScanType::Custom, 42), boost::exception);
        ASSERT_TRUE(recorder_->WaitForEnd());
        director_->Scanner()->Join();
        EXPECT_EQ(recorder_->Names(), (std::vector<std::string>{"ScanStarted", "ScanFailed"}));
        EXPECT_EQ(director_->CurrentState(), State::Idle);
        // No report: the end signal names none, and says why in the user's words.
        EXPECT_EQ(recorder_->EndReportId(), 0u);
        EXPECT_EQ(recorder_->Failure(), L"the scan's report could not be stored: the service's data disk is full");

        // Room for the report, none for its detections: the disk fills once the report is stored.
        const auto fillingOnItsWay = [&] {
            fs::remove(root / "filler");
            director_.reset();
            MakeDirector();
            SetCustomPaths({tree_});
            Scanner().BeforeWorkersForTesting([&](Context&) { small.FillWholly(root / "filler", root); });
            director_->Scanner()->Start(ScanMode::Manual, ScanType::Custom, 42);
            ASSERT_TRUE(recorder_->WaitForEnd());
            director_->Scanner()->Join();
        };
        ASSERT_NO_FATAL_FAILURE(fillingOnItsWay());
        const std::vector<std::string> names = recorder_->Names();
        EXPECT_EQ(names.back(), "ScanFailed");
        EXPECT_EQ(std::count(names.begin(), names.end(), "ThreatDetected"), 0);
        EXPECT_EQ(std::count(names.begin(), names.end(), "ScanDone"), 0);
        EXPECT_EQ(
            logger_->Count(Logger::LevelError,
                           L"Scan failed: a threat it found could not be stored: the service's data disk is full"),
            1u);
        EXPECT_EQ(recorder_->Failure(), L"a threat it found could not be stored: the service's data disk is full");
        // The history's reserve, given back for the report's last writes, lets it keep why and leave its lock,
        // though the disk is still full.
        const auto failed = parameters_->ScannerHistory()->Reports()->Find(recorder_->EndReportId());
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->Failure(), L"a threat it found could not be stored: the service's data disk is full");
        EXPECT_EQ(failed->End(), CorvaneScannerHistory::ScanEnd::EndedEarly);
        EXPECT_FALSE(failed->Locked());
        EXPECT_EQ(logger_->Count(Logger::LevelWarning, L"The failed scan's report is closed in the history's reserve"),
                  1u);

        // Files the engine could not judge, their records refused so: the failure names the record, never "a
        // threat", and the report keeps no row of them at all, so nothing without a path or a threat is counted
        // as one.
        fs::remove(root / "filler");
        parameters_->ScannerHistory()->Reports()->DeleteAll();
        engine_->verdict = [](const std::wstring&) { return ObjectStatus::ScanFailed; };
        ASSERT_NO_FATAL_FAILURE(fillingOnItsWay());
        const std::wstring notStored = L"the scan's record could not be stored: the service's data disk is full";
        EXPECT_EQ(recorder_->Names().back(), "ScanFailed");
        EXPECT_EQ(recorder_->Failure(), notStored);
        const auto notJudged = parameters_->ScannerHistory()->Reports()->Find(recorder_->EndReportId());
        ASSERT_TRUE(notJudged);
        EXPECT_EQ(notJudged->Failure(), notStored);
        EXPECT_EQ(notJudged->InfectedObjects()->TotalCount(), 0u) << "a refused record leaves nothing of itself";
        director_.reset();
        parameters_->ScannerHistory(nullptr);
    });
}

TEST_F(ScanRunTest, PassesRunWithoutPathsAndBootSectorsCountEveryDrive) {
    // Two fixed drives and a network one; the boot sector of a fixed drive is read from an image.
    Write(folder_.Path() / "mountinfo",
          "27 1 254:0 / / rw - ext4 /dev/vda rw\n"
          "30 27 8:1 / /data rw - xfs /dev/sdb1 rw\n"
          "31 27 0:50 / /mnt/share rw - nfs4 server:/export rw\n"
          "21 27 0:20 / /proc rw - proc proc rw\n");
    Write(folder_.Path() / "boot.img", "sector");
    const CorvaneTestSupport::ScopedEnvironment table("CORVANE_MOUNT_TABLE", (folder_.Path() / "mountinfo").string());
    const CorvaneTestSupport::ScopedEnvironment image("CORVANE_BOOT_SECTOR_IMAGE",
                                                      (folder_.Path() / "boot.img").string());
    // The registry option's start-up entries: one autostart entry, and the program it runs.
    const fs::path startup = fs::canonical(folder_.Path()) / "startup";
    const fs::path entry = startup / "etc" / "xdg" / "autostart" / "tool.desktop";
    Write(startup / "bin" / "tool", "#!/bin/sh\n");
    Write(entry, "[Desktop Entry]\nType=Application\nExec=" + (startup / "bin" / "tool").string() + " --quiet\n");
    const CorvaneTestSupport::ScopedEnvironment entries("CORVANE_STARTUP_ROOT", startup.string());
    MakeDirector();
    KeepCounts();
    const auto custom = director_->Scanner()->Options(ScanType::Custom);
    custom->ScanBootSectors(true);
    custom->ScanRegistry(true);
    custom->ScanRootkits(true);
    EXPECT_EQ(RunCustomScan().back(), "ScanDone");
    std::vector<std::wstring> listed = engine_->Scanned();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::wstring>{(startup / "bin" / "tool").wstring(), entry.wstring()}));

    std::vector<std::pair<CorvaneAntiMalwareEngine::ObjectType::Enum, std::wstring>> byPath;
    {
        std::lock_guard<std::mutex> lock(engine_->mutex);
        byPath = engine_->scannedByPath;
    }
    const std::wstring sector = (folder_.Path() / "boot.img").wstring();
    EXPECT_EQ(byPath, (std::vector<std::pair<CorvaneAntiMalwareEngine::ObjectType::Enum, std::wstring>>{
                          {CorvaneAntiMalwareEngine::ObjectType::File, L"<System>"},
                          {CorvaneAntiMalwareEngine::ObjectType::BootSector, sector},
                          {CorvaneAntiMalwareEngine::ObjectType::BootSector, sector}}));
    EXPECT_EQ(total_, 5u);
    EXPECT_EQ(scanned_, 5u);
}

// What the system pass lists is whatever the machine's users run: past ListedRowsLimit of its files the engine
// could not judge whole, the rest are counted in one line of the report, not written as rows; every detection is
// recorded, and every file counts as scanned.
TEST_F(ScanRunTest, ThePassFilesNotJudgedWholeAreWrittenUpToABoundAndCountedPastIt) {
    using Impl = CorvaneScanner::Detail::ScannerImpl<CorvaneScanner::IScanner>;
    const fs::path startup = fs::canonical(folder_.Path()) / "startup";
    const std::uint64_t past = 20;
    for (std::uint64_t i = 0; i < Impl::ListedRowsLimit + past; ++i)
        Write(startup / "etc" / "xdg" / "autostart" / ("big-" + std::to_string(i) + ".desktop"), "[Desktop Entry]\n");
    for (int i = 0; i < 3; ++i)
        Write(startup / "etc" / "xdg" / "autostart" / ("bad-" + std::to_string(i) + ".desktop"), "[Desktop Entry]\n");
    const CorvaneTestSupport::ScopedEnvironment entries("CORVANE_STARTUP_ROOT", startup.string());
    engine_->verdict = [](const std::wstring& path) {
        const std::wstring name = fs::path(path).filename().wstring();
        return name.rfind(L"big-", 0) == 0   ? ObjectStatus::ScanFailed
               : name.rfind(L"bad-", 0) == 0 ? ObjectStatus::Infected
                                             : ObjectStatus::Clean;
    };
    MakeDirector();
    Scanner().Options(ScanType::Custom)->ScanRegistry(true);
    SetCustomPaths({});
    EXPECT_EQ(RunCustomScan().back(), "ScanDone");
    const auto report = OnlyReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->FilesScanned(), Impl::ListedRowsLimit + past + 3);
    CorvaneScannerHistory::IInfectedObjects::Objects objects;
    report->InfectedObjects()->QueryTotal(0, 10000, objects);
    EXPECT_EQ(std::count_if(objects.begin(), objects.end(),
                            [](const auto& object) { return object->ObjectStatus() == ObjectStatus::ScanFailed; }),
              static_cast<std::ptrdiff_t>(Impl::ListedRowsLimit));
    EXPECT_EQ(std::count_if(objects.begin(), objects.end(),
                            [](const auto& object) { return object->ObjectStatus() == ObjectStatus::Infected; }),
              3);
    EXPECT_EQ(report->PathsNotScanned(),
              (std::vector<CorvaneScannerHistory::PathNotScanned>{
                  {std::wstring(), CorvaneScannerHistory::NotScannedReason::NotListed, past}}));
}

// A quick scan ends at its time bound whatever it has left (here its system pass held in the engine, its folder's
// files counted and not yet scanned): nobody stopped it, so it is no stopped scan and ends done, and its report
// says it ended early and how many of the files it found it left. The bound is the product's own, reached by moving
// the scanner's clock past it once.
TEST_F(ScanRunTest, AQuickScanEndsAtItsTimeBoundAndTellsWhatItLeft) {
    for (int i = 0; i < 20; ++i) Write(tree_ / ("f" + std::to_string(i)), "x");
    const CorvaneTestSupport::ScopedEnvironment entries("CORVANE_STARTUP_ROOT", (folder_.Path() / "none").string());
    const auto clock = boost::make_shared<CorvaneTestSupport::TestClock>();
    MakeDirector(clock);
    std::atomic<Context*> run{nullptr};
    Scanner().BeforeWorkersForTesting([&run](Context& context) { run = &context; });
    const auto quick = director_->Scanner()->Options(ScanType::Quick)->ScanPaths();
    quick->Clear();
    quick->Add({tree_.wstring()});
    engine_->Hold();
    director_->Scanner()->Start(ScanMode::Manual, ScanType::Quick, 7);
    ASSERT_TRUE(engine_->WaitHeld(1));
    // Every file of the folder counted (counting waits for no engine), and the progress thread asleep until its next
    // look: the clock moves past the bound once, then.
    ASSERT_TRUE(WaitFor([&run] { return run.load() && run.load()->total_files_count_.load() >= 20; }));
    ASSERT_TRUE(clock->WaitForSleepers(1));
    EXPECT_EQ(logger_->Count(Logger::LevelWarning, L"reached its time bound"), 0u);
    clock->Advance(CorvaneScanner::Detail::ScannerImpl<CorvaneScanner::IScanner>::QuickScanSeconds);
    ASSERT_TRUE(WaitFor([&] { return logger_->Count(Logger::LevelWarning, L"reached its time bound") == 1; }));
    engine_->Release();
    ASSERT_TRUE(recorder_->WaitForEnd());
    director_->Scanner()->Join();
    EXPECT_EQ(recorder_->Names().back(), "ScanDone");
    const auto report = OnlyReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->End(), CorvaneScannerHistory::ScanEnd::EndedEarly);
    EXPECT_LT(report->FilesScanned(), 20u);
    EXPECT_EQ(report->PathsNotScanned(),
              (std::vector<CorvaneScannerHistory::PathNotScanned>{
                  {std::wstring(), CorvaneScannerHistory::NotScannedReason::TimeBound, 20 - report->FilesScanned()}}));
    ASSERT_TRUE(modules_.history->Reports()->Newest());
    EXPECT_EQ(modules_.history->Reports()->Newest()->Id(), report->Id()) << "no stopped scan";
}

// The machine's own files (root's start-up entries and what they run, here) take at most their own share of a quick
// scan's time, half of its bound: past it the machine's others are counted in root's one line, not scanned, and the
// scan runs to its end within its bound. Each file the engine scans takes 10 s of the scanner's clock.
TEST_F(ScanRunTest, TheMachinesOwnFilesTakeAtMostTheirOwnShareOfAQuickScansTime) {
    using namespace std::chrono_literals;
    const fs::path root = folder_.Path() / "startup";
    for (int i = 0; i < 6; ++i) {
        const fs::path program = folder_.Path() / "programs" / ("p" + std::to_string(i));
        Write(program, "x");
        ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
        Write(root / "etc" / "xdg" / "autostart" / ("e" + std::to_string(i) + ".desktop"),
              "[Desktop Entry]\nExec=" + program.string() + "\n");
    }
    fs::create_directories(folder_.Path() / "processes");
    const CorvaneTestSupport::ScopedEnvironment entries("CORVANE_STARTUP_ROOT", root.string());
    const CorvaneTestSupport::ScopedEnvironment processes("CORVANE_PROC_ROOT", (folder_.Path() / "processes").string());
    const auto clock = boost::make_shared<CorvaneTestSupport::TestClock>();
    MakeDirector(clock);
    Scanner().ThreadsLimitForTesting(1);
    director_->Scanner()->Options(ScanType::Quick)->ScanPaths()->Clear();
    const std::wstring listed = folder_.Path().wstring();
    engine_->verdict = [&](const std::wstring& path) {
        if (path.compare(0, listed.size(), listed) == 0) clock->Advance(10s);
        return ObjectStatus::Clean;
    };
    director_->Scanner()->Start(ScanMode::Manual, ScanType::Quick, 7);
    ASSERT_TRUE(recorder_->WaitForEnd());
    director_->Scanner()->Join();
    EXPECT_EQ(recorder_->Names().back(), "ScanDone");
    const auto report = OnlyReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->End(), CorvaneScannerHistory::ScanEnd::Whole);
    EXPECT_EQ(report->FilesScanned(), 3u) << "30 s of the machine's 25 s share";
    EXPECT_EQ(report->PathsNotScanned(), (std::vector<CorvaneScannerHistory::PathNotScanned>{
                                             {L"0", CorvaneScannerHistory::NotScannedReason::PastTheBound, 9}}))
        << "the six entries and the six programs they run, nine left";
}

TEST_F(ScanRunTest, AutoCleanedDetectionsOfThePassesRaiseNoThreatDetected) {
    Write(folder_.Path() / "mountinfo", "27 1 254:0 / / rw - ext4 /dev/vda rw\n");
    Write(folder_.Path() / "boot.img", "sector");
    const CorvaneTestSupport::ScopedEnvironment table("CORVANE_MOUNT_TABLE", (folder_.Path() / "mountinfo").string());
    const CorvaneTestSupport::ScopedEnvironment image("CORVANE_BOOT_SECTOR_IMAGE",
                                                      (folder_.Path() / "boot.img").string());
    MakeDirector();
    director_->Scanner()->Options(ScanType::Custom)->ScanBootSectors(true);
    engine_->verdict = InfectedWhenNamed(L"boot");
    EXPECT_EQ(RunCustomScan(), (std::vector<std::string>{"ScanStarted", "ScanDone"}));
    const auto report = OnlyReport();
    CorvaneScannerHistory::IInfectedObjects::Objects objects;
    report->InfectedObjects()->QueryTotal(0, 10, objects);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->ScanAction(), CorvaneAntiMalwareEngine::ScanAction::Disinfect);
    EXPECT_EQ(director_->CurrentState(), State::ThreatsPending);
}

class FakeRootkitScan : public CorvaneScanner::Detail::RootkitScan {
  public:
    std::vector<std::pair<std::wstring, std::wstring>> hiddenFiles;
    std::vector<bool> aborts;
    std::function<void()> beforeSecond;
    void Scan(const Handlers& handlers) override {
        handlers.progress(L"/examined");
        for (std::size_t i = 0; i < hiddenFiles.size(); ++i) {
            if (i == 1 && beforeSecond) beforeSecond();
            bool abort = false;
            handlers.hiddenFile(hiddenFiles[i].first, hiddenFiles[i].second, &abort);
            aborts.push_back(abort);
            if (abort) break;
        }
    }
    void Stop() override {}
};

TEST_F(ScanRunTest, RootkitPassScansHiddenFilesByTheirSecondTextAndReadOnly) {
    Write(tree_ / "visible", "x");
    Write(tree_ / "hidden-bad", "x");
    // A file the scan cannot open for writing must still be scanned. Mode bits stop no root, so root makes it
    // immutable instead (and takes that back whatever the test's outcome).
    const fs::path readOnly = tree_ / "hidden-bad";
    ::chmod(readOnly.c_str(), 0444);
    struct Immutable {
        explicit Immutable(const fs::path& path) : path_(path) { set_ = ::geteuid() == 0 && Flag(FS_IMMUTABLE_FL); }
        ~Immutable() {
            if (set_) Flag(0);
        }
        bool Flag(int value) const {
            const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
            int flags = 0;
            const bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                              ::ioctl(fd, FS_IOC_SETFLAGS, &(flags = (flags & ~FS_IMMUTABLE_FL) | value)) == 0;
            if (fd >= 0) ::close(fd);
            return done;
        }
        const fs::path path_;
        bool set_ = false;
    } immutable(readOnly);
    const int writable = ::open(readOnly.c_str(), O_RDWR | O_CLOEXEC);
    if (writable >= 0) {
        ::close(writable);
        GTEST_SKIP() << "this file system lets the test's user write any file";
    }
    parameters_->AntiRootkitEngine(MakeFakeAntiRootkitEngine());
    MakeDirector();
    const auto rootkit = std::make_shared<FakeRootkitScan>();
    rootkit->hiddenFiles = {{L"engine-name", (tree_ / "hidden-bad").wstring()},
                            {L"other", (tree_ / "missing").wstring()}};
    std::vector<boost::filesystem::path> given;
    Scanner().RootkitScannerFactoryForTesting(
        [&](const boost::intrusive_ptr<CorvaneAntiRootkitEngine::IDirector>&, const std::vector<fs::path>& paths) {
            given = paths;
            return rootkit;
        });
    director_->Scanner()->Options(ScanType::Custom)->ScanRootkits(true);
    SetCustomPaths({tree_});
    engine_->verdict = [](const std::wstring& name) {
        return name == L"engine-name" ? ObjectStatus::Infected : ObjectStatus::Clean;
    };
    EXPECT_EQ(RunCustomScan().back(), "ScanDone");
    EXPECT_EQ(given, std::vector<fs::path>{tree_});
    EXPECT_EQ(rootkit->aborts, (std::vector<bool>{false, false}));
    EXPECT_EQ(DetectedPaths(OnlyReport()), std::vector<std::wstring>{(tree_ / "hidden-bad").wstring()});
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"Couldn't create file. Path: " + (tree_ / "missing").wstring()), 1u);
    // Detections of the pass raise no ThreatDetected.
    EXPECT_EQ(recorder_->Count("ThreatDetected"), 0u);
}

TEST_F(ScanRunTest, StopDuringTheRootkitListingAbortsIt) {
    Write(tree_ / "visible", "x");
    parameters_->AntiRootkitEngine(MakeFakeAntiRootkitEngine());
    MakeDirector();
    const auto rootkit = std::make_shared<FakeRootkitScan>();
    rootkit->hiddenFiles = {{L"a", (tree_ / "visible").wstring()},
                            {L"b", (tree_ / "visible").wstring()},
                            {L"c", (tree_ / "visible").wstring()}};
    rootkit->beforeSecond = [this] { director_->Scanner()->Stop(); };
    Scanner().RootkitScannerFactoryForTesting([&](const boost::intrusive_ptr<CorvaneAntiRootkitEngine::IDirector>&,
                                                  const std::vector<fs::path>&) { return rootkit; });
    director_->Scanner()->Options(ScanType::Custom)->ScanRootkits(true);
    SetCustomPaths({tree_});
    EXPECT_EQ(RunCustomScan().back(), "ScanStopped");
    EXPECT_EQ(rootkit->aborts, (std::vector<bool>{false, true}));
}

TEST_F(ScanRunTest, DetectionsInTheMakersSignedFilesAreNotRecorded) {
    const SigningTests::SigningAuthority authority;
    authority.WriteAnchor(folder_.Path() / "anchor.pem");
    const CorvaneTestSupport::ScopedEnvironment anchor("CORVANE_TRUST_ANCHOR",
                                                       (folder_.Path() / "anchor.pem").string());
    Write(tree_ / "bad-signed.bin", "ours");
    Write(tree_ / "bad-other.bin", "theirs");
    Write(tree_ / "bad-stranger.bin", "theirs too");
    authority.Issue("Tallomir").Sign(tree_ / "bad-signed.bin");
    authority.Issue("Somebody Else").Sign(tree_ / "bad-stranger.bin");
    MakeDirector();
    KeepCounts();
    SetCustomPaths({tree_});
    engine_->verdict = [](const std::wstring& path) {
        return fs::path(path).extension() == ".bin" ? ObjectStatus::Infected : ObjectStatus::Clean;
    };
    EXPECT_EQ(RunCustomScan().back(), "ScanDone");
    EXPECT_EQ(DetectedPaths(OnlyReport()),
              (std::vector<std::wstring>{(tree_ / "bad-other.bin").wstring(), (tree_ / "bad-stranger.bin").wstring()}));
    EXPECT_EQ(logger_->Count(Logger::LevelDebug, L"tallomir digital signature is valid. path="), 1u);
    EXPECT_EQ(scanned_, 5u);  // the signatures are files of the tree too
}

// No user holds the scanner. A run of a user who is no administrator gives way: the machine's start (an
// administrator's, the scheduler's) stops it, waits for its end and starts, and the stopped run's report says it
// gave way; while that goes on no start that gives way comes between. A run that does not give way holds: the
// machine's start then starts nothing and says the scanner is busy.
TEST_F(ScanRunTest, TheMachinesStartTakesTheScannerFromARunThatGivesWayAndFromNoOther) {
    for (int i = 0; i < 40; ++i) Write(tree_ / ("f" + std::to_string(i)), "x");
    MakeDirector();
    Scanner().ThreadsLimitForTesting(2);
    SetCustomPaths({tree_});
    SetCustomPaths({tree_}, 1000);
    const auto scanner = director_->Scanner();
    engine_->Hold();
    ASSERT_TRUE(scanner->StartGivingWay(ScanMode::Manual, ScanType::Custom, 7, 1000));
    ASSERT_TRUE(engine_->WaitHeld(2));
    EXPECT_TRUE(scanner->GivesWay());
    EXPECT_FALSE(scanner->StartGivingWay(ScanMode::Manual, ScanType::Custom, 7, 2000)) << "one run at a time";

    std::atomic<bool> took{false};
    std::thread machine(
        [&] { took = scanner->TakeOver(ScanMode::Automatic, ScanType::Custom, 0, CorvaneScanner::ServiceOwner); });
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> lock(engine_->mutex);
        return engine_->stopScans >= 2;
    })) << "the run that gives way was stopped";
    EXPECT_FALSE(scanner->StartGivingWay(ScanMode::Manual, ScanType::Custom, 7, 1000))
        << "no start that gives way comes between";
    engine_->Release();
    machine.join();
    EXPECT_TRUE(took);
    ASSERT_TRUE(recorder_->WaitFor("ScanDone"));
    scanner->Join();
    EXPECT_EQ(recorder_->Names(), (std::vector<std::string>{"ScanStarted", "ScannerBusy", "ScannerBusy", "ScanStopped",
                                                            "ScanStarted", "ScanDone"}));
    const auto reports = ListedReports(modules_.history);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0]->Owner(), 1000u);
    EXPECT_EQ(reports[0]->End(), CorvaneScannerHistory::ScanEnd::GaveWay);
    EXPECT_LT(reports[0]->FilesScanned(), 40u);
    EXPECT_EQ(reports[1]->Owner(), CorvaneScanner::ServiceOwner);
    EXPECT_EQ(reports[1]->End(), CorvaneScannerHistory::ScanEnd::Whole);
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Scan stopped: it gave way to the machine's scan"), 1u);

    // An administrator's run, and the service's, hold.
    engine_->Hold();
    ASSERT_TRUE(scanner->StartFor(ScanMode::Manual, ScanType::Custom, 7, 0));
    ASSERT_TRUE(engine_->WaitHeld(2));
    EXPECT_FALSE(scanner->GivesWay());
    EXPECT_FALSE(scanner->TakeOver(ScanMode::Automatic, ScanType::Custom, 0, CorvaneScanner::ServiceOwner));
    EXPECT_EQ(recorder_->Count("ScannerBusy"), 3u);
    EXPECT_EQ(scanner->Owner(), 0u);
    scanner->Stop();
    engine_->Release();
    ASSERT_TRUE(recorder_->WaitFor("ScanStopped", 2));
    scanner->Join();
    EXPECT_EQ(ListedReports(modules_.history).back()->End(), CorvaneScannerHistory::ScanEnd::Stopped);

    // A run for a caller gives way too, and a stop of its own is a stop.
    engine_->Hold();
    CorvaneScanner::Caller caller;
    ASSERT_TRUE(scanner->StartAsCaller(ScanMode::Manual, ScanType::Custom, 7, caller));
    ASSERT_TRUE(engine_->WaitHeld(2));
    EXPECT_TRUE(scanner->GivesWay());
    scanner->Stop();
    engine_->Release();
    ASSERT_TRUE(recorder_->WaitFor("ScanStopped", 3));
    scanner->Join();
    EXPECT_FALSE(scanner->GivesWay()) << "no run under way";
    EXPECT_EQ(ListedReports(modules_.history).back()->End(), CorvaneScannerHistory::ScanEnd::Stopped);
}

// No user keeps another from scanning, and none ends another's scan. A user's start while another's run holds the
// scanner waits its turn, one place per user in the order asked (asking again keeps the place), and starts by itself:
// when the scanner frees, or once the user's run that holds it has had its turn of the scanner's clock, which then
// stands parked, kept whole, behind the others, and goes on where it stood when its turn comes again, until every run
// has ended. The user whose own run holds the scanner, or stands parked, is told it is busy; an administrator's run
// holds it to its end and the turns go on after it. The turn is the product's own, reached by moving the scanner's
// clock past it.
TEST_F(ScanRunTest, AUsersStartWaitsItsTurnAndTheRunThatHadItsTurnStandsParkedAndGoesOnWhole) {
    using CorvaneScanner::StartOutcome;
    using CorvaneScanner::Detail::ScanTurns;
    for (int i = 0; i < 40; ++i) Write(tree_ / ("f" + std::to_string(i)), "x");
    const auto clock = boost::make_shared<CorvaneTestSupport::TestClock>();
    MakeDirector(clock);
    Scanner().ThreadsLimitForTesting(2);
    for (const std::uint32_t user : {0u, 1000u, 2000u, 3000u}) SetCustomPaths({tree_}, user);
    const auto scanner = director_->Scanner();
    CorvaneScanner::Caller second;
    second.uid = 2000;
    // Each run's first two files are held at the engine's gate; the gate then lets the held ones go one pass at a time.
    engine_->Hold();
    ASSERT_EQ(scanner->StartInTurn(ScanMode::Manual, ScanType::Custom, 7, 1000, nullptr), StartOutcome::Started);
    ASSERT_TRUE(engine_->WaitHeld(2));
    EXPECT_EQ(scanner->StartInTurn(ScanMode::Manual, ScanType::Custom, 8, 2000, &second), StartOutcome::Waits);
    EXPECT_EQ(scanner->StartInTurn(ScanMode::Manual, ScanType::Custom, 9, 3000, nullptr), StartOutcome::Waits);
    EXPECT_EQ(scanner->StartInTurn(ScanMode::Manual, ScanType::Custom, 8, 2000, &second), StartOutcome::Waits)
        << "asking again keeps the place";
    EXPECT_EQ(scanner->StartInTurn(ScanMode::Manual, ScanType::Custom, 7, 1000, nullptr), StartOutcome::Busy)
        << "the user's own run holds the scanner";
    EXPECT_EQ(scanner->TurnOf(2000), 0);
    EXPECT_EQ(scanner->TurnOf(3000), 1);
    EXPECT_EQ(scanner->TurnOf(1000), -1);
    EXPECT_FALSE(scanner->StartGivingWay(ScanMode::Manual, ScanType::Custom, 7, 4000)) << "no start jumps the turns";

    // User 1000's run has had its turn: it stands parked once its workers are out of the engine, and user 2000's
    // starts (held in its turn too). Nothing was stopped.
    clock->Advance(ScanTurns::Turn);
    ASSERT_TRUE(WaitFor([&] { return logger_->Count(Logger::LevelInfo, L"has had its turn and waits") == 1; }));
    engine_->Pass();
    ASSERT_TRUE(WaitFor([&] { return scanner->Owner() == 2000u; })) << "the first who waited starts";
    ASSERT_TRUE(engine_->WaitHeld(2));
    {
        std::lock_guard<std::mutex> lock(engine_->mutex);
        EXPECT_EQ(engine_->stopScans, 0) << "no run was stopped";
    }
    EXPECT_EQ(scanner->TurnOf(3000), 0);
    EXPECT_EQ(scanner->TurnOf(1000), 1) << "the parked run waits behind user 3000";
    EXPECT_EQ(scanner->StartInTurn(ScanMode::Manual, ScanType::Custom, 7, 1000, nullptr), StartOutcome::Busy)
        << "the user's own run stands parked";

    // User 2000's turn ends too: it stands parked behind user 1000's run, and user 3000's starts.
    clock->Advance(ScanTurns::Turn);
    ASSERT_TRUE(WaitFor([&] { return logger_->Count(Logger::LevelInfo, L"has had its turn and waits") == 2; }));
    engine_->Pass();
    ASSERT_TRUE(WaitFor([&] { return scanner->Owner() == 3000u; }));
    ASSERT_TRUE(engine_->WaitHeld(2));
    EXPECT_EQ(scanner->TurnOf(1000), 0);
    EXPECT_EQ(scanner->TurnOf(2000), 1);

    // Nobody waits behind user 3000 but the parked runs: each goes on in its turn and runs to its end.
    engine_->Release();
    ASSERT_TRUE(recorder_->WaitFor("ScanDone", 3));
    ASSERT_TRUE(WaitFor([&] { return !scanner->GivesWay(); }));
    const auto reports = ListedReports(modules_.history);
    ASSERT_EQ(reports.size(), 3u);
    const std::uint32_t owners[] = {1000, 2000, 3000};
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i]->Owner(), owners[i]);
        EXPECT_EQ(reports[i]->End(), CorvaneScannerHistory::ScanEnd::Whole) << reports[i]->Owner();
        EXPECT_EQ(reports[i]->FilesScanned(), 40u) << reports[i]->Owner() << "'s run scanned every file";
    }
    EXPECT_EQ(recorder_->Names(),
              (std::vector<std::string>{"ScanStarted", "ScannerBusy", "ScannerBusy", "ScanPaused", "ScanStarted",
                                        "ScannerBusy", "ScanPaused", "ScanStarted", "ScanDone", "ScanResumed",
                                        "ScanDone", "ScanResumed", "ScanDone"}))
        << "each run is paused and goes on, and ends once";
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Scan stopped"), 0u);

    // An administrator's run holds the scanner to its end, whoever waits and however long; the turns go on after it.
    engine_->Hold();
    ASSERT_TRUE(scanner->StartFor(ScanMode::Manual, ScanType::Custom, 7, 0));
    ASSERT_TRUE(engine_->WaitHeld(2));
    EXPECT_EQ(scanner->StartInTurn(ScanMode::Manual, ScanType::Custom, 9, 3000, nullptr), StartOutcome::Waits);
    clock->Advance(2 * ScanTurns::Turn);
    engine_->Release();
    ASSERT_TRUE(recorder_->WaitFor("ScanDone", 5));
    ASSERT_TRUE(WaitFor([&] { return !scanner->GivesWay() && ListedReports(modules_.history).size() == 5u; }));
    EXPECT_EQ(ListedReports(modules_.history)[3]->Owner(), 0u);
    EXPECT_EQ(ListedReports(modules_.history)[3]->End(), CorvaneScannerHistory::ScanEnd::Whole)
        << "past its turn, the administrator's run held the scanner";
    EXPECT_EQ(ListedReports(modules_.history)[4]->Owner(), 3000u);
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"has had its turn and waits"), 2u);

    // What still waits when the scanner is joined is not started.
    engine_->Hold();
    ASSERT_TRUE(scanner->StartFor(ScanMode::Manual, ScanType::Custom, 7, 0));
    ASSERT_TRUE(engine_->WaitHeld(2));
    EXPECT_EQ(scanner->StartInTurn(ScanMode::Manual, ScanType::Custom, 9, 3000, nullptr), StartOutcome::Waits);
    std::thread joiner([&] { scanner->Join(); });
    EXPECT_TRUE(WaitFor([&] { return scanner->TurnOf(3000) == -1; }));
    engine_->Release();
    joiner.join();
    EXPECT_EQ(logger_->Count(Logger::LevelWarning, L"The scan of user 3000 that waited its turn is not started"), 1u);
    EXPECT_EQ(ListedReports(modules_.history).back()->Owner(), 0u) << "the administrator's run ended whole";

    // The service's stop is a Stop and a Join. The Stop frees the scanner, and a waiting start may take it before the
    // Join ends the turns (made certain here): the Join stops that run too rather than wait for a whole scan.
    const auto stopsAsked = [&] {
        std::lock_guard<std::mutex> lock(engine_->mutex);
        return engine_->stopScans;
    };
    engine_->Hold();
    ASSERT_TRUE(scanner->StartFor(ScanMode::Manual, ScanType::Custom, 7, 0));
    ASSERT_TRUE(engine_->WaitHeld(2));
    EXPECT_EQ(scanner->StartInTurn(ScanMode::Manual, ScanType::Custom, 9, 3000, nullptr), StartOutcome::Waits);
    scanner->Stop();
    engine_->Pass();
    ASSERT_TRUE(WaitFor([&] { return scanner->Owner() == 3000u; })) << "the waiting start took the freed scanner";
    ASSERT_TRUE(engine_->WaitHeld(2));
    const int before = stopsAsked();
    std::thread stopping([&] { scanner->Join(); });
    const bool stoppedByJoin = WaitFor([&] { return stopsAsked() > before; });
    engine_->Release();
    stopping.join();
    EXPECT_TRUE(stoppedByJoin) << "the Join stopped the run the turns started after the Stop";
    const auto after = ListedReports(modules_.history);
    EXPECT_EQ(after.back()->Owner(), 3000u);
    EXPECT_EQ(after.back()->End(), CorvaneScannerHistory::ScanEnd::Stopped);
    EXPECT_EQ(logger_->Count(Logger::LevelWarning, L"took its turn after the scanner was stopped is stopped"), 1u);

    // A run parked when the scanner stops ends stopped once the run that holds the scanner has: its report keeps what
    // it covered and is no whole scan.
    engine_->Hold();
    ASSERT_EQ(scanner->StartInTurn(ScanMode::Manual, ScanType::Custom, 7, 1000, nullptr), StartOutcome::Started);
    ASSERT_TRUE(engine_->WaitHeld(2));
    EXPECT_EQ(scanner->StartInTurn(ScanMode::Manual, ScanType::Custom, 8, 2000, &second), StartOutcome::Waits);
    clock->Advance(ScanTurns::Turn);
    ASSERT_TRUE(WaitFor([&] { return logger_->Count(Logger::LevelInfo, L"has had its turn and waits") == 3; }));
    engine_->Pass();
    ASSERT_TRUE(WaitFor([&] { return scanner->Owner() == 2000u; }));
    ASSERT_TRUE(engine_->WaitHeld(2));
    scanner->Stop();
    std::thread ending([&] { scanner->Join(); });
    EXPECT_TRUE(WaitFor([&] { return scanner->TurnOf(1000) == -1; })) << "the Join took the parked run";
    engine_->Release();
    ending.join();
    const auto stopped = ListedReports(modules_.history);
    ASSERT_GE(stopped.size(), 2u);
    EXPECT_EQ(stopped[stopped.size() - 2]->Owner(), 1000u);
    EXPECT_EQ(stopped[stopped.size() - 2]->End(), CorvaneScannerHistory::ScanEnd::Stopped);
    EXPECT_LT(stopped[stopped.size() - 2]->FilesScanned(), 40u);
    EXPECT_EQ(stopped.back()->Owner(), 2000u);
    EXPECT_EQ(stopped.back()->End(), CorvaneScannerHistory::ScanEnd::Stopped);
    EXPECT_EQ(logger_->Count(Logger::LevelWarning, L"The scan of user 1000 that waited its turn is stopped"), 1u);
    EXPECT_EQ(recorder_->Names().back(), "ScanStopped");
}

// A report's waiting threats belong to whoever started its scan: they make the state ThreatsPending for that user
// (and, while it is the newest report, for an administrator), not for anyone else; the module's own state says
// whether any report waits. Each run knows its owner and reads its owner's custom list (the service's, root's), and
// a start while a run is under way starts nothing.
TEST_F(ScanRunTest, WaitingThreatsAreTheirScansOwnersAndEachRunKnowsWhoStartedIt) {
    Write(tree_ / "bad.bin", "x");
    Write(folder_.Path() / "clean" / "file", "x");
    MakeDirector();
    engine_->verdict = InfectedWhenNamed(L"bad");
    const auto runFor = [&](std::uint32_t owner, std::size_t ends) {
        EXPECT_TRUE(director_->Scanner()->StartFor(ScanMode::Manual, ScanType::Custom, 42, owner));
        EXPECT_TRUE(WaitFor([&] { return recorder_->Count("ScanDone") == ends; }));
        director_->Scanner()->Join();
        EXPECT_EQ(director_->Scanner()->Owner(), owner);
    };
    // Root's list holds the infected tree, user 1000's the clean folder, user 2000's the infected tree.
    SetCustomPaths({tree_});
    SetCustomPaths({folder_.Path() / "clean"}, 1000);
    SetCustomPaths({tree_}, 2000);
    runFor(1000, 1);
    EXPECT_EQ(director_->CurrentStateFor(1000, false), State::Idle) << "1000's run read 1000's clean list";
    SetCustomPaths({tree_}, 1000);
    SetCustomPaths({folder_.Path() / "clean"}, 2000);
    runFor(1000, 2);
    const std::uint64_t first = recorder_->EndReportId();
    EXPECT_EQ(director_->CurrentStateFor(1000, false), State::ThreatsPending);
    EXPECT_EQ(director_->CurrentStateFor(2000, false), State::Idle);
    EXPECT_EQ(director_->CurrentStateFor(2000, true), State::ThreatsPending) << "the newest report waits";
    EXPECT_EQ(director_->WaitingReportsOf(1000), std::vector<std::uint64_t>{first});
    EXPECT_TRUE(director_->WaitingReportsOf(2000).empty());

    runFor(2000, 3);
    EXPECT_EQ(director_->CurrentStateFor(2000, true), State::Idle) << "the newest report holds nothing";
    EXPECT_EQ(director_->CurrentStateFor(1000, false), State::ThreatsPending);
    EXPECT_EQ(director_->WaitingReportsOf(1000), std::vector<std::uint64_t>{first}) << "behind the newer scan";
    EXPECT_EQ(director_->CurrentState(), State::ThreatsPending);

    // The scheduler's runs are the service's own.
    SetCustomPaths({folder_.Path() / "clean"});
    director_->Scanner()->Start(ScanMode::Automatic, ScanType::Custom, 0);
    EXPECT_TRUE(WaitFor([&] { return recorder_->Count("ScanDone") == 4; }));
    director_->Scanner()->Join();
    EXPECT_EQ(director_->Scanner()->Owner(), CorvaneScanner::ServiceOwner);

    // A start while a run is paused starts nothing and keeps the run's owner.
    SetCustomPaths({folder_.Path() / "clean"}, 3000);
    Scanner().Pause();
    EXPECT_TRUE(director_->Scanner()->StartFor(ScanMode::Manual, ScanType::Custom, 42, 3000));
    EXPECT_FALSE(director_->Scanner()->StartFor(ScanMode::Manual, ScanType::Custom, 42, 4000));
    EXPECT_EQ(director_->Scanner()->Owner(), 3000u);
    Scanner().Resume();
    EXPECT_TRUE(WaitFor([&] { return recorder_->Count("ScanDone") == 5; }));
    director_->Scanner()->Join();

    // Once its threats are dealt with, the report waits no more.
    const auto reports = modules_.history->Reports();
    CorvaneScannerHistory::IInfectedObjects::Objects objects;
    reports->Find(first)->InfectedObjects()->QueryTotal(0, 10, objects);
    for (const auto& object : objects) object->ObjectStatus(ObjectStatus::Deleted);
    EXPECT_EQ(director_->CurrentStateFor(1000, false), State::Idle);
    EXPECT_TRUE(director_->WaitingReportsOf(1000).empty());
    EXPECT_EQ(director_->CurrentState(), State::Idle);
}

// What the scan history keeps for one user bounds that user's scans: a scan that fills the user's share ends early
// with what it recorded (a whole report, cleanable), and while every report of the user still waits to be cleaned
// the next scan is refused with the reason; another user's scans run as before.
TEST_F(ScanRunTest, AScanThatFillsItsUsersHistoryEndsEarlyAndTheNextIsRefusedWithTheReason) {
    using CorvaneScannerHistory::IReports;
    for (int i = 0; i < 10; ++i) Write(tree_ / ("bad-" + std::to_string(i) + ".bin"), "x");
    MakeDirector();
    engine_->verdict = InfectedWhenNamed(L"bad");
    SetCustomPaths({tree_}, 2000);
    SetCustomPaths({tree_}, 1000);
    // User 2000 holds all but three detections of its share already (the empty row made the table), every one
    // waiting to be cleaned.
    {
        const auto earlier = modules_.history->Reports()->Add();
        earlier->Owner(2000);
        earlier->InfectedObjects()->Add();
        earlier->Locked(false);
        sqlitepp::session database((CorvaneCommon::DataFolder() / "History" / "Scanner.db").string());
        database.exec("begin");
        for (std::uint64_t index = 0; index < IReports::DetectionsPerOwner - 4; ++index) {
            sqlitepp::statement insert(database);
            insert << "insert into infected_objects(report_id, object_path, object_status, scan_action) values "
                      "(:report, '/home/user/f', :infected, 7)",
                sqlitepp::use(earlier->Id()), sqlitepp::use(static_cast<std::int32_t>(ObjectStatus::Infected));
            insert.exec();
        }
        database.exec("commit");
    }
    ASSERT_TRUE(director_->Scanner()->StartFor(ScanMode::Manual, ScanType::Custom, 42, 2000));
    EXPECT_TRUE(WaitFor([&] { return recorder_->Count("ScanStopped") == 1; }));
    director_->Scanner()->Join();
    std::vector<boost::intrusive_ptr<CorvaneScannerHistory::IReport>> reports = ListedReports(modules_.history);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1]->Owner(), 2000u);
    EXPECT_EQ(reports[1]->InfectedObjects()->TotalCount(), 3u);
    EXPECT_EQ(reports[1]->End(), CorvaneScannerHistory::ScanEnd::EndedEarly);
    EXPECT_EQ(logger_->Count(Logger::LevelWarning,
                             L"The scan ended early: the scan history holds all it keeps for "
                             L"user 2000"),
              1u);

    try {
        director_->Scanner()->StartFor(ScanMode::Manual, ScanType::Custom, 42, 2000);
        ADD_FAILURE() << "a scan of a user whose history is full started";
    } catch (const ExceptionHelper::Exception& refusal) {
        EXPECT_EQ(std::string(refusal.what())
                      .rfind("your scan history is full: the threats your earlier scans found "
                             "wait to be cleaned, and the history keeps at most 100 reports "
                             "and 10000 detections a user",
                             0),
                  0u)
            << refusal.what();
    }
    director_->Scanner()->Join();
    EXPECT_EQ(ListedReports(modules_.history).size(), 2u);

    ASSERT_TRUE(director_->Scanner()->StartFor(ScanMode::Manual, ScanType::Custom, 42, 1000));
    EXPECT_TRUE(WaitFor([&] { return recorder_->Count("ScanDone") == 1; }));
    director_->Scanner()->Join();
    reports = ListedReports(modules_.history);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[2]->InfectedObjects()->TotalCount(), 10u);
}

// A mount below a scanned folder is not entered, and each is named once per scan at the default level, however
// many walks and workers meet it.
TEST_F(ScanRunTest, EachMountPointNotEnteredIsLoggedOncePerScanAtTheDefaultLevel) {
    if (::geteuid() != 0) GTEST_SKIP() << "a mount namespace of the test's own needs root";
    for (int i = 0; i < 20; ++i) Write(tree_ / ("d" + std::to_string(i)) / "file.txt", "x");
    fs::create_directories(tree_ / "mounted");
    fs::create_directories(tree_ / "d3" / "deeper");
    std::string why;
    std::thread inside([&] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("corvane-test", (tree_ / "mounted").c_str(), "tmpfs", 0, "size=1m") != 0 ||
            ::mount("corvane-test", (tree_ / "d3" / "deeper").c_str(), "tmpfs", 0, "size=1m") != 0) {
            why = "no mount namespace of the test's own";
            return;
        }
        Write(tree_ / "mounted" / "hidden.txt", "x");
        MakeDirector();
        SetCustomPaths({tree_});
        for (std::size_t run = 1; run <= 2; ++run) {
            director_->Scanner()->Start(ScanMode::Manual, ScanType::Custom, 42);
            EXPECT_TRUE(WaitFor([&] { return recorder_->Count("ScanDone") == run; }));
            director_->Scanner()->Join();
        }
    });
    inside.join();
    if (!why.empty()) GTEST_SKIP() << why;
    for (const fs::path& mount : {tree_ / "mounted", tree_ / "d3" / "deeper"})
        EXPECT_EQ(logger_->Count(Logger::LevelInfo,
                                 L"Mount point, not entered: another file system is mounted there. Path: \"" +
                                     mount.wstring() + L"\""),
                  2u)
            << mount;
    for (const std::wstring& scanned : engine_->Scanned()) EXPECT_EQ(scanned.find(L"hidden"), std::wstring::npos);
}

TEST_F(ScanRunTest, StateFollowsTheEndsOfScansAndCleans) {
    Write(tree_ / "clean", "x");
    MakeDirector();
    SetCustomPaths({tree_});
    EXPECT_EQ(RunCustomScan().back(), "ScanDone");
    EXPECT_EQ(director_->CurrentState(), State::Idle);  // nothing pending

    const auto& cleanerSignals = director_->CleanerForTesting()->Signals();
    const std::vector<std::pair<std::function<void()>, State::Enum>> steps = {
        {[&] { cleanerSignals->cleanStarted(); }, State::Cleaning},
        {[&] { cleanerSignals->cleanPaused(); }, State::CleanPaused},
        {[&] { cleanerSignals->cleanResumed(); }, State::Cleaning},
        {[&] { cleanerSignals->cleanStopped(1); }, State::Idle},  // no report waits
        {[&] { cleanerSignals->cleanStarted(); }, State::Cleaning},
        {[&] { cleanerSignals->cleanDone(1); }, State::Idle},
        {[&] { cleanerSignals->cleanStarted(); }, State::Cleaning},
        {[&] { cleanerSignals->cleanFailed(); }, State::Idle},
    };
    for (const auto& [raise, state] : steps) {
        raise();
        EXPECT_EQ(director_->CurrentState(), state);
    }
}

}  // namespace
}  // namespace ScannerTests

namespace ScannerTests {
namespace {

TEST_F(ScanRunTest, FullScanWalksTheFixedDrivesAndTheRunningPrograms) {
    // The tree stands in for the machine's one fixed drive; the network share is no fixed drive.
    Write(tree_ / "a.txt", "x");
    Write(tree_ / "sub" / "b.txt", "x");
    Write(folder_.Path() / "share" / "c.txt", "x");
    Write(folder_.Path() / "mountinfo", "27 1 254:0 / " + tree_.string() + " rw - ext4 /dev/fake rw\n" +
                                            "29 27 0:40 / " + (folder_.Path() / "share").string() +
                                            " rw - nfs4 server:/export rw\n");
    const CorvaneTestSupport::ScopedEnvironment table("CORVANE_MOUNT_TABLE", (folder_.Path() / "mountinfo").string());
    MakeDirector();
    director_->Scanner()->Start(ScanMode::Manual, ScanType::Full, 7);
    ASSERT_TRUE(recorder_->WaitForEnd());
    director_->Scanner()->Join();
    EXPECT_EQ(recorder_->Names().back(), "ScanDone");

    const auto scanned = engine_->Scanned();
    const auto has = [&](const fs::path& path) {
        return std::find(scanned.begin(), scanned.end(), path.wstring()) != scanned.end();
    };
    EXPECT_TRUE(has(tree_ / "a.txt"));
    EXPECT_TRUE(has(tree_ / "sub" / "b.txt"));
    EXPECT_FALSE(has(folder_.Path() / "share" / "c.txt"));
    // The system pass reads the programs of the running processes, this one among them.
    EXPECT_TRUE(has(fs::read_symlink("/proc/self/exe")));
    std::lock_guard<std::mutex> lock(engine_->mutex);
    EXPECT_NE(std::find(engine_->scannedByPath.begin(), engine_->scannedByPath.end(),
                        std::make_pair(CorvaneAntiMalwareEngine::ObjectType::BootSector, std::wstring(L"/dev/fake"))),
              engine_->scannedByPath.end());
}

TEST_F(ScanRunTest, AFileBelowAnyDepthIsScannedAndRecorded) {
    // Deeper than the kernel resolves a path in one call, in folders each worker hands on.
    const fs::path bottom = CorvaneTestSupport::WriteDeepFile(tree_, 5200, "subfolder", "bad-bottom.bin", "x");
    Write(tree_ / "clean.txt", "x");
    MakeDirector();
    KeepCounts();
    SetCustomPaths({tree_});
    engine_->verdict = InfectedWhenNamed(L"bad");

    EXPECT_EQ(RunCustomScan().back(), "ScanDone");
    EXPECT_EQ(DetectedPaths(OnlyReport()), std::vector<std::wstring>{bottom.wstring()});
    EXPECT_EQ(total_, 2u);
    EXPECT_EQ(scanned_, 2u);
    EXPECT_EQ(CorvaneScanner::Detail::DirectoryWalk::HeldFoldersForTesting(), 0);
}

TEST_F(ScanRunTest, ARunWhoseScanningWorkersAllFailEndsFailedWithItsReportClosed) {
    Write(tree_ / "bad.bin", "x");
    engine_->noScanner = true;
    MakeDirector();
    SetCustomPaths({tree_});
    EXPECT_EQ(RunCustomScan(), (std::vector<std::string>{"ScanStarted", "ScanFailed"}));
    EXPECT_TRUE(engine_->Scanned().empty());
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"Scan failed"), 1u);
    EXPECT_EQ(director_->CurrentState(), State::Idle);
    const auto report = OnlyReport();
    ASSERT_TRUE(report);
    EXPECT_FALSE(report->Locked());
    EXPECT_FALSE(report->EndTime().empty());
}

// Pauses and resumes from two threads let go at the same moment, round after round, and counts the rounds after
// which the pause flag and the pause event disagree. The rounds end after a few seconds on a machine so loaded
// that every hand-over waits for a time slice (two cores beside a CPU-bound job: 20,000 rounds took minutes); a
// quick machine plays them all.
template <class Target>
int DisagreementsAfterPauseAgainstResume(Target& target) {
    constexpr int Rounds = 20000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    std::atomic<int> go{0};
    std::atomic<int> done{0};
    std::atomic<bool> over{false};
    const auto player = [&](bool pause) {
        for (int round = 1;; ++round) {
            while (go.load() < round) {
                if (over.load()) return;
                std::this_thread::yield();
            }
            if (pause)
                target.Pause();
            else
                target.Resume();
            ++done;
        }
    };
    std::thread pausing(player, true);
    std::thread resuming(player, false);
    int disagreements = 0;
    for (int round = 1; round <= Rounds; ++round) {
        go = round;
        while (done.load() < 2 * round) std::this_thread::yield();
        if (target.PausedForTesting() == target.PauseEventSetForTesting()) ++disagreements;
        if (std::chrono::steady_clock::now() > deadline) break;
    }
    over = true;
    pausing.join();
    resuming.join();
    return disagreements;
}

// The scanner's pause is one flag under its run's lock, which its waits read: nothing to disagree.
TEST_F(ScanRunTest, PauseAndResumeFromTwoCallersAtOnceLeaveTheFlagAndTheEventAgreeing) {
    MakeDirector();
    EXPECT_EQ(DisagreementsAfterPauseAgainstResume(*director_->CleanerForTesting()), 0);
}

class ThrowingRootkitScan : public CorvaneScanner::Detail::RootkitScan {
  public:
    void Scan(const Handlers&) override { throw std::runtime_error("the rootkit pass broke"); }
    void Stop() override {}
};

TEST_F(ScanRunTest, APassThatThrowsAnythingEndsFailedAndTheRunGoesOn) {
    Write(folder_.Path() / "mountinfo", "27 1 254:0 / / rw - ext4 /dev/vda rw\n");
    Write(folder_.Path() / "boot.img", "sector");
    Write(tree_ / "plain.txt", "x");
    const CorvaneTestSupport::ScopedEnvironment table("CORVANE_MOUNT_TABLE", (folder_.Path() / "mountinfo").string());
    const CorvaneTestSupport::ScopedEnvironment image("CORVANE_BOOT_SECTOR_IMAGE",
                                                      (folder_.Path() / "boot.img").string());
    parameters_->AntiRootkitEngine(MakeFakeAntiRootkitEngine());
    MakeDirector();
    Scanner().RootkitScannerFactoryForTesting(
        [](const boost::intrusive_ptr<CorvaneAntiRootkitEngine::IDirector>&, const std::vector<fs::path>&) {
            return std::make_shared<ThrowingRootkitScan>();
        });
    const auto custom = director_->Scanner()->Options(ScanType::Custom);
    custom->ScanRegistry(true);
    custom->ScanBootSectors(true);
    custom->ScanRootkits(true);
    SetCustomPaths({tree_});
    // Not a boost exception: the engine of the system and boot-sector passes fails as a plain library would.
    engine_->verdict = [](const std::wstring& path) -> ObjectStatus::Enum {
        if (path == L"<System>" || fs::path(path).filename() == "boot.img") throw std::runtime_error("engine broke");
        return ObjectStatus::Clean;
    };

    EXPECT_EQ(RunCustomScan().back(), "ScanDone");
    for (const wchar_t* pass : {L"System scan failed", L"Boot sectors scan failed", L"Rootkit scan failed"})
        EXPECT_EQ(logger_->Count(Logger::LevelError, pass), 1u) << pass;
    EXPECT_EQ(engine_->Scanned(), std::vector<std::wstring>{(tree_ / "plain.txt").wstring()});
}

// The user nobody, as a run for a caller takes it; none when the test does not run as root or there is no nobody.
std::optional<CorvaneScanner::Caller> Nobody() {
    const struct passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody) return std::nullopt;
    CorvaneScanner::Caller caller;
    caller.uid = nobody->pw_uid;
    caller.gid = nobody->pw_gid;
    caller.groups = {nobody->pw_gid};
    return caller;
}

// A run for a caller scans only what the caller may open for reading and counts the rest once each, without naming
// it: a closed folder, a file nobody may read, the files of a folder nobody may list but not search, a file named
// directly in a closed folder. The passes over the whole machine are left out. The same tree for the service: all.
TEST_F(ScanRunTest, ARunForACallerReadsWithTheCallersAccessAndCountsWhatItCouldNot) {
    const std::optional<CorvaneScanner::Caller> nobody = Nobody();
    if (!nobody) GTEST_SKIP() << "needs root and a user nobody";
    Write(tree_ / "bad-open.bin", "x");
    Write(tree_ / "open.txt", "x");
    Write(tree_ / "bad-private.bin", "x");
    Write(tree_ / "closed" / "bad-closed.bin", "x");
    Write(tree_ / "closed" / "deeper" / "bad-deeper.bin", "x");
    Write(tree_ / "listonly" / "bad-listed.bin", "x");
    Write(tree_ / "listonly" / "listed.txt", "x");
    Write(folder_.Path() / "elsewhere" / "bad-named.bin", "x");
    for (const auto& [path, mode] :
         std::vector<std::pair<fs::path, mode_t>>{{folder_.Path(), 0755},
                                                  {tree_, 0755},
                                                  {tree_ / "bad-open.bin", 0644},
                                                  {tree_ / "open.txt", 0644},
                                                  {tree_ / "bad-private.bin", 0600},
                                                  {tree_ / "closed", 0700},
                                                  {tree_ / "listonly", 0744},
                                                  {tree_ / "listonly" / "bad-listed.bin", 0644},
                                                  {folder_.Path() / "elsewhere", 0700}})
        ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
    MakeDirector();
    // Nobody's own list and switches; the service's run below reads root's.
    SetCustomPaths({tree_, folder_.Path() / "elsewhere" / "bad-named.bin"}, nobody->uid);
    SetCustomPaths({tree_, folder_.Path() / "elsewhere" / "bad-named.bin"});
    Scanner().OptionsOf(ScanType::Custom, nobody->uid)->ScanProcesses(true);
    engine_->verdict = InfectedWhenNamed(L"bad");

    const auto names = RunCustomScan(&*nobody);
    EXPECT_EQ(names.back(), "ScanDone");
    std::vector<std::wstring> scanned = engine_->Scanned();
    std::sort(scanned.begin(), scanned.end());
    EXPECT_EQ(scanned, (std::vector<std::wstring>{(tree_ / "bad-open.bin").wstring(), (tree_ / "open.txt").wstring()}));
    EXPECT_TRUE(engine_->scannedByPath.empty()) << "no system pass";
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"The system pass is left out"), 1u);
    auto report = OnlyReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(DetectedPaths(report), std::vector<std::wstring>{(tree_ / "bad-open.bin").wstring()});
    // The closed folder, the private file, the two files nobody may not reach in the list-only folder; the file
    // asked for in a closed folder is told as a path nobody may not read.
    EXPECT_EQ(report->NotReadableByCaller(), 4u);
    EXPECT_EQ(
        report->PathsNotScanned(),
        (std::vector<CorvaneScannerHistory::PathNotScanned>{{(folder_.Path() / "elsewhere" / "bad-named.bin").wstring(),
                                                             CorvaneScannerHistory::NotScannedReason::NotReadable}}));
    EXPECT_EQ(report->Owner(), nobody->uid);
    for (const wchar_t* hidden : {L"bad-closed", L"bad-deeper", L"bad-private", L"bad-listed", L"bad-named"}) {
        EXPECT_EQ(logger_->Count(Logger::LevelInfo, hidden), 0u) << hidden;
        EXPECT_EQ(logger_->Count(Logger::LevelError, hidden), 0u) << hidden;
    }
    modules_.history->Reports()->DeleteAll();

    engine_->scanned.clear();
    Scanner().Options(ScanType::Custom)->ScanProcesses(false);
    EXPECT_EQ(RunCustomScan().back(), "ScanDone");
    EXPECT_EQ(engine_->Scanned().size(), 8u) << "the service reads everything";
    report = OnlyReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(DetectedPaths(report).size(), 6u);
    EXPECT_EQ(report->NotReadableByCaller(), 0u);
    EXPECT_EQ(report->Owner(), CorvaneScanner::ServiceOwner);
}

}  // namespace
}  // namespace ScannerTests
