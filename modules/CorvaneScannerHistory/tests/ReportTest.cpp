// A scan report from the scan that writes it, through cleaning, to its deletion, and what a report object does
// once its row or the whole database is gone.

#include "HistoryTestSupport.h"

#include "CorvaneTestSupport/Thrown.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/signals2/connection.hpp>

namespace ScannerHistoryTests {
namespace {

using CorvaneAntiMalwareEngine::ObjectStatus;
using CorvaneAntiMalwareEngine::ScanAction;
using CorvaneCommon::ScanMode;
using CorvaneCommon::ScanType;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What the signals carried, in order.
struct SignalLog {
    explicit SignalLog(CorvaneScannerHistory::ISignals& signals) {
        connections.emplace_back(
            signals.ReportAdded([this](std::uint64_t id) { events.push_back("added " + std::to_string(id)); }));
        connections.emplace_back(signals.ReportsDeleted([this](const std::vector<std::uint64_t>& ids) {
            std::string text = "deleted";
            for (const std::uint64_t id : ids) text += " " + std::to_string(id);
            events.push_back(text);
        }));
        connections.emplace_back(signals.AllReportsDeleted([this] { events.push_back("all deleted"); }));
    }
    std::vector<std::string> events;
    std::vector<boost::signals2::scoped_connection> connections;
};

class ReportTest : public HistoryTest {};

TEST_F(ReportTest, ReportLivesFromScanThroughCleaningToDeletionAndSurvivesReopen) {
    auto director = MakeDirector();
    auto reports = director->Reports();
    SignalLog signals(*director->Signals());

    // The scan adds its report at its start: empty, found by id, yet neither listed nor the newest scan.
    auto report = reports->Add();
    ASSERT_TRUE(report);
    const std::uint64_t id = report->Id();
    EXPECT_EQ(ScanMode::Manual, report->ScanMode());
    EXPECT_EQ(ScanType::Quick, report->ScanType());
    EXPECT_EQ(L"", report->StartTime());
    EXPECT_EQ(L"", report->EndTime());
    EXPECT_FALSE(report->Locked());
    EXPECT_FALSE(report->RebootNeeded());
    EXPECT_TRUE(reports->Find(id));
    EXPECT_EQ(0u, reports->Count());
    EXPECT_FALSE(reports->Newest());

    report->ScanMode(ScanMode::Automatic);
    report->ScanType(ScanType::Full);
    report->StartTime(L"20240102T030405");
    auto objects = report->InfectedObjects();
    auto detection = objects->Add();
    detection->ObjectPath(L"/home/user/eicar.com");
    detection->ObjectStatus(ObjectStatus::Infected);
    detection->ThreatName(L"Eicar-Test-Signature");
    detection->ScanAction(ScanAction::QuarMoveArch);
    objects->Add()->ObjectStatus(ObjectStatus::Suspicious);

    // The end of the scan lists the report and announces it.
    report->EndTime(L"20240102T031005.250000");
    report->Locked(false);
    EXPECT_EQ(1u, reports->Count());
    ASSERT_TRUE(reports->Newest());
    EXPECT_EQ(id, reports->Newest()->Id());
    EXPECT_EQ(id, reports->Newest(ScanType::Full)->Id());

    // The cleaner takes the report out of the list while it works, and back in afterwards. A slot may read the
    // report on the raising thread, under the report's own lock.
    bool lockedSeenBySlot = false;
    const boost::signals2::scoped_connection probe =
        director->Signals()->ReportAdded([&](std::uint64_t) { lockedSeenBySlot = report->Locked(); });
    report->Locked(true);
    EXPECT_TRUE(report->Locked());
    EXPECT_EQ(0u, reports->Count());
    detection->ObjectStatus(ObjectStatus::DeletedReboot);
    report->Locked(false);
    EXPECT_FALSE(lockedSeenBySlot);
    EXPECT_TRUE(report->RebootNeeded());
    const std::string added = "added " + std::to_string(id);
    EXPECT_THAT(signals.events, ElementsAre(added, "deleted " + std::to_string(id), added));

    // Everything is in the file: a new director over the same database finds it all again.
    const std::uint64_t detectionId = detection->Id();
    detection.reset();
    objects.reset();
    report.reset();
    reports.reset();
    signals.connections.clear();
    director.reset();
    director = MakeDirector();
    reports = director->Reports();
    SignalLog reopened(*director->Signals());
    report = reports->Find(id);
    ASSERT_TRUE(report);
    EXPECT_EQ(ScanMode::Automatic, report->ScanMode());
    EXPECT_EQ(ScanType::Full, report->ScanType());
    EXPECT_EQ(L"20240102T030405", report->StartTime());
    EXPECT_EQ(L"20240102T031005.250000", report->EndTime());
    EXPECT_FALSE(report->Locked());
    EXPECT_TRUE(report->RebootNeeded());
    EXPECT_EQ(2u, report->InfectedObjects()->TotalCount());
    detection = report->InfectedObjects()->Find(detectionId);
    ASSERT_TRUE(detection);
    EXPECT_EQ(L"/home/user/eicar.com", detection->ObjectPath());
    EXPECT_EQ(L"Eicar-Test-Signature", detection->ThreatName());
    EXPECT_EQ(ScanAction::QuarMoveArch, detection->ScanAction());
    EXPECT_EQ(id, reports->FindByInfectedObjectId(detectionId)->Id());

    // A stopped scan stays listed but is never the newest scan.
    report->ScanStopped();
    EXPECT_EQ(1u, reports->Count());
    EXPECT_FALSE(reports->Newest());
    EXPECT_FALSE(reports->Newest(ScanType::Full));

    // Deleting the report takes its stopped mark and its detections with it.
    reports->Delete({id});
    EXPECT_THAT(reopened.events, ElementsAre("deleted " + std::to_string(id)));
    EXPECT_FALSE(reports->Find(id));
    EXPECT_FALSE(reports->FindByInfectedObjectId(detectionId));
    EXPECT_EQ(0u, report->InfectedObjects()->TotalCount());
    const auto again = FinishedReport(*reports, ScanType::Full);
    EXPECT_EQ(again->Id(), reports->Newest()->Id());
}

// How a scan ended, the files it covered, the archives it left closed and the paths it was asked for and did not
// scan, in their order; a
// reason number no reason has reads Unknown; deleting the report takes its paths with it.
TEST_F(ReportTest, KeepsHowItsScanEndedWhatItCoveredAndWhatItDidNotScan) {
    using CorvaneScannerHistory::NotScannedReason;
    using CorvaneScannerHistory::PathNotScanned;
    using CorvaneScannerHistory::ScanEnd;
    auto director = MakeDirector();
    auto reports = director->Reports();
    auto report = reports->Add();
    const std::uint64_t id = report->Id();
    EXPECT_EQ(ScanEnd::Whole, report->End()) << "nothing written yet: no stop";
    EXPECT_EQ(0u, report->ArchivesNotOpened());
    EXPECT_EQ(L"", report->Failure());
    report->Failure(L"the scan's report could not be stored: the service's data disk is full");
    report->FilesScanned(0x100000002ull);
    report->ArchivesNotOpened(0x100000003ull);
    report->End(ScanEnd::Stopped);
    report->AddPathNotScanned({L"/srv/excluded", NotScannedReason::Excluded});
    report->AddPathNotScanned({L"/srv/gone \u00e9", NotScannedReason::Missing});
    report->AddPathNotScanned({L"/root", NotScannedReason::NotReadable});
    {
        sqlitepp::session raw(DatabasePath().string());
        raw.exec("insert into paths_not_scanned(report_id, path, reason) values(" + std::to_string(id) +
                 ", '/odd', 99)");
    }
    report = reports->Find(id);
    ASSERT_TRUE(report);
    EXPECT_EQ(ScanEnd::Stopped, report->End());
    EXPECT_EQ(0x100000002ull, report->FilesScanned());
    EXPECT_EQ(0x100000003ull, report->ArchivesNotOpened());
    EXPECT_EQ(L"the scan's report could not be stored: the service's data disk is full", report->Failure());
    EXPECT_THAT(report->PathsNotScanned(), ElementsAre(PathNotScanned{L"/srv/excluded", NotScannedReason::Excluded},
                                                       PathNotScanned{L"/srv/gone \u00e9", NotScannedReason::Missing},
                                                       PathNotScanned{L"/root", NotScannedReason::NotReadable},
                                                       PathNotScanned{L"/odd", NotScannedReason::Unknown}));
    EXPECT_FALSE(report->WriteFailed());

    const auto other = reports->Add();
    other->AddPathNotScanned({L"/elsewhere", NotScannedReason::Missing});
    reports->Delete({id});
    EXPECT_EQ(1u, other->PathsNotScanned().size()) << "another report keeps its own";
    sqlitepp::session check(DatabasePath().string());
    std::int64_t left = -1;
    sqlitepp::statement count(check);
    count << "select count(*) from paths_not_scanned where report_id=:id", sqlitepp::into(left), sqlitepp::use(id);
    ASSERT_TRUE(count.exec());
    EXPECT_EQ(0, left);
    count.finalize();
    reports->DeleteAll();
    EXPECT_THAT(other->PathsNotScanned(), IsEmpty());
    EXPECT_THAT(Logged(Logger::LevelError, L""), IsEmpty());
}

// The object outlives its row: getters answer their failure values without a line, and the lock signals still
// follow the statement, which the clients rely on to drop and re-add the report.
TEST_F(ReportTest, ObjectOfDeletedRowAnswersFailureValuesAndStillSignals) {
    auto director = MakeDirector();
    auto reports = director->Reports();
    auto report = FinishedReport(*reports);
    report->InfectedObjects()->Add()->ObjectStatus(ObjectStatus::MovedReboot);
    const std::uint64_t id = report->Id();
    reports->DeleteAll();
    SignalLog signals(*director->Signals());
    const std::size_t linesBefore = Lines().size();

    EXPECT_EQ(ScanMode::Manual, report->ScanMode());
    EXPECT_EQ(ScanType::Quick, report->ScanType());
    EXPECT_EQ(L"", report->StartTime());
    EXPECT_EQ(L"", report->EndTime());
    EXPECT_TRUE(report->Locked());
    EXPECT_FALSE(report->RebootNeeded());
    EXPECT_EQ(linesBefore, Lines().size());

    report->Locked(true);
    report->Locked(false);
    EXPECT_THAT(signals.events, ElementsAre("deleted " + std::to_string(id), "added " + std::to_string(id)));
    EXPECT_FALSE(reports->Find(id));
}

TEST_F(ReportTest, SecondStopMarkIsLoggedAndChangesNothing) {
    auto director = MakeDirector();
    auto report = FinishedReport(*director->Reports());
    report->ScanStopped();
    EXPECT_THAT(Logged(Logger::LevelError, L""), IsEmpty());
    report->ScanStopped();
    const auto lines = Logged(Logger::LevelError, L"UNIQUE constraint failed");
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("CorvaneScannerHistory::Detail::ReportImpl<struct CorvaneScannerHistory::IReport>::ScanStopped",
              lines[0].function);
    EXPECT_EQ(L"CorvaneScannerHistory", lines[0].component);
    EXPECT_FALSE(director->Reports()->Newest());
}

// An empty end time is a text, not NULL: the report counts as finished.
TEST_F(ReportTest, EmptyEndTimeMarksTheScanFinished) {
    auto director = MakeDirector();
    auto report = director->Reports()->Add();
    report->EndTime(L"");
    ASSERT_TRUE(director->Reports()->Newest());
    EXPECT_EQ(report->Id(), director->Reports()->Newest()->Id());
}

// Objects still held when the module shuts down keep working, and every operation says "No session".
TEST_F(ReportTest, ObjectsHeldAfterTheDirectorIsGoneFailWithNoSession) {
    auto director = MakeDirector();
    auto reports = director->Reports();
    auto report = FinishedReport(*reports);
    auto objects = report->InfectedObjects();
    auto detection = objects->Add();
    detection->ObjectPath(L"/tmp/x");
    const std::uint64_t detectionId = detection->Id();
    SignalLog signals(*director->Signals());
    director.reset();

    EXPECT_EQ(0u, reports->Count());
    EXPECT_FALSE(reports->Add());
    EXPECT_FALSE(reports->Find(report->Id()));
    EXPECT_TRUE(report->Locked());
    report->Locked(false);
    EXPECT_THAT(signals.events, IsEmpty());
    EXPECT_EQ(0u, objects->TotalCount());
    EXPECT_FALSE(objects->Add());
    EXPECT_EQ(CorvaneTestSupport::Thrown([&] { objects->NonProcessedAction(ScanAction::Skip); }),
              "the actions could not be stored: the scan history is not open");
    EXPECT_EQ(detectionId, detection->Id());
    EXPECT_EQ(L"", detection->ObjectPath());
    EXPECT_EQ(ObjectStatus::ScanFailed, detection->ObjectStatus());

    const auto lines = Logged(Logger::LevelError, L"No session");
    std::vector<std::string> functions;
    for (const auto& line : lines) functions.push_back(line.function.substr(line.function.rfind("::") + 2));
    EXPECT_THAT(functions, ElementsAre("Count", "Add", "Find", "Locked", "Locked", "TotalCount", "Add",
                                       "NonProcessedAction", "ObjectPath", "ObjectStatus"));
}

}  // namespace
}  // namespace ScannerHistoryTests
