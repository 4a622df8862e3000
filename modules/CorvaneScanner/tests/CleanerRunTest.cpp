// Clean runs over reports the test writes, with an engine whose reports the test scripts and the real scan history.

#include "CleanerFixture.h"
#include "CorvaneScanner/IDirector.h"
#include "CorvaneScanner/IParameters.h"
#include "CorvaneScanner/IProgress.h"
#include "CorvaneScannerHistory/IInfectedObjects.h"
#include "CorvaneTestSupport/SmallFileSystem.h"
#include "CorvaneTestSupport/TestClock.h"
#include "CorvaneTestSupport/Thrown.h"
#include "DllHelper/Dll.h"
#include "DllHelper/Module.h"
#include "PendingDeletions.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <boost/exception/exception.hpp>
#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace ScannerTests {
namespace {

namespace fs = boost::filesystem;
using CorvaneAntiMalwareEngine::ObjectStatus;
using CorvaneAntiMalwareEngine::ScanAction;
using CorvaneScanner::State;

class CleanerRunTest : public CleanerFixture {
  protected:
    void SetUp() override {
        CleanerFixture::SetUp();
        tree_ = folder_.Path() / "tree";
    }

    // Every scripted scan reports the file itself with this verdict.
    void Verdict(ObjectStatus::Enum status) {
        scripted_->objects = [status](const std::wstring&) { return std::vector<ScriptedObject>{{status, L"", L""}}; };
    }

