// Cleans through the real scan engine and the real quarantine, over files the test plants and swaps.

#include "CleanerFixture.h"
#include "CorvaneScannerHistory/IInfectedObjects.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

namespace ScannerTests {
namespace {

namespace fs = boost::filesystem;
using CorvaneAntiMalwareEngine::ObjectStatus;
using CorvaneAntiMalwareEngine::ScanAction;
using CorvaneScanner::State;

class CleanerRealEngineTest : public RealCleanerFixture {
  protected:
    void SetUp() override {
        RealCleanerFixture::SetUp();
        tree_ = folder_.Path() / "tree";
    }

    fs::path tree_;
};

// What the engine finds in a detection's file when the clean comes, by the action chosen for it: the status the
// detection ends with, and whether the file is still there or went to the quarantine. A file the engine finds
// clean is kept whatever the action.
TEST_F(CleanerRealEngineTest, EveryVerdictAndActionEndsAsChosen) {
    enum class Verdict { Infected, Clean, Gone };
    enum class File { Kept, Removed, Quarantined, Absent };
    struct Cell {
        ObjectStatus::Enum status;
        File file;
    };
    struct Row {
        ScanAction::Enum action;
        Cell infected;
        Cell clean;
        Cell gone;
    };
    const Cell failed{ObjectStatus::ScanFailed, File::Absent};
    const Cell keptClean{ObjectStatus::Clean, File::Kept};
    // Rename stands for every action the engine cannot carry out; the engine detects but never disinfects.
    const std::vector<Row> table = {
        {ScanAction::Default, {ObjectStatus::Infected, File::Kept}, keptClean, failed},
        {ScanAction::Disinfect, {ObjectStatus::Infected, File::Kept}, keptClean, failed},
        {ScanAction::Rename, {ObjectStatus::Infected, File::Kept}, keptClean, failed},
        {ScanAction::Delete, {ObjectStatus::Deleted, File::Removed}, keptClean, failed},
        {ScanAction::QuarMove, {ObjectStatus::Moved, File::Quarantined}, keptClean, failed},
        {ScanAction::QuarMoveArch, {ObjectStatus::Moved, File::Quarantined}, keptClean, failed},
        {ScanAction::Skip,
         {ObjectStatus::Infected, File::Kept},
         {ObjectStatus::Infected, File::Kept},
         {ObjectStatus::Infected, File::Absent}},
    };
    struct Planted {
        fs::path path;
        Verdict verdict;
        Cell expected;
    };
    std::vector<Planted> planted;
    std::vector<Detection> detections;
    for (const Row& row : table) {
        for (const Verdict verdict : {Verdict::Infected, Verdict::Clean, Verdict::Gone}) {
            const fs::path path =
                tree_ / std::to_string(static_cast<int>(verdict)) / ("action-" + std::to_string(row.action) + ".com");
            if (verdict == Verdict::Infected) Write(path, Eicar());
            if (verdict == Verdict::Clean) Write(path, "no longer infected");
            const Cell expected = verdict == Verdict::Infected ? row.infected
                                  : verdict == Verdict::Clean  ? row.clean
                                                               : row.gone;
            planted.push_back({path, verdict, expected});
            detections.push_back({path, row.action});
        }
    }
    const MadeReport report = MakeReport(modules_.history, detections);
    MakeDirector();

    EXPECT_EQ(RunClean(report.Id()), (std::vector<std::string>{"CleanStarted", "CleanDone"}));

    std::vector<std::pair<std::wstring, std::wstring>> quarantined;
    for (std::size_t i = 0; i < planted.size(); ++i) {
        const Planted& item = planted[i];
        SCOPED_TRACE(item.path.string());
        EXPECT_EQ(report.objects[i]->ObjectStatus(), item.expected.status);
        EXPECT_EQ(fs::exists(item.path), item.expected.file == File::Kept);
        // A threat left because the engine could not carry out its action says so; one left by choice does not.
        const ScanAction::Enum action = detections[i].action;
        const bool notAvailable =
            item.verdict == Verdict::Infected && (action == ScanAction::Disinfect || action == ScanAction::Rename);
        if (item.verdict != Verdict::Gone) {
            EXPECT_EQ(report.objects[i]->ActionFailed(), notAvailable
                                                             ? CorvaneScannerHistory::ActionFailedReason::EngineFailed
                                                             : CorvaneScannerHistory::ActionFailedReason::Unknown);
        }
        if (item.expected.file == File::Quarantined) quarantined.emplace_back(WidePath(item.path), EicarThreat);
    }
    std::sort(quarantined.begin(), quarantined.end());
    EXPECT_EQ(QuarantineRecords(), quarantined);

    const auto infected = report.report->InfectedObjects();
    EXPECT_EQ(infected->QuarantinedCount(), 2u);
    EXPECT_EQ(infected->DeletedCount(), 1u);
    EXPECT_EQ(infected->FailedCount(), 6u);
    EXPECT_EQ(infected->NonProcessedCount(), 3u);
    EXPECT_EQ(infected->IgnoredCount(), 3u);
    EXPECT_FALSE(report.report->Locked());
}

// The main road: a scan records its detections, and a clean with the action a scan chooses puts them all into the
// quarantine.
TEST_F(CleanerRealEngineTest, AScansDetectionsGoToTheQuarantine) {
    Write(tree_ / "eicar.com", Eicar());
    Write(tree_ / "deep" / "sample.bin", Eicar());
    Write(tree_ / "archive.zip", ZipArchive({{"readme.txt", "hello"}, {"inner/eicar.com", Eicar()}}));
    Write(tree_ / "clean.txt", "clean");
    MakeDirector();
    SetCustomPaths({tree_});
    director_->Scanner()->Options(CorvaneCommon::ScanType::Custom)->ScanArchives(true);
    EXPECT_EQ(RunCustomScan().back(), "ScanDone");
    ASSERT_EQ(director_->CurrentState(), State::ThreatsPending);
    const auto report = OnlyReport();
    ASSERT_TRUE(report);
    ASSERT_EQ(report->InfectedObjects()->NonProcessedCount(), 3u);

    std::vector<State::Enum> states;
    cleanerRecorder_->OnSignal([&](const std::string&) { states.push_back(director_->CurrentState()); });
    EXPECT_EQ(RunClean(report->Id()).back(), "CleanDone");
    EXPECT_EQ(cleanerRecorder_->EndReportId(), report->Id());
    EXPECT_EQ(states, (std::vector<State::Enum>{State::Cleaning, State::Idle}));

    EXPECT_EQ(report->InfectedObjects()->QuarantinedCount(), 3u);
    EXPECT_EQ(report->InfectedObjects()->NonProcessedCount(), 0u);
    EXPECT_FALSE(fs::exists(tree_ / "eicar.com"));
    EXPECT_FALSE(fs::exists(tree_ / "archive.zip"));
    EXPECT_TRUE(fs::exists(tree_ / "clean.txt"));
    const auto records = QuarantineRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].first, WidePath(tree_ / "archive.zip"));
    EXPECT_EQ(records[1].first, WidePath(tree_ / "deep" / "sample.bin"));
    EXPECT_EQ(records[2].first, WidePath(tree_ / "eicar.com"));
    // The report is listed again, and a second clean finds nothing left to do.
    EXPECT_EQ(ListedReports(modules_.history).size(), 1u);
    EXPECT_EQ(RunClean(report->Id()).back(), "CleanDone");
    EXPECT_EQ(QuarantineRecords().size(), 3u);
}

