// The report collection: listing and paging, the newest scan, deletion with its signals, the schema and its
// migration.

#include "HistoryTestSupport.h"

#include "CorvaneTestSupport/SmallFileSystem.h"
#include "CorvaneTestSupport/Thrown.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformHelpers/CorvaneCommon/StoreFailure.h"
#include "PlatformHelpers/CorvaneCommon/UserStores.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/filesystem/operations.hpp>
#include <boost/signals2/connection.hpp>

#include <unistd.h>

#include <algorithm>
#include <set>

namespace ScannerHistoryTests {
namespace {

using CorvaneAntiMalwareEngine::ObjectStatus;
using CorvaneCommon::ScanType;
using CorvaneScannerHistory::NotScannedReason;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class ReportsTest : public HistoryTest {};

// Pages of any size give every listed report exactly once, in ascending id, and skip the report of a running
// scan and the one being cleaned.
TEST_F(ReportsTest, PagesListEveryListedReportExactlyOnce) {
    auto director = MakeDirector();
    auto reports = director->Reports();
    std::vector<std::uint64_t> listed;
    for (int index = 0; index < 11; ++index) {
        const auto report = FinishedReport(*reports);
        if (index == 4) {
            report->Locked(true);
            continue;
        }
        listed.push_back(report->Id());
        if (index == 7) reports->Add();
    }
    ASSERT_EQ(listed.size(), reports->Count());

    for (const std::uint64_t pageSize : {1u, 3u, 4u, 10u}) {
        SCOPED_TRACE(pageSize);
        std::vector<boost::intrusive_ptr<CorvaneScannerHistory::IReport>> all;
        for (std::uint64_t offset = 0; offset < listed.size() + pageSize; offset += pageSize) {
            const std::size_t before = all.size();
            reports->Query(offset, pageSize, all);
            EXPECT_LE(all.size() - before, pageSize);
        }
        EXPECT_EQ(listed, Ids(all));
    }

    // The caller's vector is appended to, never cleared; a limit of 0 adds nothing; the largest limit means all.
    std::vector<boost::intrusive_ptr<CorvaneScannerHistory::IReport>> kept{reports->Find(listed[0])};
    reports->Query(0, 0, kept);
    ASSERT_EQ(1u, kept.size());
    reports->Query(2, UINT64_MAX, kept);
    EXPECT_EQ(listed.size() - 1, kept.size());
    EXPECT_EQ(listed[2], kept[1]->Id());
}

// The newest scan is the highest id among the finished reports that were not stopped; locking plays no part.
TEST_F(ReportsTest, NewestIsTheLatestFinishedScanThatWasNotStopped) {
    struct Case {
        const char* name;
        std::vector<const char*> reports;  // per report: "finished", "stopped", "running", "locked"
        int newest;                        // index of the expected report, -1 for none
        int newestFull;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, -1, -1},
        {"only running", {"running"}, -1, -1},
        {"finished stopped running", {"finished", "stopped", "running"}, 0, -1},
        {"locked counts", {"finished", "locked"}, 1, -1},
        {"full among quick", {"finished-full", "finished", "stopped-full"}, 1, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto director = MakeDirector();
        auto reports = director->Reports();
        reports->DeleteAll();
        std::vector<std::uint64_t> ids;
        for (const std::string kind : test.reports) {
            const ScanType::Enum type = kind.find("full") != std::string::npos ? ScanType::Full : ScanType::Quick;
            if (kind == "running") {
                const auto report = reports->Add();
                report->ScanType(type);
                ids.push_back(report->Id());
                continue;
            }
            const auto report = FinishedReport(*reports, type);
            if (kind.rfind("stopped", 0) == 0) report->ScanStopped();
            if (kind == "locked") report->Locked(true);
            ids.push_back(report->Id());
        }
        const auto newest = reports->Newest();
        const auto newestFull = reports->Newest(ScanType::Full);
        EXPECT_EQ(test.newest < 0 ? 0 : ids[test.newest], newest ? newest->Id() : 0);
        EXPECT_EQ(test.newestFull < 0 ? 0 : ids[test.newestFull], newestFull ? newestFull->Id() : 0);
    }
}

TEST_F(ReportsTest, DeleteSignalsTheIdsItCouldDelete) {
    auto director = MakeDirector();
    auto reports = director->Reports();
    std::vector<std::vector<std::uint64_t>> deleted;
    int allDeleted = 0;
    const boost::signals2::scoped_connection one =
        director->Signals()->ReportsDeleted([&](const std::vector<std::uint64_t>& ids) { deleted.push_back(ids); });
    const boost::signals2::scoped_connection all = director->Signals()->AllReportsDeleted([&] { ++allDeleted; });

    const auto first = FinishedReport(*reports);
    const auto second = FinishedReport(*reports);
    const auto third = FinishedReport(*reports);
    first->InfectedObjects()->Add();
    third->InfectedObjects()->Add();
    third->ScanStopped();

    // Nothing to delete raises nothing; ids without rows count as deleted, as they are gone either way.
    reports->Delete({});
    EXPECT_THAT(deleted, IsEmpty());
    reports->Delete({first->Id(), third->Id(), 999});
    EXPECT_THAT(deleted, ElementsAre(ElementsAre(first->Id(), third->Id(), 999u)));
    EXPECT_EQ(0u, first->InfectedObjects()->TotalCount());
    EXPECT_EQ(0u, third->InfectedObjects()->TotalCount());
    std::vector<boost::intrusive_ptr<CorvaneScannerHistory::IReport>> left;
    reports->Query(0, 10, left);
    EXPECT_THAT(Ids(left), ElementsAre(second->Id()));

    // Its stopped mark went with the report: a new report that reuses no id is unaffected, and the cancelled
    // scans table is empty again.
    sqlitepp::session check(DatabasePath().string());
    std::int64_t marks = -1;
    sqlitepp::statement count(check);
    count << "select count(*) from canceled_scans", sqlitepp::into(marks);
    ASSERT_TRUE(count.exec());
    EXPECT_EQ(0, marks);
    count.finalize();

    reports->DeleteAll();
    reports->DeleteAll();
    EXPECT_EQ(2, allDeleted);
    EXPECT_EQ(0u, reports->Count());
}

// The rows of one report as the file holds them: its stopped marks, paths not scanned and detections.
std::string RowsOf(std::uint64_t report) {
    sqlitepp::session check(
        CorvaneScannerHistory::Detail::DirectorImpl<CorvaneScannerHistory::IDirector>::DatabasePath().string());
    std::string rows;
    for (const char* table :
         {"canceled_scans where id", "paths_not_scanned where report_id", "infected_objects where report_id"}) {
        std::int64_t count = -1;
        sqlitepp::statement statement(check);
        statement << std::string("select count(*) from ") + table + " = :report", sqlitepp::into(count),
            sqlitepp::use(report);
        statement.exec();
        rows += (rows.empty() ? "" : " ") + std::to_string(count);
    }
    return rows;
}

// A report goes whole or not at all, and its id never comes back: the newest report, with a detection, a path not
// scanned and its stopped mark, is deleted while the store refuses to delete one of those rows (a trigger of the
// test's own refuses it, as a full disk or a damaged store would). The report is still there, whole; another user's
// next report gets an id of its own and none of its rows. Once the store takes the deletion the report goes with all
// of them. The earlier history deleted the report's row first and only logged what the later statements failed to
// delete, so the next report took the same id and carried those rows into its owner's report and share.
TEST_F(ReportsTest, ADeletionTheStoreRefusesLeavesTheReportWholeAndTheNextReportNewAndEmpty) {
    for (const char* refused : {"canceled_scans", "paths_not_scanned", "infected_objects"}) {
        SCOPED_TRACE(refused);
        boost::filesystem::remove_all(DatabasePath().parent_path());
        auto director = MakeDirector();
        const auto reports = director->Reports();
        FinishedReport(*reports)->Owner(1001);
        const auto newest = FinishedReport(*reports);
        newest->Owner(1001);
        newest->InfectedObjects()->Add()->ObjectPath(L"/home/a/eicar.com");
        newest->AddPathNotScanned({L"/home/a/private", NotScannedReason::NotReadable});
        newest->ScanStopped();
        const std::uint64_t id = newest->Id();
        ASSERT_EQ(RowsOf(id), "1 1 1");
        int announced = 0;
        const boost::signals2::scoped_connection deleted =
            director->Signals()->ReportsDeleted([&](const std::vector<std::uint64_t>&) { ++announced; });
        {
            sqlitepp::session store(DatabasePath().string());
            store.exec(std::string("create trigger refuse before delete on ") + refused +
                       " begin select raise(abort, 'the store refuses'); end");
        }

        EXPECT_THROW(reports->Delete({id}), CorvaneCommon::StoreWriteFailed);
        EXPECT_EQ(announced, 0);
        ASSERT_TRUE(reports->Find(id)) << "the report is still there";
        EXPECT_EQ(RowsOf(id), "1 1 1") << "with every row of its own";
        const auto others = FinishedReport(*reports);
        others->Owner(1002);
        EXPECT_GT(others->Id(), id) << "a new id";
        EXPECT_EQ(RowsOf(others->Id()), "0 0 0");
        EXPECT_EQ(others->InfectedObjects()->TotalCount(), 0u);
        EXPECT_THAT(others->PathsNotScanned(), IsEmpty());
        EXPECT_EQ(others->End(), CorvaneScannerHistory::ScanEnd::Whole);

        {
            sqlitepp::session store(DatabasePath().string());
            store.exec("drop trigger refuse");
        }
        reports->Delete({others->Id()});
        reports->Delete({id});
        EXPECT_EQ(announced, 2);
        EXPECT_FALSE(reports->Find(id));
        EXPECT_EQ(RowsOf(id), "0 0 0") << "gone with all its rows";
        EXPECT_GT(FinishedReport(*reports)->Id(), others->Id()) << "the newest report's id, deleted, stays unused";
    }
}

// The tables of a history an earlier version wrote, whose keys gave ids again, with its reports 5 and 6.
void WriteEarlierHistory(sqlitepp::session& old) {
    old.exec(
        "create table reports(id integer primary key, scan_mode integer, scan_type integer, start_time text, "
        "end_time text, locked integer, owner integer, not_readable integer);"
        "create table canceled_scans(id integer primary key);"
        "create table paths_not_scanned(report_id integer, path text, reason integer, count integer);"
        "create table infected_objects(id integer primary key, report_id integer, object_type integer, "
        "object_path text, parent_containers text,inner_object text, object_status integer, threat_type integer, "
        "threat_name text, scan_action integer);"
        "insert into reports values(5, 0, 1, '20150101T000000', '20150101T001000', 0, 1001, 0);"
        "insert into reports values(6, 0, 2, '20150102T000000', '20150102T001000', 0, 1002, 0);");
}

// A history an earlier version wrote, whose ids came back and whose deletion left the rows of a report 9 behind:
// it opens with its reports and their rows, the rows without a report are gone, the next report's id is past every id
// the file named, and from then on a report goes whole and no id comes back.
TEST_F(ReportsTest, AnEarlierHistoryMovesForwardKeepingItsReportsAndGivesNoIdTwice) {
    boost::filesystem::create_directories(DatabasePath().parent_path());
    {
        sqlitepp::session old(DatabasePath().string());
        WriteEarlierHistory(old);
        old.exec(
            "insert into canceled_scans values(6), (9);"
            "insert into paths_not_scanned values(6, '/srv/gone', 2, 0), (9, '/home/b/left', 3, 0);"
            "insert into infected_objects values(11, 5, 0, '/home/a/x.com', '', '', 3, 0, 'EICAR', 0);"
            "insert into infected_objects values(12, 9, 0, '/home/b/left.com', '', '', 3, 0, 'EICAR', 0);");
    }
    auto director = MakeDirector();
    const auto reports = director->Reports();
    EXPECT_EQ(reports->Count(), 2u);
    const auto five = reports->Find(5);
    ASSERT_TRUE(five);
    EXPECT_EQ(five->Owner(), 1001u);
    ASSERT_EQ(five->InfectedObjects()->TotalCount(), 1u);
    EXPECT_EQ(five->InfectedObjects()->Find(11)->ObjectPath(), L"/home/a/x.com");
    EXPECT_EQ(reports->Find(6)->End(), CorvaneScannerHistory::ScanEnd::Stopped);
    EXPECT_EQ(reports->Find(6)->PathsNotScanned().size(), 1u);
    EXPECT_EQ(RowsOf(9), "0 0 0") << "the rows left without their report went";

    const auto next = FinishedReport(*reports);
    EXPECT_EQ(next->Id(), 10u) << "past the report 9 the rows named";
    EXPECT_GT(next->InfectedObjects()->Add()->Id(), 12u);
    reports->Delete({next->Id()});
    EXPECT_EQ(FinishedReport(*reports)->Id(), 11u);
    reports->Delete({6});
    EXPECT_EQ(RowsOf(6), "0 0 0");
    EXPECT_THAT(Logged(Logger::LevelError, L""), IsEmpty());
}

// An earlier history on a disk that fills while it is brought up to date (its detections, copied to give each id once,
// need more room than is left) stays closed: no reports, its writes refused with why, told once in the log, the file
// as it was (no step half made, the old keys kept). The next opening with room brings it up to date: no id is given
// twice, the newest report's included. Root-only: the data folder lies on a small file system of the test's own.
TEST_F(ReportsTest, AnEarlierHistoryThatCannotMoveForwardOnAFullDiskStaysClosedUntilAnOpeningWithRoom) {
    const CorvaneTestSupport::SmallFileSystem small(folder_.Path() / "small", 32 * 1024 * 1024);
    if (!small.Mounted()) GTEST_SKIP() << small.Why();
    small.Run([&](const boost::filesystem::path& root) {
        const CorvaneTestSupport::ScopedEnvironment appdata("CORVANE_COMMON_APPDATA", (root / "data").string());
        boost::filesystem::create_directories(DatabasePath().parent_path());
        // Whether the detections' keys give each id once.
        const auto keys = [] {
            sqlitepp::session check(DatabasePath().string());
            std::string sql;
            sqlitepp::statement statement(check);
            statement << "select sql from sqlite_master where name = 'infected_objects'", sqlitepp::into(sql);
            statement.exec();
            return sql.find("autoincrement") != std::string::npos;
        };
        {
            sqlitepp::session old(DatabasePath().string());
            WriteEarlierHistory(old);
            old.exec("insert into paths_not_scanned values(9, '/home/b/left', 3, 0)");
            old.exec("begin");
            sqlitepp::statement add(old);
            const std::string path = "/home/a/" + std::string(200, 'p');
            // The key an earlier table gives: one past the largest, 1 to 16,000 here.
            add << "insert into infected_objects values(null, 5, 0, :path, '', '', 3, 0, 'EICAR', 0)",
                sqlitepp::use(path);
            for (int row = 0; row < 16000; ++row) add.exec();
            add.finalize();
            old.exec("commit");
        }
        ASSERT_FALSE(keys());
        // What is left of the disk (and the room the store holds in its log) takes the columns and the indexes, not a
        // copy of the detections.
        CorvaneTestSupport::SmallFileSystem::Fill(root / "filler");
        const boost::filesystem::path filler = root / "filler";
        boost::filesystem::resize_file(filler, boost::filesystem::file_size(filler) - 3 * 1024 * 1024);

        const std::string closed =
            "the scan history could not be brought up to date (the service's data disk is full): it stays closed "
            "until the service's next start";
        {
            const auto director = MakeDirector();
            EXPECT_FALSE(director->Reports()) << "nothing is read or written on the old schema";
            EXPECT_EQ(director->Closed(), closed);
            EXPECT_EQ(Logged(Logger::LevelError, StringHelper::ToWide(closed)).size(), 1u) << "told once";
        }
        EXPECT_FALSE(keys()) << "the step that failed was taken back whole";

        // The next opening, with room: the history moves forward and gives no id twice.
        boost::filesystem::remove(filler);
        const auto director = MakeDirector();
        EXPECT_EQ(director->Closed(), "");
        const auto reports = director->Reports();
        ASSERT_TRUE(reports);
        EXPECT_TRUE(keys());
        EXPECT_EQ(reports->Count(), 2u);
        ASSERT_TRUE(reports->Find(5));
        EXPECT_EQ(reports->Find(5)->InfectedObjects()->TotalCount(), 16000u);
        const auto next = FinishedReport(*reports);
        EXPECT_EQ(next->Id(), 10u) << "past the report 9 the rows named";
        reports->Delete({next->Id()});
        EXPECT_EQ(FinishedReport(*reports)->Id(), 11u) << "the deleted newest report's id is not given again";
        EXPECT_GT(reports->Find(5)->InfectedObjects()->Add()->Id(), 16000u);
    });
}

// What the history keeps for each owner: at ReportsPerOwner reports the owner's oldest finished report without a
// waiting threat goes for the new one (a report whose threats were ignored, cleaned or never there), never one whose
// threat still waits, a locked one or another owner's; when every one left waits there is no room.
TEST_F(ReportsTest, AnOwnersOldestReportsWithoutWaitingThreatsMakeRoomAndNoOtherReportGoes) {
    using CorvaneScannerHistory::IReports;
    auto director = MakeDirector();
    auto reports = director->Reports();
    std::vector<std::vector<std::uint64_t>> deleted;
    const boost::signals2::scoped_connection connection =
        director->Signals()->ReportsDeleted([&](const std::vector<std::uint64_t>& ids) { deleted.push_back(ids); });
    const auto owned = [&](std::uint32_t owner) {
        const auto report = FinishedReport(*reports);
        report->Owner(owner);
        return report->Id();
    };
    const auto detection = [&](std::uint64_t report, ObjectStatus::Enum status,
                               CorvaneAntiMalwareEngine::ScanAction::Enum action) {
        const auto object = reports->Find(report)->InfectedObjects()->Add();
        object->ObjectPath(L"/home/nobody/eicar.com");
        object->ObjectStatus(status);
        object->ScanAction(action);
    };
    const std::uint64_t another = owned(1000);
    const std::uint64_t waiting = owned(65534);
    detection(waiting, ObjectStatus::Infected, CorvaneAntiMalwareEngine::ScanAction::QuarMoveArch);
    const std::uint64_t ignored = owned(65534);
    detection(ignored, ObjectStatus::Infected, CorvaneAntiMalwareEngine::ScanAction::Skip);
    const std::uint64_t cleaned = owned(65534);
    detection(cleaned, ObjectStatus::Moved, CorvaneAntiMalwareEngine::ScanAction::QuarMoveArch);
    const auto running = reports->Add();
    running->Owner(65534);
    for (std::uint64_t index = 4; index < IReports::ReportsPerOwner - 1; ++index) owned(65534);

    // Below the bound nothing goes.
    IReports::Room room = reports->MakeRoomFor(65534);
    EXPECT_TRUE(room.report);
    EXPECT_EQ(IReports::DetectionsPerOwner - 3, room.detections);
    EXPECT_THAT(deleted, IsEmpty());

    owned(65534);  // the 100th
    room = reports->MakeRoomFor(65534);
    EXPECT_TRUE(room.report);
    ASSERT_EQ(1u, deleted.size());
    EXPECT_THAT(deleted[0], ElementsAre(ignored)) << "the oldest without a waiting threat";
    EXPECT_TRUE(reports->Find(waiting));
    EXPECT_TRUE(reports->Find(running->Id()));
    EXPECT_TRUE(reports->Find(another));

    // The cleaned report goes next; once every report left of the owner's waits there is no room, and nothing
    // more goes.
    for (std::uint64_t id = 1; id <= 2 * IReports::ReportsPerOwner; ++id)
        if (const auto report = reports->Find(id);
            report && report->Owner() == 65534 && id != waiting && id != running->Id() && id != cleaned)
            detection(id, ObjectStatus::Suspicious, CorvaneAntiMalwareEngine::ScanAction::Disinfect);
    for (int more = 0; more < 2; ++more)
        detection(owned(65534), ObjectStatus::Infected, CorvaneAntiMalwareEngine::ScanAction::Delete);
    deleted.clear();
    room = reports->MakeRoomFor(65534);
    EXPECT_THAT(deleted, ElementsAre(ElementsAre(cleaned)));
    EXPECT_FALSE(room.report);
    EXPECT_EQ(IReports::ReportsPerOwner, [&] {
        std::vector<boost::intrusive_ptr<CorvaneScannerHistory::IReport>> listed;
        reports->Query(0, UINT64_MAX, listed);
        return static_cast<std::uint64_t>(std::count_if(listed.begin(), listed.end(),
                                                        [](const auto& report) { return report->Owner() == 65534; })) +
               1;  // the running one, not listed
    }());
    EXPECT_TRUE(reports->MakeRoomFor(1000).report) << "another owner's share is its own";
}

// The detections of an owner's reports count as well, by number and by the bytes of their texts. Before a scan the
// owner's oldest finished reports make way until half of each is free, what one scan may record, not only once the
// share is full: an owner just short of its share would otherwise start scans that end at their first find. A report
// whose threat waits never goes.
TEST_F(ReportsTest, BeforeAScanTheOwnersOldestFinishedReportsMakeWayForHalfItsShare) {
    using CorvaneScannerHistory::IReports;
    auto director = MakeDirector();
    auto reports = director->Reports();
    const auto first = FinishedReport(*reports);
    first->Owner(65534);
    const auto second = FinishedReport(*reports);
    second->Owner(65534);
    second->InfectedObjects()->Add();
    // Rows written straight into the file (quarantined detections): thousands through the objects take long.
    const auto moved = [&](std::uint64_t report, std::uint64_t count, const std::string& path) {
        sqlitepp::session database(DatabasePath().string());
        database.exec("begin");
        for (std::uint64_t index = 0; index < count; ++index) {
            sqlitepp::statement insert(database);
            insert << "insert into infected_objects(report_id, object_path, object_status, scan_action) values "
                      "(:report, :path, :moved, 7)",
                sqlitepp::use(report), sqlitepp::use(path),
                sqlitepp::use(static_cast<std::int32_t>(ObjectStatus::Moved));
            insert.exec();
        }
        database.exec("commit");
    };
    const std::uint64_t half = IReports::DetectionsPerOwner / 2;
    moved(first->Id(), half - 1, "/home/nobody/f");
    IReports::Room room = reports->MakeRoomFor(65534);
    EXPECT_TRUE(reports->Find(first->Id())) << "half of the detections' share is free";
    EXPECT_TRUE(room.report);
    EXPECT_EQ(IReports::DetectionsPerOwner - half, room.detections);

    second->InfectedObjects()->Add();
    room = reports->MakeRoomFor(65534);
    EXPECT_FALSE(reports->Find(first->Id())) << "the oldest report went for a scan's room";
    EXPECT_TRUE(reports->Find(second->Id()));
    EXPECT_EQ(IReports::DetectionsPerOwner - 2, room.detections);

    // By bytes, the case of detections of long paths: finished reports just short of the owner's byte share make way.
    const std::uint64_t bytes = IReports::DetectionBytesPerOwner;
    const auto full = FinishedReport(*reports);
    full->Owner(4242);
    moved(full->Id(), 1, "/home/long/" + std::string(bytes - 100 - 11, 'p'));
    room = reports->MakeRoomFor(4242);
    EXPECT_FALSE(reports->Find(full->Id()));
    EXPECT_EQ(bytes, room.bytes);

    // A waiting detection of a path as long as the owner's whole share leaves no room, and its report stays.
    const auto wide = FinishedReport(*reports);
    wide->Owner(1000);
    const auto object = wide->InfectedObjects()->Add();
    object->ObjectPath(L"/srv/" + std::wstring(bytes, L'p'));
    object->ObjectStatus(ObjectStatus::Infected);
    object->ScanAction(CorvaneAntiMalwareEngine::ScanAction::QuarMoveArch);
    room = reports->MakeRoomFor(1000);
    EXPECT_TRUE(room.report);
    EXPECT_EQ(0u, room.bytes);
    EXPECT_TRUE(reports->Find(wide->Id())) << "a waiting threat's report never goes";
}

// Four users whose waiting threats each hold nearly their own share together hold nearly all the users' total: a fifth
// user, who holds nothing, has only what the total leaves, told as the users' total's; root's room is its own, and the
// service's too. A user's detections deleted give the room back to all.
TEST_F(ReportsTest, TheUsersTogetherHoldNoMoreThanTheirTotalAndRootIsNoUser) {
    using CorvaneScannerHistory::IReports;
    auto director = MakeDirector();
    auto reports = director->Reports();
    const boost::filesystem::path data = CorvaneCommon::DataFolder();
    const std::uint64_t share = std::min(IReports::DetectionBytesPerOwner,
                                         CorvaneCommon::UserBytesOn(CorvaneCommon::UserStore::ScanHistory, data));
    const std::uint64_t total = CorvaneCommon::UsersBytesOn(CorvaneCommon::UserStore::ScanHistory, data);
    ASSERT_EQ(total, 4 * CorvaneCommon::UserBytesOn(CorvaneCommon::UserStore::ScanHistory, data));
    ASSERT_GT(share, 8192u);
    std::vector<std::uint64_t> held;
    for (std::uint32_t owner = 2001; owner <= 4 + 2000; ++owner) {
        const auto report = FinishedReport(*reports);
        report->Owner(owner);
        const auto object = report->InfectedObjects()->Add();
        object->ObjectPath(L"/" + std::wstring(total / 4 - 1024 - 1, L'p'));
        object->ObjectStatus(ObjectStatus::Infected);
        object->ScanAction(CorvaneAntiMalwareEngine::ScanAction::QuarMoveArch);
        held.push_back(report->Id());
    }
    IReports::Room room = reports->MakeRoomFor(2005);
    EXPECT_TRUE(room.report);
    EXPECT_TRUE(room.usersTotal) << "the total, not the user's own share, bounds the fifth user";
    EXPECT_LE(room.bytes, 4096u);
    for (const std::uint32_t machine : {0u, static_cast<std::uint32_t>(::geteuid())}) {
        room = reports->MakeRoomFor(machine);
        EXPECT_FALSE(room.usersTotal) << machine;
        EXPECT_GT(room.bytes, 4096u) << machine;
    }

    reports->Delete({held.front()});
    room = reports->MakeRoomFor(2005);
    EXPECT_FALSE(room.usersTotal) << "a user's deleted report is room for all users";
    EXPECT_EQ(room.bytes, share);
}

// On a new database, before any report object was made, deleting still deletes the reports and signals: the
// detections' table, which the deletion names, is there from the opening.
TEST_F(ReportsTest, DeletingBeforeAnyReportObjectExistedStillSignals) {
    auto director = MakeDirector();
    auto reports = director->Reports();
    int allDeleted = 0;
    std::vector<std::vector<std::uint64_t>> deleted;
    const boost::signals2::scoped_connection all = director->Signals()->AllReportsDeleted([&] { ++allDeleted; });
    const boost::signals2::scoped_connection one =
        director->Signals()->ReportsDeleted([&](const std::vector<std::uint64_t>& ids) { deleted.push_back(ids); });

    reports->DeleteAll();
    reports->Delete({5});
    EXPECT_FALSE(reports->FindByInfectedObjectId(1));
    EXPECT_EQ(1, allDeleted);
    EXPECT_THAT(deleted, ElementsAre(ElementsAre(5u)));
    // The detections' table is made at the opening, which the deletion's trigger names.
    EXPECT_THAT(Logged(Logger::LevelError, L""), IsEmpty());
    EXPECT_THAT(Logged(Logger::LevelInfo, L"no such table"), IsEmpty());
}

TEST_F(ReportsTest, FindAndFindByInfectedObjectId) {
    auto director = MakeDirector();
    auto reports = director->Reports();
    EXPECT_FALSE(reports->Find(0));
    const auto report = FinishedReport(*reports);
    const auto detection = report->InfectedObjects()->Add();
    const auto found = reports->Find(report->Id());
    ASSERT_TRUE(found);
    // Every look-up makes its own object over the same row.
    EXPECT_NE(report.get(), found.get());
    EXPECT_EQ(report->Id(), reports->FindByInfectedObjectId(detection->Id())->Id());
    EXPECT_FALSE(reports->FindByInfectedObjectId(detection->Id() + 1));
    EXPECT_EQ(director->Reports().get(), reports.get());
    EXPECT_EQ(director->Signals().get(), director->Signals().get());
}

// A database from before reports had a scan mode, an owner and a count of what the scan's user could not read
// gains the columns; its rows read them as Manual, an unknown owner and 0. A database that has them is left alone.
TEST_F(ReportsTest, OldDatabaseGainsTheScanModeColumn) {
    boost::filesystem::create_directories(DatabasePath().parent_path());
    {
        sqlitepp::session old(DatabasePath().string());
        old.exec(
            "create table reports(id integer primary key, scan_type integer, start_time text, end_time text, locked "
            "integer);"
            "insert into reports values(7, 1, '20150101T000000', '20150101T001000', 0)");
    }
    // The second start finds the column and keeps what the first one wrote into it.
    for (const auto mode : {CorvaneCommon::ScanMode::Manual, CorvaneCommon::ScanMode::Automatic}) {
        auto director = MakeDirector();
        const auto report = director->Reports()->Find(7);
        ASSERT_TRUE(report);
        EXPECT_EQ(mode, report->ScanMode());
        EXPECT_EQ(ScanType::Full, report->ScanType());
        // Nor did it keep owners or counts: an unknown owner, nothing left out.
        if (mode == CorvaneCommon::ScanMode::Manual) {
            EXPECT_EQ(report->Owner(), CorvaneScannerHistory::IReport::UnknownOwner);
            EXPECT_EQ(report->NotReadableByCaller(), 0u);
            report->Owner(0xFFFFFFFFu);
            report->NotReadableByCaller(0x100000007ull);
        }
        EXPECT_EQ(report->Owner(), 0xFFFFFFFFu) << "the service's own scans keep their owner";
        EXPECT_EQ(report->NotReadableByCaller(), 0x100000007ull);
        report->ScanMode(CorvaneCommon::ScanMode::Automatic);
        EXPECT_EQ(CorvaneCommon::ScanMode::Automatic, report->ScanMode());
        EXPECT_EQ(1u, director->Reports()->Count());
    }
    EXPECT_THAT(Logged(Logger::LevelError, L""), IsEmpty());
}

// A database from before reports kept how their scan ended, what it covered and what it did not scan gains them:
// a row among the stopped scans reads Stopped, any other Whole; both read 0 files, no archive left closed and no
// path left out. A stopped
// scan is never a whole one, whatever is written later, unless its end is written.
TEST_F(ReportsTest, OldDatabaseReadsItsStoppedScansAsStopped) {
    boost::filesystem::create_directories(DatabasePath().parent_path());
    {
        sqlitepp::session old(DatabasePath().string());
        old.exec(
            "create table reports(id integer primary key, scan_mode integer, scan_type integer, start_time text, "
            "end_time text, locked integer, owner integer, not_readable integer);"
            "create table canceled_scans(id integer primary key);"
            "insert into reports values(7, 0, 1, '20150101T000000', '20150101T001000', 0, 0, 0);"
            "insert into reports values(8, 0, 1, '20150101T000000', '20150101T001000', 0, 0, 0);"
            "insert into canceled_scans values(8)");
    }
    auto director = MakeDirector();
    const auto whole = director->Reports()->Find(7);
    const auto stopped = director->Reports()->Find(8);
    ASSERT_TRUE(whole && stopped);
    EXPECT_EQ(CorvaneScannerHistory::ScanEnd::Whole, whole->End());
    EXPECT_EQ(CorvaneScannerHistory::ScanEnd::Stopped, stopped->End());
    EXPECT_EQ(0u, stopped->FilesScanned());
    EXPECT_EQ(0u, whole->ArchivesNotOpened());
    EXPECT_EQ(L"", stopped->Failure()) << "an older report names no failure";
    EXPECT_THAT(stopped->PathsNotScanned(), IsEmpty());

    stopped->End(CorvaneScannerHistory::ScanEnd::EndedEarly);
    stopped->FilesScanned(18);
    whole->ArchivesNotOpened(2);
    stopped->Failure(L"the engine could not scan the files it was given");
    stopped->AddPathNotScanned({L"/srv/excluded", CorvaneScannerHistory::NotScannedReason::Excluded});
    EXPECT_EQ(CorvaneScannerHistory::ScanEnd::EndedEarly, stopped->End());
    EXPECT_EQ(18u, stopped->FilesScanned());
    EXPECT_EQ(2u, whole->ArchivesNotOpened());
    EXPECT_EQ(L"the engine could not scan the files it was given", stopped->Failure());
    EXPECT_FALSE(stopped->WriteFailed());
    EXPECT_FALSE(whole->WriteFailed());
    EXPECT_THAT(Logged(Logger::LevelError, L""), IsEmpty());
}

// A database from before a path not scanned could stand for many files gains the count: its lines read 0, and a
// line of files past a bound or left at the time bound keeps its count, beside a path of its own.
TEST_F(ReportsTest, OldDatabaseGainsTheCountOfPathsNotScanned) {
    using CorvaneScannerHistory::NotScannedReason;
    using CorvaneScannerHistory::PathNotScanned;
    boost::filesystem::create_directories(DatabasePath().parent_path());
    {
        sqlitepp::session old(DatabasePath().string());
        old.exec(
            "create table reports(id integer primary key, scan_mode integer, scan_type integer, start_time text, "
            "end_time text, locked integer, owner integer, not_readable integer);"
            "create table paths_not_scanned(report_id integer, path text, reason integer);"
            "insert into reports values(7, 0, 1, '20150101T000000', '20150101T001000', 0, 0, 0);"
            "insert into paths_not_scanned values(7, '/srv/gone', 2)");
    }
    auto director = MakeDirector();
    const auto report = director->Reports()->Find(7);
    ASSERT_TRUE(report);
    report->AddPathNotScanned({L"65534", NotScannedReason::PastTheBound, 1949});
    report->AddPathNotScanned({L"", NotScannedReason::TimeBound, 0xFFFFFFFFFFull});
    report->AddPathNotScanned({L"/run/fifo", NotScannedReason::NotAFile, 0});
    EXPECT_FALSE(report->WriteFailed());
    EXPECT_EQ(report->PathsNotScanned(),
              (std::vector<PathNotScanned>{{L"/srv/gone", NotScannedReason::Missing, 0},
                                           {L"65534", NotScannedReason::PastTheBound, 1949},
                                           {L"", NotScannedReason::TimeBound, 0xFFFFFFFFFFull},
                                           {L"/run/fifo", NotScannedReason::NotAFile, 0}}));
    EXPECT_THAT(Logged(Logger::LevelError, L""), IsEmpty());
}

// A database from before detections kept their file's identity opens, its detections read an unknown identity
// and take one, and new detections are written as before.
TEST_F(ReportsTest, OldDatabaseGainsTheIdentityColumns) {
    boost::filesystem::create_directories(DatabasePath().parent_path());
    {
        sqlitepp::session old(DatabasePath().string());
        old.exec(
            "create table reports(id integer primary key, scan_mode integer, scan_type integer, start_time text, "
            "end_time text, locked integer);"
            "insert into reports values(7, 0, 2, '20150101T000000', '20150101T001000', 0);"
            "create table infected_objects(id integer primary key, report_id integer, object_type integer, "
            "object_path text, parent_containers text,inner_object text, object_status integer, threat_type "
            "integer, threat_name text, scan_action integer);"
            "insert into infected_objects values(3, 7, 0, '/old/eicar.com', null, null, 3, 0, 'Eicar', 9)");
    }
    auto director = MakeDirector();
    const auto objects = director->Reports()->Find(7)->InfectedObjects();
    const auto old = objects->Find(3);
    ASSERT_TRUE(old);
    EXPECT_FALSE(old->Identity().Known());
    EXPECT_EQ(L"/old/eicar.com", old->ObjectPath());
    CorvaneScannerHistory::FileIdentity identity;
    // Every bit of 64-bit numbers comes back.
    identity.Device = 0xFFFFFFFFFFFFFFF1ull;
    identity.Inode = 0x8000000000000002ull;
    identity.Kind = CorvaneScannerHistory::FileIdentity::ChangeTime;
    identity.Stamp = 1700000000123456789;
    old->Identity(identity);
    EXPECT_EQ(identity, old->Identity());
    EXPECT_FALSE(old->WriteFailed());
    const auto added = objects->Add();
    ASSERT_NE(0u, added->Id());
    added->ObjectPath(L"/new");
    EXPECT_EQ(L"/new", added->ObjectPath());
    EXPECT_FALSE(added->Identity().Known());
    EXPECT_EQ(2u, objects->TotalCount());
    // Nor did it keep why an object was not judged: the old row reads unknown, a new row keeps the reason.
    EXPECT_EQ(CorvaneScannerHistory::NotJudgedReason::Unknown, old->NotJudged());
    added->NotJudged(CorvaneScannerHistory::NotJudgedReason::TooLarge);
    EXPECT_EQ(CorvaneScannerHistory::NotJudgedReason::TooLarge, objects->Find(added->Id())->NotJudged());
    EXPECT_THAT(Logged(Logger::LevelError, L""), IsEmpty());
}

// A database that kept identities but not why an object was not judged gains that column alone.
TEST_F(ReportsTest, ADatabaseWithIdentitiesGainsTheReasonColumn) {
    boost::filesystem::create_directories(DatabasePath().parent_path());
    {
        sqlitepp::session old(DatabasePath().string());
        old.exec(
            "create table reports(id integer primary key, scan_mode integer, scan_type integer, start_time text, "
            "end_time text, locked integer);"
            "insert into reports values(7, 0, 2, '20150101T000000', '20150101T001000', 0);"
            "create table infected_objects(id integer primary key, report_id integer, object_type integer, "
            "object_path text, parent_containers text,inner_object text, object_status integer, threat_type "
            "integer, threat_name text, scan_action integer, object_device integer not null default 0, "
            "object_inode integer not null default 0, object_stamp_kind integer not null default 0, object_stamp "
            "integer not null default 0);"
            "insert into infected_objects values(3, 7, 0, '/old/large.iso', '', '', 0, 0, '', 1, 5, 6, 1, 9)");
    }
    auto director = MakeDirector();
    const auto old = director->Reports()->Find(7)->InfectedObjects()->Find(3);
    ASSERT_TRUE(old);
    EXPECT_EQ(6u, old->Identity().Inode);
    EXPECT_EQ(CorvaneScannerHistory::NotJudgedReason::Unknown, old->NotJudged());
    old->NotJudged(CorvaneScannerHistory::NotJudgedReason::TooDeep);
    EXPECT_EQ(CorvaneScannerHistory::NotJudgedReason::TooDeep, old->NotJudged());
    EXPECT_FALSE(old->WriteFailed());
    EXPECT_THAT(Logged(Logger::LevelError, L""), IsEmpty());
}

// The reports a scan or a clean still holds, and those a crash left locked, in id order; listed reports are not
// among them.
TEST_F(ReportsTest, QueryLockedListsEveryLockedReport) {
    auto director = MakeDirector();
    const auto reports = director->Reports();
    const auto scanning = reports->Add();
    const auto finished = FinishedReport(*reports);
    const auto cleaning = FinishedReport(*reports);
    cleaning->Locked(true);
    std::vector<boost::intrusive_ptr<CorvaneScannerHistory::IReport>> locked;
    reports->QueryLocked(locked);
    ASSERT_EQ(2u, locked.size());
    EXPECT_EQ(scanning->Id(), locked[0]->Id());
    EXPECT_EQ(cleaning->Id(), locked[1]->Id());
    (void)finished;
}

// A write that does not reach the database (here: the module and its database are gone) is kept as failed, so
// the scanner can tell that a report is not what it wrote.
TEST_F(ReportsTest, AWriteThatFailedIsKept) {
    auto director = MakeDirector();
    const auto report = director->Reports()->Add();
    const auto object = report->InfectedObjects()->Add();
    object->ObjectPath(L"/written");
    report->StartTime(L"20240102T030405");
    EXPECT_FALSE(object->WriteFailed());
    EXPECT_FALSE(report->WriteFailed());
    director.reset();
    object->ObjectStatus(ObjectStatus::Infected);
    report->EndTime(L"20240102T030410");
    EXPECT_TRUE(object->WriteFailed());
    EXPECT_TRUE(report->WriteFailed());
}

// With the history's disk full, a deletion, the deletion of all, a report's actions and a new report are refused with
// the full disk and announce nothing; one detection's action counts as a failed write with that reason, for its
// caller to tell. Root-only: the data folder lies on a small file system of the test's own.
TEST_F(ReportsTest, OnAFullDiskEveryChangeIsRefusedWithTheFullDiskAndAnnouncesNothing) {
    const CorvaneTestSupport::SmallFileSystem small(folder_.Path() / "small", 1024 * 1024);
    if (!small.Mounted()) GTEST_SKIP() << small.Why();
    small.Run([&](const boost::filesystem::path& root) {
        {
            const CorvaneTestSupport::ScopedEnvironment appdata("CORVANE_COMMON_APPDATA", (root / "filled").string());
            auto director = MakeDirector();
            const auto reports = director->Reports();
            const auto report = FinishedReport(*reports);
            const auto object = report->InfectedObjects()->Add();
            object->ObjectStatus(ObjectStatus::Infected);
            const CorvaneAntiMalwareEngine::ScanAction::Enum action = object->ScanAction();
            int announced = 0;
            const boost::signals2::scoped_connection connections[] = {
                director->Signals()->ReportsDeleted([&](const std::vector<std::uint64_t>&) { ++announced; }),
                director->Signals()->AllReportsDeleted([&] { ++announced; }),
                director->Signals()->NonProcessedInfectedObjectsScanActionChanged(
                    [&](std::uint64_t, CorvaneAntiMalwareEngine::ScanAction::Enum) { ++announced; })};
            CorvaneTestSupport::SmallFileSystem::FillWholly(root / "filler", root);

            const std::string full = ": the service's data disk is full";
            CorvaneTestSupport::ExpectEachRefused({
                {"a deletion", [&] { reports->Delete({report->Id()}); }, "the reports could not be deleted" + full},
                {"all reports", [&] { reports->DeleteAll(); }, "the reports could not be deleted" + full},
                {"the report's actions",
                 [&] { report->InfectedObjects()->NonProcessedAction(CorvaneAntiMalwareEngine::ScanAction::Delete); },
                 "the actions could not be stored" + full},
                {"a new report", [&] { reports->Add(); }, "the scan's report could not be stored" + full},
            });
            object->ScanAction(CorvaneAntiMalwareEngine::ScanAction::Delete);
            EXPECT_TRUE(object->WriteFailed());
            EXPECT_EQ(object->WriteFailure(), "the service's data disk is full");
            EXPECT_EQ(announced, 0);
            EXPECT_EQ(reports->Count(), 1u);
            EXPECT_EQ(reports->Find(report->Id())->InfectedObjects()->Find(object->Id())->ScanAction(), action);
        }
    });
}

}  // namespace
}  // namespace ScannerHistoryTests