    fs::path tree_;
};

TEST_F(CleanerRunTest, AMailStoreIsCleanedOnlyOnceTheUserAgreed) {
    Write(tree_ / "Inbox.PST", "mail");
    Write(tree_ / "Archive.ost", "mail");
    const MadeReport mail = MakeReport(modules_.history, {{tree_ / "Inbox.PST", ScanAction::QuarMoveArch}});
    MakeDirector();

    // The question is for whoever started the clean.
    CorvaneScanner::Caller asker;
    asker.uid = asker.gid = 4242;
    EXPECT_EQ(RunClean(mail.Id(), &asker), std::vector<std::string>{"EmailCleanConfirmation"});
    EXPECT_EQ(cleanerRecorder_->ConfirmationOwner(), 4242u);
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Found emails count = 1"), 1u);
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Requesting user confirmation."), 1u);
    EXPECT_TRUE(scripted_->Scans().empty());
    EXPECT_FALSE(mail.report->Locked());
    EXPECT_EQ(mail.objects[0]->ObjectStatus(), ObjectStatus::Infected);
    EXPECT_EQ(director_->CurrentState(), State::Idle);

    Cleaner().ConfirmEmailClean(true);
    auto names = RunClean(mail.Id());
    EXPECT_EQ(names, (std::vector<std::string>{"EmailCleanConfirmation", "CleanStarted", "CleanDone"}));
    ASSERT_EQ(scripted_->Scans().size(), 1u);
    EXPECT_EQ(scripted_->Scans()[0].path, WidePath(tree_ / "Inbox.PST"));

    // The consent holds for every later run of this cleaner.
    const MadeReport other = MakeReport(modules_.history, {{tree_ / "Archive.ost", ScanAction::Delete}});
    names = RunClean(other.Id());
    EXPECT_EQ(std::count(names.begin(), names.end(), "EmailCleanConfirmation"), 1);
    EXPECT_EQ(names.back(), "CleanDone");

    // Until it is taken back.
    Cleaner().ConfirmEmailClean(false);
    const MadeReport again = MakeReport(modules_.history, {{tree_ / "Archive.ost", ScanAction::Delete}});
    EXPECT_EQ(RunClean(again.Id()).back(), "EmailCleanConfirmation");
}

TEST_F(CleanerRunTest, AMailStoreThatIsNotToBeTouchedNeedsNoConsent) {
    Write(tree_ / "Inbox.pst", "mail");
    MakeDirector();
    for (const ScanAction::Enum action : {ScanAction::None, ScanAction::Abort, ScanAction::Skip}) {
        SCOPED_TRACE(action);
        const MadeReport report = MakeReport(modules_.history, {{tree_ / "Inbox.pst", action}});
        EXPECT_EQ(RunClean(report.Id()).back(), "CleanDone");
    }
    EXPECT_EQ(cleanerRecorder_->Count("EmailCleanConfirmation"), 0u);
    EXPECT_TRUE(fs::exists(tree_ / "Inbox.pst"));
}

TEST_F(CleanerRunTest, ASecondStartWhileOneRunsIsDroppedAndAMissingReportFails) {
    Write(tree_ / "a.bin", "x");
    const MadeReport report = MakeReport(modules_.history, {{tree_ / "a.bin", ScanAction::QuarMoveArch}});
    MakeDirector();
    scripted_->Hold();
    director_->Cleaner()->Start(report.Id(), 77);
    ASSERT_TRUE(scripted_->WaitHeld(1));
    EXPECT_EQ(director_->CurrentState(), State::Cleaning);
    // The report being cleaned is not listed meanwhile.
    EXPECT_TRUE(ListedReports(modules_.history).empty());
    director_->Cleaner()->Start(report.Id(), 77);
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Cleaner is busy"), 1u);
    scripted_->Release();
    ASSERT_TRUE(cleanerRecorder_->WaitFor("CleanDone"));
    director_->Cleaner()->Join();
    EXPECT_EQ(cleanerRecorder_->Names(), (std::vector<std::string>{"CleanStarted", "CleanDone"}));
    EXPECT_EQ(cleanerRecorder_->EndReportId(), report.Id());
    EXPECT_EQ(ListedReports(modules_.history).size(), 1u);
    EXPECT_EQ(scripted_->Scans().size(), 1u);

    // A report that is not there is refused to the caller, and no run begins.
    EXPECT_EQ(CorvaneTestSupport::Thrown([&] { director_->Cleaner()->Start(report.Id() + 100, 77); }),
              "the clean could not start: the scan history holds no such report");
    EXPECT_EQ(cleanerRecorder_->Names(), (std::vector<std::string>{"CleanStarted", "CleanDone"}));
    EXPECT_EQ(director_->CurrentState(), State::Idle);
}

// A report whose lock cannot be stored (a full disk) is refused to the caller with the reason before anything is
// touched: its history could not follow the clean. The cleaner is free for the next request.
TEST_F(CleanerRunTest, AReportTheFullDiskCannotLockIsRefusedBeforeAnyFileIsTouched) {
    CorvaneTestSupport::SmallFileSystem small(folder_.Path() / "small", 1024 * 1024);
    if (!small.Mounted()) GTEST_SKIP() << small.Why();
    Write(tree_ / "a.bin", "x");
    small.Run([&](const fs::path& root) {
        const CorvaneTestSupport::ScopedEnvironment appdata("CORVANE_COMMON_APPDATA", (root / "appdata").string());
        LoadedModules modules;
        parameters_->ScannerHistory(LoadScannerHistory(modules, logger_));
        MakeDirector();
        const MadeReport report = MakeReport(modules.history, {{tree_ / "a.bin", ScanAction::Delete}});
        small.FillWholly(root / "filler", root);

        for (int attempt = 0; attempt < 2; ++attempt)
            EXPECT_EQ(CorvaneTestSupport::Thrown([&] { director_->Cleaner()->Start(report.Id(), 77); }),
                      "the clean could not start: the scan's report could not be stored: the service's data disk "
                      "is full");
        EXPECT_TRUE(cleanerRecorder_->Names().empty());
        EXPECT_TRUE(scripted_->Scans().empty());
        EXPECT_TRUE(fs::exists(tree_ / "a.bin"));
        EXPECT_EQ(report.objects[0]->ObjectStatus(), ObjectStatus::Infected);
        EXPECT_EQ(director_->CurrentState(), State::Idle);
        director_.reset();
        parameters_->ScannerHistory(nullptr);
    });
}

TEST_F(CleanerRunTest, PauseHoldsTheRunAtTheNextReportAndStopEndsItThere) {
    for (const char* name : {"a.bin", "b.bin", "c.bin"}) Write(tree_ / name, "x");
    const MadeReport report = MakeReport(modules_.history, {{tree_ / "a.bin", ScanAction::QuarMoveArch},
                                                            {tree_ / "b.bin", ScanAction::QuarMoveArch},
                                                            {tree_ / "c.bin", ScanAction::QuarMoveArch}});
    Verdict(ObjectStatus::Infected);
    scripted_->outcome = [](ScanAction::Enum action) -> std::optional<ObjectStatus::Enum> {
        if (action == ScanAction::QuarMoveArch) return ObjectStatus::Moved;
        return std::nullopt;
    };
    MakeDirector();

    scripted_->Hold();
    director_->Cleaner()->Start(report.Id(), 77);
    ASSERT_TRUE(scripted_->WaitHeld(1));
    director_->Cleaner()->Pause();
    // Nothing pauses before the engine reports an object.
    EXPECT_EQ(cleanerRecorder_->Count("CleanPaused"), 0u);
    scripted_->Release();
    ASSERT_TRUE(cleanerRecorder_->WaitFor("CleanPaused"));
    EXPECT_TRUE(WaitFor([&] { return director_->CurrentState() == State::CleanPaused; }));

    // The next file is held at the gate while the run resumes, so the second pause comes at its report.
    scripted_->Hold();
    director_->Cleaner()->Resume();
    ASSERT_TRUE(cleanerRecorder_->WaitFor("CleanResumed"));
    ASSERT_TRUE(scripted_->WaitHeld(1));
    director_->Cleaner()->Pause();
    scripted_->Release();
    ASSERT_TRUE(cleanerRecorder_->WaitFor("CleanPaused", 2));
    director_->Cleaner()->Stop();
    ASSERT_TRUE(cleanerRecorder_->WaitFor("CleanStopped"));
    director_->Cleaner()->Join();

    EXPECT_EQ(cleanerRecorder_->Names(),
              (std::vector<std::string>{"CleanStarted", "CleanPaused", "CleanResumed", "CleanPaused", "CleanStopped"}));
    EXPECT_EQ(cleanerRecorder_->EndReportId(), report.Id());
    EXPECT_EQ(director_->CurrentState(), State::ThreatsPending) << "the file the stop left is still infected";
    // The report that still came for the stopped file asked the engine to stop; no further file was taken.
    EXPECT_GE(scripted_->stopScans, 1);
    EXPECT_EQ(scripted_->Scans().size(), 2u);
    EXPECT_EQ(report.objects[0]->ObjectStatus(), ObjectStatus::Moved);
    EXPECT_EQ(report.objects[1]->ObjectStatus(), ObjectStatus::Moved);
    EXPECT_EQ(report.objects[2]->ObjectStatus(), ObjectStatus::Infected);
    EXPECT_FALSE(report.report->Locked());
}

// Progress comes from the run's start until its end: the share of detections done, how many are done of how many,
// and the object the engine last reported; a clean always shows scan mode 0 and scan type 0.
TEST_F(CleanerRunTest, ProgressShowsTheDetectionsDoneAndTheLastReportedObject) {
    Write(tree_ / "a.bin", "x");
    Write(tree_ / "b.bin", "x");
    const MadeReport report =
        MakeReport(modules_.history, {{tree_ / "a.bin", ScanAction::Delete}, {tree_ / "b.bin", ScanAction::Delete}});
    Verdict(ObjectStatus::Infected);
    MakeDirector();
    struct Seen {
        double position;
        std::wstring path;
        std::uint64_t elapsed;
        std::uint64_t estimated;
        std::uint64_t done;
        std::uint64_t total;
    };
    std::mutex mutex;
    std::vector<Seen> seen;
    bool afterEnd = false;
    bool otherModeOrType = false;
    const boost::signals2::scoped_connection connection(director_->Cleaner()->CleanerSignals()->CleanProgressChanged(
        [&](boost::intrusive_ptr<CorvaneScanner::IProgress> progress) {
            std::lock_guard<std::mutex> lock(mutex);
            afterEnd = afterEnd || cleanerRecorder_->Ends() > 0;
            otherModeOrType = otherModeOrType || static_cast<int>(progress->ScanMode()) != 0 ||
                              static_cast<int>(progress->ScanType()) != 0;
            seen.push_back({progress->Position(), progress->ObjectPath(), progress->Elapsed(), progress->Estimated(),
                            progress->FilesScanned(), progress->ObjectsToClean()});
        }));
    const auto count = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return seen.size();
    };
    const auto last = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return seen.back();
    };

    scripted_->Hold();
    director_->Cleaner()->Start(report.Id(), 77);
    ASSERT_TRUE(scripted_->WaitHeld(1));
    std::size_t before = count();
    ASSERT_TRUE(WaitFor([&] { return count() > before; }));
    EXPECT_EQ(last().position, 0.0);
    EXPECT_EQ(last().path, L"");
    EXPECT_EQ(last().estimated, 0u);
    // From its first report a clean says how many it has to do and how many are done.
    EXPECT_EQ(last().done, 0u);
    EXPECT_EQ(last().total, 2u);

    // Paused at the first file's report: nothing is done yet, and the path is that file's.
    director_->Cleaner()->Pause();
    scripted_->Release();
    ASSERT_TRUE(cleanerRecorder_->WaitFor("CleanPaused"));
    before = count();
    ASSERT_TRUE(WaitFor([&] { return count() > before; }));
    EXPECT_EQ(last().position, 0.0);
    EXPECT_EQ(last().path, WidePath(tree_ / "a.bin"));

    // The first file is done while the second waits at the gate.
    scripted_->Hold();
    director_->Cleaner()->Resume();
    ASSERT_TRUE(scripted_->WaitHeld(1));
    ASSERT_TRUE(WaitFor([&] { return last().position == 50.0; }));
    EXPECT_EQ(last().path, WidePath(tree_ / "a.bin"));
    EXPECT_EQ(last().done, 1u);
    EXPECT_EQ(last().total, 2u);
    // One detection left at the pace of the first.
    EXPECT_LE(last().estimated, last().elapsed + 1);

    scripted_->Release();
    ASSERT_TRUE(cleanerRecorder_->WaitFor("CleanDone"));
    director_->Cleaner()->Join();
    EXPECT_EQ(cleanerRecorder_->Names(),
              (std::vector<std::string>{"CleanStarted", "CleanPaused", "CleanResumed", "CleanDone"}));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_FALSE(afterEnd);
    EXPECT_FALSE(otherModeOrType);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i].position, seen[i - 1].position);
}