// A detected file's folder is swapped for a link to another folder that holds a file of the same name: before the
// clean, or after the cleaner opened the file and before anything is done to it. Nothing outside the scanned tree
// is touched: the engine acts only while the path leads to the file it read, and a file it finds clean (read
// before the swap) is recorded as clean and left alone.
TEST_F(CleanerRealEngineTest, AFolderSwappedForALinkLeadsNowhere) {
    struct Case {
        std::string name;
        std::string content;
        ScanAction::Enum action;
        bool afterOpening;
    };
    std::vector<Case> cases;
    for (const bool afterOpening : {false, true})
        for (const ScanAction::Enum action : {ScanAction::Delete, ScanAction::QuarMoveArch})
            for (const bool infected : {true, false})
                cases.push_back({std::string(afterOpening ? "late" : "early") + "-" + std::to_string(action) + "-" +
                                     (infected ? "infected" : "clean"),
                                 infected ? Eicar() : std::string("clean now"), action, afterOpening});

    std::vector<Detection> detections;
    for (const Case& item : cases) {
        Write(tree_ / item.name / "sample.com", item.content);
        // The same content outside: a cleaner led there would find what it expects and act.
        Write(folder_.Path() / "outside" / item.name / "sample.com", item.content);
        detections.push_back({tree_ / item.name / "sample.com", item.action});
    }
    const auto swap = [&](const std::string& name) {
        fs::rename(tree_ / name, folder_.Path() / "moved" / name);
        fs::create_symlink(folder_.Path() / "outside" / name, tree_ / name);
    };
    fs::create_directories(folder_.Path() / "moved");
    for (const Case& item : cases)
        if (!item.afterOpening) swap(item.name);
    const MadeReport report = MakeReport(modules_.history, detections);
    MakeDirector();
    Cleaner().BeforeCleanFileForTesting([&](const std::string& path) {
        const std::string name = fs::path(path).parent_path().filename().string();
        swap(name);
    });

    EXPECT_EQ(RunClean(report.Id()).back(), "CleanDone");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const bool readAndClean = cases[i].afterOpening && cases[i].content != Eicar();
        EXPECT_EQ(report.objects[i]->ObjectStatus(), readAndClean ? ObjectStatus::Clean : ObjectStatus::ScanFailed);
        EXPECT_EQ(CorvaneTestSupport::ReadFile(folder_.Path() / "outside" / cases[i].name / "sample.com"),
                  cases[i].content);
        EXPECT_EQ(CorvaneTestSupport::ReadFile(folder_.Path() / "moved" / cases[i].name / "sample.com"),
                  cases[i].content);
    }
    EXPECT_TRUE(QuarantineRecords().empty());
}

}  // namespace
}  // namespace ScannerTests