// The estimate a clean reports follows its pace, on the module's clock moved by the test: each detection's clean
// takes a set time on it, growing so that the pace nearly halves from the first detection to the last (the quarantine
// and the history grow as a clean goes on). From 10 s in, every estimate is at least the time the clean then still
// took, within 10 %, and not far above it. The engine's scan moves the clock, and waits while a progress report falls
// due, so each report reads the time and the count at one moment, four times a second of the clock.
TEST_F(CleanerRunTest, TheEstimateOfACleanWhosePaceHalvesIsAtLeastTheTimeThatRemains) {
    constexpr std::uint64_t total = 2000;
    std::vector<Detection> detections;
    for (std::uint64_t i = 0; i < total; ++i) {
        const fs::path file = tree_ / ("threat-" + std::to_string(i) + ".bin");
        Write(file, "x");
        detections.push_back({file, ScanAction::Delete});
    }
    const MadeReport report = MakeReport(modules_.history, detections);
    const auto clock = boost::make_shared<CorvaneTestSupport::TestClock>();
    const TimeHelper::Clock::SteadyTime start = clock->Steady();
    struct Reading {
        double at;
        std::uint64_t done, estimated;
    };
    std::mutex mutex;
    std::condition_variable read;
    std::vector<Reading> readings;
    std::uint64_t cleaned = 0;
    const auto since = [&](TimeHelper::Clock::SteadyTime time) {
        return std::chrono::duration<double>(time - start).count();
    };
    scripted_->objects = [&](const std::wstring&) {
        std::unique_lock<std::mutex> lock(mutex);
        // The clock moves on only while the progress thread sleeps on it, its last report read: the next one then
        // falls due a quarter of a second after it.
        read.wait_for(lock, std::chrono::seconds(30), [&] { return !readings.empty(); });
        lock.unlock();
        clock->WaitForSleepers(1);
        lock.lock();
        // 10 ms for the first detections, 19 ms for the last: the pace nearly halves.
        clock->Advance(std::chrono::milliseconds(10 + 10 * cleaned++ / total));
        const double now = since(clock->Steady());
        // A report fallen due is read before the run goes on.
        read.wait_for(lock, std::chrono::seconds(30), [&] { return readings.back().at + 0.25 > now; });
        return std::vector<ScriptedObject>{{ObjectStatus::Infected, L"", L""}};
    };
    MakeDirector(clock);
    const boost::signals2::scoped_connection connection(director_->Cleaner()->CleanerSignals()->CleanProgressChanged(
        [&](boost::intrusive_ptr<CorvaneScanner::IProgress> progress) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                readings.push_back({since(clock->Steady()), progress->FilesScanned(), progress->Estimated()});
            }
            read.notify_all();
        }));
    EXPECT_EQ(RunClean(report.Id()), (std::vector<std::string>{"CleanStarted", "CleanDone"}));
    std::lock_guard<std::mutex> lock(mutex);
    const double end = since(clock->Steady());
    ASSERT_NEAR(end, 29.0, 0.01) << "2,000 detections of 10 to 19 ms";
    std::size_t checked = 0;
    for (const Reading& reading : readings) {
        const double remained = end - reading.at;
        if (reading.at < 10 || remained < 10) continue;
        ++checked;
        EXPECT_GE(static_cast<double>(reading.estimated), 0.9 * remained)
            << "at " << reading.at << " s, " << reading.done << " done";
        EXPECT_LE(static_cast<double>(reading.estimated), 1.2 * remained + 1)
            << "at " << reading.at << " s, " << reading.done << " done";
    }
    EXPECT_GE(checked, 30u);
}

// The engine is handed the recorded action for a detection, and what it reports after acting is recorded as it
// is; a file the engine no longer finds infected is recorded as clean and left alone.
TEST_F(CleanerRunTest, EachReportedObjectGetsItsRecordedAction) {
    struct Case {
        const char* name;
        ObjectStatus::Enum verdict;
        ScanAction::Enum action;
        ObjectStatus::Enum expected;
        ScanAction::Enum answered;
    };
    const std::vector<Case> cases = {
        {"suspicious-moved", ObjectStatus::Suspicious, ScanAction::QuarMoveArch, ObjectStatus::Moved,
         ScanAction::QuarMoveArch},
        {"infected-delete", ObjectStatus::Infected, ScanAction::Delete, ObjectStatus::DeletedReboot,
         ScanAction::Delete},
        {"infected-disinfect", ObjectStatus::Infected, ScanAction::Disinfect, ObjectStatus::Disinfected,
         ScanAction::Disinfect},
        {"infected-default", ObjectStatus::Infected, ScanAction::Default, ObjectStatus::Infected, ScanAction::Default},
        {"clean-quarantine", ObjectStatus::Clean, ScanAction::QuarMoveArch, ObjectStatus::Clean, ScanAction::None},
    };
    std::vector<Detection> detections;
    std::map<std::wstring, ObjectStatus::Enum> verdicts;
    for (const Case& item : cases) {
        Write(tree_ / item.name, "x");
        detections.push_back({tree_ / item.name, item.action});
        verdicts[WidePath(tree_ / item.name)] = item.verdict;
    }
    // An archive whose member was recorded: the member is matched by its inner name, the archive itself by
    // nothing, so the engine is told nothing for it.
    Write(tree_ / "archive.zip", "x");
    detections.push_back({tree_ / "archive.zip", ScanAction::QuarMoveArch, ObjectStatus::Infected, L"eicar.com",
                          WidePath(tree_ / "archive.zip")});
    const MadeReport report = MakeReport(modules_.history, detections);

    scripted_->objects = [&](const std::wstring& path) {
        if (path == WidePath(tree_ / "archive.zip"))
            return std::vector<ScriptedObject>{{ObjectStatus::Infected, L"eicar.com", path},
                                               {ObjectStatus::Infected, L"", L""}};
        return std::vector<ScriptedObject>{{verdicts.at(path), L"", L""}};
    };
    scripted_->outcome = [](ScanAction::Enum action) -> std::optional<ObjectStatus::Enum> {
        switch (action) {
            case ScanAction::QuarMoveArch:
                return ObjectStatus::Moved;
            case ScanAction::Delete:
                return ObjectStatus::DeletedReboot;
            case ScanAction::Disinfect:
                return ObjectStatus::Disinfected;
            default:
                return std::nullopt;
        }
    };
    MakeDirector();
    EXPECT_EQ(RunClean(report.Id()).back(), "CleanDone");

    std::map<std::wstring, ScanAction::Enum> answers;
    for (const auto& [object, action] : scripted_->Answers())
        if (!answers.count(object)) answers[object] = action;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(report.objects[i]->ObjectStatus(), cases[i].expected);
        if (cases[i].verdict != ObjectStatus::Clean) {
            EXPECT_EQ(answers[WidePath(tree_ / cases[i].name)], cases[i].answered);
        }
        EXPECT_TRUE(fs::exists(tree_ / cases[i].name));
    }
    EXPECT_EQ(report.objects.back()->ObjectStatus(), ObjectStatus::Moved);
    EXPECT_EQ(answers[WidePath(tree_ / "archive.zip") + L"|eicar.com"], ScanAction::QuarMoveArch);
    EXPECT_EQ(answers[WidePath(tree_ / "archive.zip")], ScanAction::None);

    // Every file was scanned once, through a descriptor of that very file, with the cleaning options.
    const auto scans = scripted_->Scans();
    EXPECT_EQ(scans.size(), cases.size() + 1);
    for (const auto& scan : scans) {
        struct stat status {};
        ASSERT_EQ(::stat(StringHelper::ToNarrow(scan.path).c_str(), &status), 0);
        EXPECT_EQ(scan.inode, status.st_ino);
        EXPECT_EQ(scan.device, status.st_dev);
    }
    for (const char* option : {"ScanPacked", "ScanArchives", "ScanEmail", "DeepScan", "SmartScan",
                               "ReportCleanArchiveMembers", "CbkFileOnlyStatus", "ReportFlagRegistry"})
        EXPECT_TRUE(scripted_->options[option]) << option;
    for (const char* option : {"FollowLinks", "ScanProc", "ScanCookies", "ScanReg"})
        EXPECT_FALSE(scripted_->options[option]) << option;
}

// The status each unprocessed detection ends with, by the action chosen for it (rows) and by what the clean meets
// (columns). Where the engine still finds the threat it is handed the action and what it then reports is recorded;
// where it finds the file clean the file is kept and recorded as Clean, whatever the action (the action was chosen
// for a threat, and the file now holds none); a file that is gone is recorded as failed, as nothing was done to it.
TEST_F(CleanerRunTest, EveryVerdictAndActionEndsAsTheTableSays) {
    enum class File { Kept, Absent };
    struct Cell {
        ObjectStatus::Enum status;
        File file;
        // What the engine was told for the file (nothing: the file was not scanned).
        std::optional<ScanAction::Enum> answered;
    };
    struct Column {
        const char* name;
        std::optional<ObjectStatus::Enum> verdict;  // none: the file is gone
        bool quarantine;
    };
    const std::vector<Column> columns = {
        {"infected", ObjectStatus::Infected, true},
        {"suspicious", ObjectStatus::Suspicious, true},
        {"clean", ObjectStatus::Clean, true},
        {"clean-no-quarantine", ObjectStatus::Clean, false},
        {"gone", std::nullopt, true},
    };
    struct Row {
        ScanAction::Enum action;
        std::vector<Cell> cells;  // in the order of the columns
    };
    const auto engine = [](ObjectStatus::Enum status, ScanAction::Enum action) {
        return Cell{status, File::Kept, action};
    };
    const Cell gone{ObjectStatus::ScanFailed, File::Absent, std::nullopt};
    const Cell keptClean{ObjectStatus::Clean, File::Kept, ScanAction::None};
    const std::vector<Row> table = {
        {ScanAction::Default,
         {engine(ObjectStatus::Infected, ScanAction::Default), engine(ObjectStatus::Suspicious, ScanAction::Default),
          keptClean, keptClean, gone}},
        {ScanAction::Disinfect,
         {engine(ObjectStatus::Disinfected, ScanAction::Disinfect),
          engine(ObjectStatus::Disinfected, ScanAction::Disinfect), keptClean, keptClean, gone}},
        {ScanAction::Delete,
         {engine(ObjectStatus::Deleted, ScanAction::Delete), engine(ObjectStatus::Deleted, ScanAction::Delete),
          keptClean, keptClean, gone}},
        {ScanAction::QuarMove,
         {engine(ObjectStatus::Moved, ScanAction::QuarMove), engine(ObjectStatus::Moved, ScanAction::QuarMove),
          keptClean, keptClean, gone}},
        {ScanAction::QuarMoveArch,
         {engine(ObjectStatus::Moved, ScanAction::QuarMoveArch), engine(ObjectStatus::Moved, ScanAction::QuarMoveArch),
          keptClean, keptClean, gone}},
        // Any other action goes to the engine while it finds a threat; this engine fails to rename.
        {ScanAction::Rename,
         {engine(ObjectStatus::ScanFailed, ScanAction::Rename), engine(ObjectStatus::ScanFailed, ScanAction::Rename),
          keptClean, keptClean, gone}},
        // Not cleaned at all.
        {ScanAction::Skip,
         {{ObjectStatus::Infected, File::Kept, std::nullopt},
          {ObjectStatus::Suspicious, File::Kept, std::nullopt},
          {ObjectStatus::Infected, File::Kept, std::nullopt},
          {ObjectStatus::Infected, File::Kept, std::nullopt},
          {ObjectStatus::Infected, File::Absent, std::nullopt}}},
    };

    // What the engine reports once it has acted on the action it was handed.
    scripted_->outcome = [](ScanAction::Enum action) -> std::optional<ObjectStatus::Enum> {
        switch (action) {
            case ScanAction::Disinfect:
                return ObjectStatus::Disinfected;
            case ScanAction::Delete:
                return ObjectStatus::Deleted;
            case ScanAction::QuarMove:
            case ScanAction::QuarMoveArch:
                return ObjectStatus::Moved;
            case ScanAction::Rename:
                return ObjectStatus::ScanFailed;
            default:
                return std::nullopt;
        }
    };
    const auto store = std::make_shared<ScriptedQuarantineControl>();
    const auto quarantine = MakeScriptedQuarantine(store);
    MakeDirector();

    for (std::size_t c = 0; c < columns.size(); ++c) {
        const Column& column = columns[c];
        SCOPED_TRACE(column.name);
        std::vector<Detection> detections;
        for (const Row& row : table) {
            const fs::path path = tree_ / column.name / ("action-" + std::to_string(row.action) + ".bin");
            if (column.verdict) Write(path, "x");
            detections.push_back(
                {path, row.action,
                 column.verdict == ObjectStatus::Suspicious ? ObjectStatus::Suspicious : ObjectStatus::Infected});
        }
        const MadeReport report = MakeReport(modules_.history, detections);
        Verdict(column.verdict.value_or(ObjectStatus::Clean));
        parameters_->Quarantine(column.quarantine ? quarantine : nullptr);
        const std::size_t scansBefore = scripted_->Scans().size();
        const std::size_t answersBefore = scripted_->Answers().size();

        EXPECT_EQ(RunClean(report.Id()).back(), "CleanDone");

        std::map<std::wstring, ScanAction::Enum> answers;
        const auto allAnswers = scripted_->Answers();
        for (std::size_t i = answersBefore; i < allAnswers.size(); ++i)
            answers.emplace(allAnswers[i].first, allAnswers[i].second);  // the first answer for each file
        std::size_t scanned = 0;
        for (std::size_t r = 0; r < table.size(); ++r) {
            const Cell& cell = table[r].cells[c];
            const std::wstring path = WidePath(detections[r].path);
            SCOPED_TRACE(detections[r].path.string());
            EXPECT_EQ(report.objects[r]->ObjectStatus(), cell.status);
            EXPECT_EQ(fs::exists(detections[r].path), cell.file == File::Kept);
            if (cell.answered) {
                ++scanned;
                ASSERT_EQ(answers.count(path), 1u);
                EXPECT_EQ(answers[path], *cell.answered);
            } else {
                EXPECT_EQ(answers.count(path), 0u);
            }
        }
        EXPECT_EQ(scripted_->Scans().size() - scansBefore, scanned);
    }
    // The cleaner itself never removes or moves a file.
    EXPECT_TRUE(store->Records().empty());
    EXPECT_EQ(CorvaneScanner::Detail::PendingDeletions().CountForTesting(), 0u);
}

// Another file at a detection's path than the scan found (a user's file took the name, the threat wrote itself anew
// and renamed the copy over the old one): the engine looks at the file held now. A threat there is a detection of
// its own, cleaned with the recorded action and recorded with the new file's identity; a clean file is kept and the
// detection is recorded as ScanFailed, never Clean; a file the engine cannot read is kept and ScanFailed too.
TEST_F(CleanerRunTest, AFileThatTookTheDetectedFilesPathIsJudgedByWhatItIsNow) {
    const struct {
        const char* name;
        ObjectStatus::Enum now;
        // Whether the engine fails on it.
        bool fails;
        ObjectStatus::Enum recorded;
        bool kept;
    } cases[] = {
        {"clean-now", ObjectStatus::Clean, false, ObjectStatus::ScanFailed, true},
        {"infected-now", ObjectStatus::Infected, false, ObjectStatus::Deleted, false},
        {"unreadable-now", ObjectStatus::ScanFailed, false, ObjectStatus::ScanFailed, true},
        {"engine-fails", ObjectStatus::Clean, true, ObjectStatus::ScanFailed, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = tree_ / (std::string(c.name) + ".bin");
        Write(path, "the planted file");
        const MadeReport report = MakeReport(modules_.history, {{path, ScanAction::Delete}});
        fs::remove(path);
        Write(path, "what is there now");
        const CorvaneScannerHistory::FileIdentity before = report.objects[0]->Identity();
        scripted_->objects = [&](const std::wstring&) { return std::vector<ScriptedObject>{{c.now, L"", L""}}; };
        scripted_->outcome = [](ScanAction::Enum action) -> std::optional<ObjectStatus::Enum> {
            if (action == ScanAction::Delete) return ObjectStatus::Deleted;
            return std::nullopt;
        };
        scripted_->failScans = c.fails;
        const std::size_t scansBefore = scripted_->Scans().size();
        if (!director_) MakeDirector();

        EXPECT_EQ(RunClean(report.Id()).back(), "CleanDone");
        EXPECT_EQ(report.objects[0]->ObjectStatus(), c.recorded);
        EXPECT_NE(report.objects[0]->ObjectStatus(), ObjectStatus::Clean);
        EXPECT_EQ(scripted_->Scans().size(), scansBefore + 1) << "the file there now is scanned";
        // The engine is told the action only for a threat it found in the file there now.
        if (c.now == ObjectStatus::Infected) {
            EXPECT_NE(report.objects[0]->Identity(), before) << "recorded as the file it is now";
        } else {
            EXPECT_EQ(report.objects[0]->Identity(), before);
        }
        // The scripted engine acts on nothing itself: a kept file is what the test wrote.
        if (c.kept) {
            EXPECT_EQ(CorvaneTestSupport::ReadFile(path), "what is there now");
        }
    }
    scripted_->failScans = false;
    EXPECT_EQ(logger_->Count(Logger::LevelWarning, L"Object changed since the scan. Scanned again. Path: "), 4u);
    EXPECT_EQ(logger_->Count(Logger::LevelWarning, L"Object changed since the scan and is clean now. Kept. Path: "),
              1u);

    // A detection recorded before identities were kept (none known) is judged by the rescan alone.
    Write(tree_ / "old.bin", "x");
    const MadeReport old = MakeReport(modules_.history, {{tree_ / "old.bin", ScanAction::Delete}});
    old.objects[0]->Identity(CorvaneScannerHistory::FileIdentity());
    Verdict(ObjectStatus::Clean);
    EXPECT_EQ(RunClean(old.Id()).back(), "CleanDone");
    EXPECT_EQ(old.objects[0]->ObjectStatus(), ObjectStatus::Clean);
    EXPECT_TRUE(fs::exists(tree_ / "old.bin"));
}

// After a clean the module is idle only when nothing infected is left in the report: a detection the engine could not
// clean (an action it cannot carry out) keeps the threats pending.
TEST_F(CleanerRunTest, TheStateAfterACleanIsIdleOnlyWhenNoThreatIsLeft) {
    Write(tree_ / "kept.bin", "x");
    Write(tree_ / "gone.bin", "x");
    const MadeReport kept = MakeReport(modules_.history, {{tree_ / "kept.bin", ScanAction::Disinfect}});
    const MadeReport gone = MakeReport(modules_.history, {{tree_ / "gone.bin", ScanAction::Delete}});
    Verdict(ObjectStatus::Infected);
    scripted_->outcome = [](ScanAction::Enum action) -> std::optional<ObjectStatus::Enum> {
        if (action == ScanAction::Delete) return ObjectStatus::Deleted;
        return std::nullopt;
    };
    MakeDirector();
    EXPECT_EQ(RunClean(gone.Id()).back(), "CleanDone");
    EXPECT_EQ(director_->CurrentState(), State::Idle);
    EXPECT_EQ(RunClean(kept.Id()).back(), "CleanDone");
    EXPECT_EQ(kept.objects[0]->ObjectStatus(), ObjectStatus::Infected);
    EXPECT_EQ(director_->CurrentState(), State::ThreatsPending);
    kept.objects[0]->ScanAction(ScanAction::Delete);
    EXPECT_EQ(RunClean(kept.Id()).back(), "CleanDone");
    EXPECT_EQ(kept.objects[0]->ObjectStatus(), ObjectStatus::Deleted);
    EXPECT_EQ(director_->CurrentState(), State::Idle);
}

// Whatever is at a detection's path now that is not the file the scan found (nothing, a link, a FIFO) is left as it
// is, and the detection shows that nothing was done: not deleted or moved, whatever the action was.
TEST_F(CleanerRunTest, AnObjectThatCannotBeOpenedAsTheFileItWasIsNotTouched) {
    Write(folder_.Path() / "outside" / "target.bin", "keep");
    fs::create_directories(tree_);
    fs::create_symlink(folder_.Path() / "outside" / "target.bin", tree_ / "link.bin");
    ASSERT_EQ(::mkfifo((tree_ / "fifo.bin").c_str(), 0600), 0);
    fs::create_directories(tree_ / "folder.bin");
    std::vector<Detection> detections;
    for (const ScanAction::Enum action : {ScanAction::QuarMoveArch, ScanAction::QuarMove, ScanAction::Delete,
                                          ScanAction::Disinfect, ScanAction::Default})
        detections.push_back({tree_ / "gone" / ("missing-" + std::to_string(action)), action});
    for (const char* name : {"link.bin", "fifo.bin", "folder.bin"})
        detections.push_back({tree_ / name, ScanAction::Delete});
    detections.push_back({"relative/path.bin", ScanAction::Delete});
    detections.push_back({tree_ / ".." / "outside" / "target.bin", ScanAction::Delete});
    const MadeReport report = MakeReport(modules_.history, detections);
    Verdict(ObjectStatus::Clean);
    MakeDirector();

    EXPECT_EQ(RunClean(report.Id()).back(), "CleanDone");
    for (std::size_t i = 0; i < report.objects.size(); ++i)
        EXPECT_EQ(report.objects[i]->ObjectStatus(), ObjectStatus::ScanFailed) << detections[i].path;
    const auto infected = report.report->InfectedObjects();
    EXPECT_EQ(infected->FailedCount(), detections.size());
    EXPECT_EQ(infected->DeletedCount() + infected->QuarantinedCount() + infected->NonProcessedCount(), 0u);
    EXPECT_TRUE(scripted_->Scans().empty());
    EXPECT_EQ(CorvaneTestSupport::ReadFile(folder_.Path() / "outside" / "target.bin"), "keep");
    EXPECT_TRUE(fs::is_symlink(tree_ / "link.bin"));
    EXPECT_TRUE(fs::exists(tree_ / "fifo.bin"));
    EXPECT_TRUE(fs::is_directory(tree_ / "folder.bin"));
}

// What a list of pending deletions holds is deleted when the service next starts, while it still is the listed
// object.
TEST_F(CleanerRunTest, AFileListedForDeletionGoesAtTheNextStart) {
    Write(tree_ / "locked.bin", "x");
    Write(tree_ / "second.bin", "x");
    for (const char* name : {"locked.bin", "second.bin"}) {
        const int file = ::open((tree_ / name).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(file, 0);
        CorvaneScanner::Detail::PendingDeletions().Add((tree_ / name).string(), file);
        ::close(file);
    }
    // One of them was replaced by another file meanwhile: that one is left alone.
    fs::remove(tree_ / "second.bin");
    Write(tree_ / "second.bin", "a new file");

    // The service's next start: the kernel makes the module from its library.
    const auto library = boost::make_shared<DllHelper::Dll>(SCANNER_LIBRARY);
    EXPECT_TRUE((DllHelper::CreateModule<CorvaneScanner::IParameters, CorvaneScanner::IDirector>(
        library, [this](CorvaneScanner::IParameters& parameters) {
            parameters.Logger(logger_);
            parameters.AntiMalwareEngine(MakeScriptedEngine(scripted_));
            parameters.ScannerHistory(modules_.history);
        })));
    EXPECT_FALSE(fs::exists(tree_ / "locked.bin"));
    EXPECT_EQ(CorvaneTestSupport::ReadFile(tree_ / "second.bin"), "a new file");
    EXPECT_EQ(CorvaneScanner::Detail::PendingDeletions().CountForTesting(), 0u);
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Scheduled deletion done. Path: " + WidePath(tree_ / "locked.bin")),
              1u);

    // A start at which the module cannot be made (no engine yet) deletes what is listed all the same.
    Write(tree_ / "third.bin", "x");
    const int third = ::open((tree_ / "third.bin").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(third, 0);
    CorvaneScanner::Detail::PendingDeletions().Add((tree_ / "third.bin").string(), third);
    ::close(third);
    EXPECT_THROW((DllHelper::CreateModule<CorvaneScanner::IParameters, CorvaneScanner::IDirector>(
                     library, [this](CorvaneScanner::IParameters& parameters) { parameters.Logger(logger_); })),
                 boost::exception);
    EXPECT_FALSE(fs::exists(tree_ / "third.bin"));
    EXPECT_EQ(CorvaneScanner::Detail::PendingDeletions().CountForTesting(), 0u);
}

TEST_F(CleanerRunTest, EngineErrorsAreLoggedAndTheRunGoesOn) {
    Write(tree_ / "a.bin", "x");
    Write(tree_ / "b.bin", "x");
    const MadeReport report = MakeReport(
        modules_.history, {{tree_ / "a.bin", ScanAction::Delete}, {tree_ / "b.bin", ScanAction::QuarMoveArch}});
    scripted_->failScans = true;
    MakeDirector();
    EXPECT_EQ(RunClean(report.Id()).back(), "CleanDone");
    EXPECT_EQ(scripted_->Scans().size(), 2u);
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"Couldn't scan object by handle. Error: Failed").size(), 2u);
    // Nothing is known of them: they stay to be cleaned again.
    EXPECT_EQ(report.report->InfectedObjects()->NonProcessedCount(), 2u);
}

// A clean for a caller (no administrator) opens each file with the caller's access and removes a file only where the
// caller could: root's readable files in root's folder stay whatever the action (the engine is handed none), root's
// unreadable file is not even scanned, and the caller's own file in a sticky folder is deleted by the caller's child
// or handed to the engine to be moved. The same report cleaned for the service: the engine gets every action.
TEST_F(CleanerRunTest, ACleanForACallerRemovesOnlyWhatTheCallerCould) {
    const struct passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody) GTEST_SKIP() << "needs root and a user nobody";
    CorvaneScanner::Caller caller;
    caller.uid = nobody->pw_uid;
    caller.gid = nobody->pw_gid;
    caller.groups = {nobody->pw_gid};
    const fs::path roots = tree_ / "roots";
    const fs::path shared = tree_ / "shared";
    const fs::path mine = tree_ / "mine";
    struct Case {
        fs::path path;
        ScanAction::Enum action;
        ObjectStatus::Enum expected;
        std::optional<ScanAction::Enum> answered;  // none: not scanned at all
        bool stays;
    };
    // The caller's own folder holds second names of root's readable file (as root could give them, or the caller
    // where the system lets users link others' files): whatever the action, neither is touched.
    const std::vector<Case> cases = {
        {roots / "readable-delete.com", ScanAction::Delete, ObjectStatus::ScanFailed, ScanAction::None, true},
        {roots / "readable-move.com", ScanAction::QuarMoveArch, ObjectStatus::ScanFailed, ScanAction::None, true},
        {roots / "private.com", ScanAction::Delete, ObjectStatus::ScanFailed, std::nullopt, true},
        {shared / "own-delete.com", ScanAction::Delete, ObjectStatus::Deleted, ScanAction::None, false},
        {shared / "own-move.com", ScanAction::QuarMoveArch, ObjectStatus::Moved, ScanAction::QuarMoveArch, true},
        {mine / "second-delete.com", ScanAction::Delete, ObjectStatus::ScanFailed, ScanAction::None, true},
        {mine / "second-move.com", ScanAction::QuarMove, ObjectStatus::ScanFailed, ScanAction::None, true},
        {mine / "second-disinfect.com", ScanAction::Disinfect, ObjectStatus::ScanFailed, ScanAction::None, true},
    };
    const fs::path target = roots / "named-thrice.com";
    Write(target, "x");
    std::vector<Detection> detections;
    for (const Case& item : cases) {
        if (item.path.parent_path() == mine) {
            fs::create_directories(mine);
            ASSERT_EQ(::link(target.c_str(), item.path.c_str()), 0) << item.path;
        } else {
            Write(item.path, "x");
        }
        detections.push_back({item.path, item.action});
    }
    for (const auto& [path, mode] : std::vector<std::pair<fs::path, mode_t>>{{folder_.Path(), 0755},
                                                                             {tree_, 0755},
                                                                             {roots, 0755},
                                                                             {roots / "readable-delete.com", 0644},
                                                                             {roots / "readable-move.com", 0644},
                                                                             {roots / "private.com", 0600},
                                                                             {target, 0644},
                                                                             {shared, 01777}})
        ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
    for (const fs::path& own : {shared / "own-delete.com", shared / "own-move.com", mine})
        ASSERT_EQ(::chown(own.c_str(), caller.uid, caller.gid), 0);
    const MadeReport report = MakeReport(modules_.history, detections);
    Verdict(ObjectStatus::Infected);
    // The scripted engine removes nothing itself: what it reports after an action is only recorded.
    scripted_->outcome = [](ScanAction::Enum action) -> std::optional<ObjectStatus::Enum> {
        if (action == ScanAction::QuarMoveArch) return ObjectStatus::Moved;
        if (action == ScanAction::Delete) return ObjectStatus::Deleted;
        return std::nullopt;
    };
    MakeDirector();
    EXPECT_EQ(RunClean(report.Id(), &caller).back(), "CleanDone");

    std::map<std::wstring, ScanAction::Enum> answers;
    for (const auto& [object, action] : scripted_->Answers()) answers.emplace(object, action);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].path.string());
        EXPECT_EQ(report.objects[i]->ObjectStatus(), cases[i].expected);
        const auto answer = answers.find(WidePath(cases[i].path));
        if (cases[i].answered)
            EXPECT_TRUE(answer != answers.end() && answer->second == *cases[i].answered);
        else
            EXPECT_TRUE(answer == answers.end());
        EXPECT_EQ(fs::exists(cases[i].path), cases[i].stays);
    }
    EXPECT_EQ(logger_->Count(Logger::LevelWarning, L"may not remove the file"), 2u);
    EXPECT_EQ(logger_->Count(Logger::LevelWarning, L"has other names"), 3u);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (cases[i].path.parent_path() != mine) continue;
        EXPECT_EQ(report.objects[i]->ActionFailed(), CorvaneScannerHistory::ActionFailedReason::NotPermitted)
            << cases[i].path;
    }
    EXPECT_EQ(fs::hard_link_count(target), 4u) << "root's file keeps every name";
    EXPECT_EQ(fs::file_size(target), 1u);
    int toldForCaller = 0;
    {
        // What the engine changes for the caller, it changes with the caller's access.
        std::lock_guard<std::mutex> lock(scripted_->mutex);
        ASSERT_TRUE(scripted_->actingUser.has_value());
        EXPECT_EQ(scripted_->actingUser->uid, caller.uid);
        EXPECT_EQ(scripted_->actingUser->groups,
                  std::vector<std::uint32_t>(caller.groups.begin(), caller.groups.end()));
        toldForCaller = scripted_->actingUserSet;
    }

    // The service's clean of the same files hands the engine every recorded action.
    Write(shared / "own-delete.com", "x");
    const MadeReport again = MakeReport(modules_.history, detections);
    scripted_->answers.clear();
    EXPECT_EQ(RunClean(again.Id()).back(), "CleanDone");
    answers.clear();
    for (const auto& [object, action] : scripted_->Answers()) answers.emplace(object, action);
    for (const Case& item : cases) EXPECT_EQ(answers[WidePath(item.path)], item.action) << item.path;
    std::lock_guard<std::mutex> lock(scripted_->mutex);
    EXPECT_EQ(scripted_->actingUserSet, toldForCaller) << "the service's clean hands its new scanner no user";
}

}  // namespace
}  // namespace ScannerTests
