// IRpcScannerHistory over its socket, on the real scan history: reports and detections read remotely, scan
// actions changed, deletions behind the PIN lock with their callbacks, the age of the last system scan on the
// test's clock, and the export of a report written as the program that asked.

#include "ScanningTestSupport.h"

#include "RCF/Exception.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <functional>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace ScanningTests {
namespace {

using CorvaneAntiMalwareEngine::ObjectStatus;
using CorvaneAntiMalwareEngine::ScanAction;
using CorvaneCommon::ScanMode;
using CorvaneCommon::ScanType;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The tests fill the scan history directly through its own module, start the service with Serve(),
// and then check what a client program reads or changes over the socket. The fixture holds the
// same history that the service answers from, so reports added or deleted in a test body show up
// in later remote calls, and remote changes can be read back locally. Tests about announcements
// call Listen and then Connect on their program; the callbacks arrive as text lines in callbacks_,
// and a test has to wait for them before it compares them. Expected results are mostly written as
// tables of cases, with a trace naming the case that failed.
typedef ClientProgram<Kernel::RpcScannerHistoryData> HistoryProgram;

// Holds the history for the length of one test. A test body creates its HistoryProgram as a local,
// so the program is gone before the members its handlers write to.
class ScannerHistoryRpcTest : public ScanningFixture {
  protected:
    // reports_ is built from history_, which works because history_ is declared first: members are
    // initialised in the order of their declarations, not in the order of this list.
    ScannerHistoryRpcTest() : history_(UseScannerHistory()), reports_(history_->Reports()) {}

    // A report as a finished scan leaves it: listed unless still running, marked when the scan was stopped.
    boost::intrusive_ptr<CorvaneScannerHistory::IReport> AddReport(ScanType::Enum scanType, const std::wstring& end,
                                                                   bool stopped = false) {
        // Each setter changes the stored report one field at a time, so the order below matters:
        // the report is completed first and unlocked last.
        const auto report = reports_->Add();
        report->ScanMode(ScanMode::Automatic);
        report->ScanType(scanType);
        report->StartTime(L"20240101T000000");
        // A running scan has no end time yet.
        if (!end.empty()) report->EndTime(end);
        // A stopped scan still gets its end time and is still listed, but it does not count as a
        // finished scan: LastScan passes over it and SystemScanOld ignores it.
        if (stopped) report->ScanStopped();
        // Unlocking is what makes a report count as listed. With an empty end the report stays
        // locked, so ReportsCount and QueryReports leave it out, though QueryReport still finds it
        // by id.
        if (!end.empty()) report->Locked(false);
        return report;
    }

    // Adds one detection with fixed type, threat and container fields; status, action and path are
    // what the tests vary. The returned id lets a caller find the detection again, for example to
    // set the reason it was not judged, which this helper leaves alone.
    std::uint64_t AddDetection(CorvaneScannerHistory::IReport& report, ObjectStatus::Enum status,
                               ScanAction::Enum action, const std::wstring& path) {
        const auto object = report.InfectedObjects()->Add();
        object->ObjectType(CorvaneAntiMalwareEngine::ObjectType::File);
        object->ObjectPath(path);
        object->ParentContainers(L"/container.zip");
        object->InnerObject(L"inner.exe");
        object->ObjectStatus(status);
        object->ThreatType(CorvaneAntiMalwareEngine::ThreatType::Rootkit);
        object->ThreatName(L"Threat of " + path);
        object->ScanAction(action);
        return object->Id();
    }

    // Registers a handler for each signal the tests look at and turns it into one line of text, so
    // that order and arguments can be compared together. The handlers capture the fixture, so it
    // must outlive the program. Called before Connect, so no announcement can arrive without a
    // handler.
    void Listen(HistoryProgram& program) {
        program.receiver.on<CorvaneServiceKernel::IRpcScannerHistorySignal::Method::AllReportsDeleted>(
            [this] { callbacks_.Add("AllReportsDeleted"); });
        program.receiver.on<CorvaneServiceKernel::IRpcScannerHistorySignal::Method::ReportsDeleted>(
            [this](const std::vector<std::uint64_t>& ids) { callbacks_.Add("ReportsDeleted " + Ids(ids)); });
        program.receiver.on<CorvaneServiceKernel::IRpcScannerHistorySignal::Method::ReportAdded>(
            [this](std::uint64_t id) { callbacks_.Add("ReportAdded " + std::to_string(id)); });
        program.receiver.on<CorvaneServiceKernel::IRpcScannerHistorySignal::Method::InfectedObjectScanActionChanged>(
            [this](std::uint64_t id, ScanAction::Enum action) {
                // The action is written as its number, since it is a plain enum: a change to
                // Delete ends in 5 and one to Disinfect in 3, as the expected lines further down
                // show.
                callbacks_.Add("InfectedObjectScanActionChanged " + std::to_string(id) + " " + std::to_string(action));
            });
        program.receiver
            .on<CorvaneServiceKernel::IRpcScannerHistorySignal::Method::NonProcessedInfectedObjectsScanActionChanged>(
                [this](std::uint64_t id, ScanAction::Enum action) {
                    callbacks_.Add("NonProcessedInfectedObjectsScanActionChanged " + std::to_string(id) + " " +
                                   std::to_string(action));
                });
    }

    // What is in a folder, by name.
    static std::vector<std::string> Names(const boost::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : boost::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives entries in no particular order, so without sorting, two
        // listings of an unchanged folder might compare as different.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Must stay declared above reports_, which is initialised from it.
    const boost::intrusive_ptr<CorvaneScannerHistory::IDirector> history_;
    const boost::intrusive_ptr<CorvaneScannerHistory::IReports> reports_;
    Callbacks callbacks_;
};

// Covers reading: paging of reports, lookup by id, the count and list of each kind of detection,
// and the questions about the last scan. The seven detections are chosen so that each kind has at
// least one member and two of them (/a and /g) share the kind "not processed".
TEST_F(ScannerHistoryRpcTest, ReportsAndTheirDetectionsAreReadRemotely) {
    const auto quick = AddReport(ScanType::Quick, L"20240102T101010");
    const auto full = AddReport(ScanType::Full, L"20240103T101010.250000");
    const auto running = AddReport(ScanType::Custom, L"");
    const auto stopped = AddReport(ScanType::Quick, L"20240104T101010", true);
    const std::uint64_t infected = AddDetection(*full, ObjectStatus::Infected, ScanAction::QuarMove, L"/a");
    AddDetection(*full, ObjectStatus::Suspicious, ScanAction::Skip, L"/b");
    AddDetection(*full, ObjectStatus::MovedReboot, ScanAction::QuarMove, L"/c");
    const std::uint64_t notJudged = AddDetection(*full, ObjectStatus::ScanFailed, ScanAction::None, L"/d");
    // The reason is set afterwards through the id. It comes back to the client as text in
    // ExtraText, checked below as "TooDeep".
    full->InfectedObjects()->Find(notJudged)->NotJudged(CorvaneScannerHistory::NotJudgedReason::TooDeep);
    AddDetection(*full, ObjectStatus::DeletedReboot, ScanAction::Delete, L"/e");
    AddDetection(*full, ObjectStatus::Disinfected, ScanAction::Disinfect, L"/f");
    AddDetection(*full, ObjectStatus::Infected, ScanAction::Delete, L"/g");
    full->ArchivesNotOpened(4);
    Serve();
    HistoryProgram program;
    EXPECT_TRUE(program.client.Initialized());

    EXPECT_EQ(program.client.ReportsCount(), 3u) << "a running scan's report is not listed";
    std::vector<Kernel::ScannerHistoryReport> reports(1);
    // A recognisable entry already in the vector shows that a query adds to the list it is sent
    // and does not replace it.
    reports[0].Id = 77;
    // Three reports are listed, so offsets 0, 2 and 3 with a limit of 2 give two, one and no
    // reports. With the entry sent along, that makes 1 + 2 + 1 + 0 = 4. An offset at the end is no
    // error.
    program.client.QueryReports(0, 2, reports);
    program.client.QueryReports(2, 2, reports);
    program.client.QueryReports(3, 2, reports);
    ASSERT_EQ(reports.size(), 4u) << "pages are appended to what the program sent";
    EXPECT_EQ(reports[0].Id, 77u);
    EXPECT_EQ(reports[1].Id, quick->Id());
    EXPECT_EQ(reports[2].Id, full->Id());
    EXPECT_EQ(reports[3].Id, stopped->Id());
    EXPECT_EQ(reports[2].ScanMode, ScanMode::Automatic);
    EXPECT_EQ(reports[2].ScanType, ScanType::Full);
    EXPECT_EQ(reports[2].StartTime, L"20240101T000000");
    EXPECT_EQ(reports[2].EndTime, L"20240103T101010.250000");
    EXPECT_EQ(reports[2].ArchivesNotOpened, 4u);
    EXPECT_EQ(reports[1].ArchivesNotOpened, 0u);

    Kernel::ScannerHistoryReport one;
    program.client.QueryReport(running->Id(), one);
    EXPECT_EQ(one.Id, running->Id()) << "found by id although not listed";
    EXPECT_EQ(one.EndTime, L"");
    // An unknown id raises no error; the record comes back as it was sent. The marker in StartTime
    // would be lost if the service answered with an empty record.
    Kernel::ScannerHistoryReport untouched;
    untouched.StartTime = L"as sent";
    program.client.QueryReport(999, untouched);
    EXPECT_EQ(untouched.StartTime, L"as sent");

    // Ties one remote count call to its list call and to the paths both must agree on, so one loop
    // can put all seven kinds through the same checks.
    struct Kind {
        const char* name;
        std::function<std::uint64_t(std::uint64_t)> count;
        std::function<void(std::uint64_t, std::uint64_t, std::uint64_t,
                           std::vector<Kernel::ScannerHistoryInfectedObject>&)>
            list;
        std::vector<std::wstring> paths;
    };
    auto& client = program.client;
    // The lambdas hold the client by reference, so this table must not outlive the program. Their
    // auto parameters take their types from the std::function signatures in Kind.
    const Kind kinds[] = {
        {"total",
         [&](std::uint64_t id) { return client.TotalInfectedObjectsCount(id); },
         [&](auto id, auto offset, auto limit, auto& objects) {
             client.QueryTotalInfectedObjects(id, offset, limit, objects);
         },
         {L"/a", L"/b", L"/c", L"/d", L"/e", L"/f", L"/g"}},
        {"not processed",
         [&](std::uint64_t id) { return client.NonProcessedInfectedObjectsCount(id); },
         [&](auto id, auto offset, auto limit, auto& objects) {
             client.QueryNonProcessedInfectedObjects(id, offset, limit, objects);
         },
         {L"/a", L"/g"}},
        {"ignored",
         [&](std::uint64_t id) { return client.IgnoredInfectedObjectsCount(id); },
         [&](auto id, auto offset, auto limit, auto& objects) {
             client.QueryIgnoredInfectedObjects(id, offset, limit, objects);
         },
         {L"/b"}},
        {"quarantined",
         [&](std::uint64_t id) { return client.QuarantinedInfectedObjectsCount(id); },
         [&](auto id, auto offset, auto limit, auto& objects) {
             client.QueryQuarantinedInfectedObjects(id, offset, limit, objects);
         },
         {L"/c"}},
        {"failed",
         [&](std::uint64_t id) { return client.FailedInfectedObjectsCount(id); },
         [&](auto id, auto offset, auto limit, auto& objects) {
             client.QueryFailedInfectedObjects(id, offset, limit, objects);
         },
         {L"/d"}},
        {"deleted",
         [&](std::uint64_t id) { return client.DeletedInfectedObjectsCount(id); },
         [&](auto id, auto offset, auto limit, auto& objects) {
             client.QueryDeletedInfectedObjects(id, offset, limit, objects);
         },
         {L"/e"}},
        {"disinfected",
         [&](std::uint64_t id) { return client.DisinfectedObjectsCount(id); },
         [&](auto id, auto offset, auto limit, auto& objects) {
             client.QueryDisinfectedObjects(id, offset, limit, objects);
         },
         {L"/f"}},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // Fetches one page of the full scan's detections and keeps only the paths. The vector
        // starts empty on each call, so pages do not pile up here as they did in the report query
        // above.
        const auto paths = [&](std::uint64_t offset, std::uint64_t limit) {
            std::vector<Kernel::ScannerHistoryInfectedObject> objects;
            kind.list(full->Id(), offset, limit, objects);
            std::vector<std::wstring> listed;
            for (const auto& object : objects) listed.push_back(object.ObjectPath);
            return listed;
        };
        // Every list pages, the lists of one kind too (the module gives those whole): offset 1 and limit 2 give
        // the second and third of the kind.
        EXPECT_EQ(paths(0, 100), kind.paths);
        // The clamping with min keeps the expected range valid for short kinds. "total" gives
        // elements 1 and 2, /b and /c; "not processed" has two, so min(3, 2) leaves just /g; a
        // kind with one path gives the range 1 to 1, an empty page.
        EXPECT_EQ(paths(1, 2),
                  std::vector<std::wstring>(kind.paths.begin() + std::min<std::size_t>(1, kind.paths.size()),
                                            kind.paths.begin() + std::min<std::size_t>(3, kind.paths.size())));
        EXPECT_EQ(kind.count(full->Id()), kind.paths.size());
        EXPECT_EQ(kind.count(quick->Id()), 0u);
        EXPECT_EQ(kind.count(12345), 0u) << "no such report";
        // One default entry goes in and one must come out: for an unknown report the list calls
        // neither add to the vector nor clear it.
        std::vector<Kernel::ScannerHistoryInfectedObject> none(1);
        kind.list(12345, 0, 10, none);
        EXPECT_EQ(none.size(), 1u) << "the list goes back as sent";
    }

    std::vector<Kernel::ScannerHistoryInfectedObject> first;
    client.QueryTotalInfectedObjects(full->Id(), 0, 1, first);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].Id, infected);
    EXPECT_EQ(first[0].ObjectType, CorvaneAntiMalwareEngine::ObjectType::File);
    EXPECT_EQ(first[0].ExtraText, L"") << "a detection was judged";
    EXPECT_EQ(first[0].ObjectStatus, ObjectStatus::Infected);
    EXPECT_EQ(first[0].ThreatType, CorvaneAntiMalwareEngine::ThreatType::Rootkit);
    EXPECT_EQ(first[0].ThreatName, L"Threat of /a");
    EXPECT_EQ(first[0].ScanAction, ScanAction::QuarMove);
    // An object the engine could not judge carries why, by name.
    std::vector<Kernel::ScannerHistoryInfectedObject> fourth;
    // Offsets count from zero, so offset 3 with limit 1 is the fourth detection, /d, the one given
    // a reason above.
    client.QueryTotalInfectedObjects(full->Id(), 3, 1, fourth);
    ASSERT_EQ(fourth.size(), 1u);
    EXPECT_EQ(fourth[0].ObjectPath, L"/d");
    EXPECT_EQ(fourth[0].ExtraText, L"TooDeep");

    // The full scan holds detections in the states MovedReboot and DeletedReboot, which wait for a
    // restart; the quick scan has no detections at all.
    EXPECT_TRUE(client.RebootNeeded(full->Id()));
    EXPECT_FALSE(client.RebootNeeded(quick->Id()));
    std::uint64_t last = 0;
    EXPECT_TRUE(client.LastReportId(last));
    EXPECT_EQ(last, stopped->Id()) << "the last scan, however it ended; the running one is never the last";
    // Unlike LastReportId, LastScan skips the stopped scan of 4 January and answers with the full
    // scan of 3 January. For Custom there is just the running scan, which has no end, so the
    // answer is empty.
    EXPECT_EQ(client.LastScan(), L"20240103T101010.250000");
    EXPECT_EQ(client.LastScan(ScanType::Quick), L"20240102T101010");
    EXPECT_EQ(client.LastScan(ScanType::Custom), L"");
}

// Each detection counts once, by what became of it, in the report's record, and the lists by fate give the
// detections of the fates asked for a page at a time, in the report's order. A quarantined file whose path holds a
// file again was restored, and says so: a fate of its own, never counted or listed as ignored, while one whose path
// is still empty stays quarantined.
TEST_F(ScannerHistoryRpcTest, EachDetectionCountsOnceByItsFateAndTheListsByFateGiveItsPages) {
    using Fate = Kernel::ScannerHistoryFate;
    // The folder must live until the last query: whether a quarantined detection counts as
    // restored depends on a file being at its path.
    const CorvaneTestSupport::TemporaryFolder files;
    const boost::filesystem::path back = files.Path() / "restored.com";
    CorvaneTestSupport::WriteFile(back, "x");
    const auto report = AddReport(ScanType::Full, L"20240103T101010");
    // One detection together with the fate it must be given. The last field has a default, so most
    // rows can leave the reason out.
    struct Row {
        ObjectStatus::Enum status;
        ScanAction::Enum action;
        std::wstring path;
        Fate::Enum fate;
        CorvaneScannerHistory::NotJudgedReason::Enum notJudged = CorvaneScannerHistory::NotJudgedReason::Unknown;
    };
    // The status alone does not settle the fate. ScanFailed with no action means not judged, but
    // with Delete it means the action failed; Moved is quarantined or restored depending on
    // whether a file is at the path. The rows are mixed on purpose, so a list in stored order
    // would not pass as sorted.
    const std::vector<Row> rows = {
        {ObjectStatus::Infected, ScanAction::QuarMove, L"/waiting", Fate::Waiting},
        {ObjectStatus::Suspicious, ScanAction::Skip, L"/ignored", Fate::Ignored},
        {ObjectStatus::MovedReboot, ScanAction::QuarMove, L"/quarantined-at-restart", Fate::Quarantined},
        {ObjectStatus::ScanFailed, ScanAction::None, L"/not-judged", Fate::NotJudged},
        {ObjectStatus::PasswordProtected, ScanAction::None, L"/password", Fate::NotJudged},
        // A file the engine itself failed on: not judged, and counted apart from those it could not read.
        {ObjectStatus::ScanFailed, ScanAction::None, L"/engine-failed", Fate::NotJudged,
         CorvaneScannerHistory::NotJudgedReason::EngineFailed},
        {ObjectStatus::DeletedReboot, ScanAction::Delete, L"/deleted", Fate::Deleted},
        {ObjectStatus::Disinfected, ScanAction::Disinfect, L"/disinfected", Fate::Disinfected},
        {ObjectStatus::Clean, ScanAction::Disinfect, L"/clean-now", Fate::Disinfected},
        {ObjectStatus::ScanFailed, ScanAction::Delete, L"/failed", Fate::Failed},
        {ObjectStatus::UpdateFailed, ScanAction::Delete, L"/update-failed", Fate::Failed},
        {ObjectStatus::Moved, ScanAction::QuarMove, L"/quarantined", Fate::Quarantined},
        {ObjectStatus::Moved, ScanAction::QuarMove, StringHelper::ToWide(back.string()), Fate::Restored},
        {ObjectStatus::Infected, ScanAction::Delete, L"/waiting-too", Fate::Waiting},
    };
    for (const Row& row : rows) {
        const std::uint64_t id = AddDetection(*report, row.status, row.action, row.path);
        if (row.notJudged != CorvaneScannerHistory::NotJudgedReason::Unknown)
            report->InfectedObjects()->Find(id)->NotJudged(row.notJudged);
    }
    // A detection in a second report, which must not leak into the first one's counts or lists. It
    // shows up below as the single waiting detection of listed[1].
    AddDetection(*AddReport(ScanType::Quick, L"20240104T101010"), ObjectStatus::Infected, ScanAction::Delete,
                 L"/another-report");
    Serve();
    HistoryProgram program;

    // The counts add up to 11: 2 waiting, 2 failed, 1 deleted, 2 quarantined, 2 disinfected, 1
    // ignored and 1 restored. The other three of the 14 rows were not judged and are counted
    // outside this record.
    Kernel::ScannerHistoryFates fates;
    fates.Waiting = 2;
    fates.Failed = 2;
    fates.Deleted = 1;
    fates.Quarantined = 2;
    fates.Disinfected = 2;
    fates.Ignored = 1;
    fates.Restored = 1;
    Kernel::ScannerHistoryReport record;
    program.client.QueryReport(report->Id(), record);
    EXPECT_EQ(record.Fates, fates);
    // The three include the one the engine failed on, so NotJudgedByEngine is a part of NotJudged
    // and must not be added to it.
    EXPECT_EQ(record.NotJudged, 3u);
    EXPECT_EQ(record.NotJudgedByEngine, 1u);
    EXPECT_EQ(record.NotShownFates, Kernel::ScannerHistoryFates());
    EXPECT_EQ(record.ThreatsNotShown, 0u);
    std::vector<Kernel::ScannerHistoryReport> listed;
    program.client.QueryReports(0, 10, listed);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].Fates, fates) << "the report list counts as the report does";
    EXPECT_EQ(listed[1].Fates.Waiting, 1u);

    // Fates are bits, so a request can combine several in one mask. A mask of 0 is valid and gives
    // an empty list.
    const std::pair<const char*, std::uint32_t> asked[] = {
        {"threats", Fate::Threats},
        {"not judged", Fate::NotJudged},
        {"what still waits for the user", Fate::Waiting | Fate::Failed | Fate::Ignored | Fate::Restored},
        {"ignored", Fate::Ignored},
        {"restored", Fate::Restored},
        {"every object", Fate::Every},
        {"quarantined", Fate::Quarantined},
        {"no fate", 0},
    };
    for (const auto& [what, wanted] : asked) {
        SCOPED_TRACE(what);
        std::vector<std::wstring> expected;
        for (const Row& row : rows)
            if ((row.fate & wanted) != 0) expected.push_back(row.path);
        // By path, as a file manager orders names.
        std::stable_sort(expected.begin(), expected.end(), StringHelper::NaturalLess);
        // The vector is declared outside the paging loop because each call appends its page. With
        // 14 rows the offsets run 0, 2, up to 14, and the last one starts past the end and adds
        // nothing.
        std::vector<Kernel::ScannerHistoryInfectedObject> objects;
        for (std::uint64_t offset = 0; offset <= rows.size(); offset += 2)
            program.client.QueryInfectedObjectsByFate(report->Id(), wanted, offset, 2, objects);
        std::vector<std::wstring> paths;
        for (const auto& object : objects) paths.push_back(object.ObjectPath);
        EXPECT_EQ(paths, expected);
    }
    std::vector<Kernel::ScannerHistoryInfectedObject> restored;
    program.client.QueryInfectedObjectsByFate(report->Id(), Fate::Restored, 0, 10, restored);
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(restored[0].ObjectPath, StringHelper::ToWide(back.string()));
    EXPECT_EQ(restored[0].ExtraText, L"Restored");

    std::vector<Kernel::ScannerHistoryInfectedObject> none;
    program.client.QueryInfectedObjectsByFate(424242, Fate::Every, 0, 10, none);
    EXPECT_TRUE(none.empty()) << "no such report";
    // A mask with an unknown bit is refused with an error, not quietly trimmed. The mask is the
    // second argument of the call, counted from one, and the message has to point at it.
    try {
        program.client.QueryInfectedObjectsByFate(report->Id(), Fate::Every + 1, 0, 10, none);
        ADD_FAILURE() << "a bit no fate has was taken";
    } catch (const RCF::RemoteException& error) {
        EXPECT_EQ(error.getErrorId(), RCF::RcfError_UserException);
        EXPECT_THAT(error.getErrorString(), HasSubstr("argument 2"));
    }
}

// A scan records its detections in the order its workers found them; the pages list them by path, runs of digits by
// their number, as a file manager orders names, so a page neither skips nor repeats one.
TEST_F(ScannerHistoryRpcTest, TheDetectionsArePagedByPathWithNumbersInOrder) {
    // The paths are added out of order, so neither the order of insertion nor a plain comparison
    // of characters gives the expected list: the latter would put eicar-10 before eicar-2.
    const auto report = AddReport(ScanType::Custom, L"20240105T101010");
    for (const wchar_t* path : {L"/s/eicar-10", L"/s/b/eicar", L"/s/eicar-2", L"/s/eicar-02", L"/s/a", L"/s/eicar-1"})
        AddDetection(*report, ObjectStatus::Infected, ScanAction::Delete, path);
    Serve();
    HistoryProgram program;
    std::vector<Kernel::ScannerHistoryInfectedObject> objects;
    // Two pages, at offsets 0 and 4, give four and two of the six paths. If the sorting were done
    // within a page and not over the whole report, the joined list would be out of order.
    for (std::uint64_t offset = 0; offset < 6; offset += 4)
        program.client.QueryInfectedObjectsByFate(report->Id(), Kernel::ScannerHistoryFate::Every, offset, 4, objects);
    std::vector<std::wstring> paths;
    for (const auto& object : objects) paths.push_back(object.ObjectPath);
    EXPECT_EQ(paths, (std::vector<std::wstring>{L"/s/a", L"/s/b/eicar", L"/s/eicar-1", L"/s/eicar-2", L"/s/eicar-02",
                                                L"/s/eicar-10"}));
}

// The threats that remain, as the programs' judgement counts them: those waiting or whose action failed, in any
// report, while a file is at their path, each path once; never an object not judged, one dealt with or ignored.
TEST_F(ScannerHistoryRpcTest, TheThreatsThatRemainAreThoseWaitingOrFailedWhoseFileIsThereEachPathOnce) {
    const CorvaneTestSupport::TemporaryFolder files;
    const auto file = [&](const char* name) {
        CorvaneTestSupport::WriteFile(files.Path() / name, "x");
        return StringHelper::ToWide((files.Path() / name).string());
    };
    const std::wstring waiting = file("waiting.com");
    const std::wstring failed = file("failed.com");
    const auto older = AddReport(ScanType::Quick, L"20240102T101010");
    const auto newer = AddReport(ScanType::Full, L"20240103T101010");
    // The same path waits in both reports, with different statuses and actions, and must still
    // count as one threat.
    AddDetection(*older, ObjectStatus::Infected, ScanAction::QuarMove, waiting);
    AddDetection(*newer, ObjectStatus::Suspicious, ScanAction::Delete, waiting);
    AddDetection(*newer, ObjectStatus::ScanFailed, ScanAction::Delete, failed);
    // This one is waiting by its status, but no file is at its path, so it does not count. The
    // ones after it have a file but a fate that rules them out.
    AddDetection(*newer, ObjectStatus::Infected, ScanAction::Delete, L"/gone/since.com");
    AddDetection(*newer, ObjectStatus::ScanFailed, ScanAction::None, file("not-judged.com"));
    AddDetection(*newer, ObjectStatus::Infected, ScanAction::Skip, file("ignored.com"));
    AddDetection(*newer, ObjectStatus::Moved, ScanAction::QuarMove, file("restored.com"));
    AddDetection(*newer, ObjectStatus::Disinfected, ScanAction::Disinfect, file("disinfected.com"));
    Serve();
    HistoryProgram program;
    EXPECT_EQ(program.client.RemainingThreatsCount(), 2u);
    // The history has not changed here, yet the count drops from 2 to 1: the files are looked up
    // when the question is asked, not when the detection is recorded.
    boost::filesystem::remove(files.Path() / "failed.com");
    EXPECT_EQ(program.client.RemainingThreatsCount(), 1u);
    // waiting.com is still on disk, so the zero comes from the emptied history: a file without a
    // recorded detection is no threat.
    reports_->DeleteAll();
    EXPECT_EQ(program.client.RemainingThreatsCount(), 0u);
}

// A report of thousands of long paths: every list's reply stays far below the frame limit whatever limit was asked
// (asked for all in one call, the reply would pass 16 MiB and fail), and a reader that goes on from where each page
// ended reads every detection once.
TEST_F(ScannerHistoryRpcTest, NoListOfALargeReportNearsTheFrameLimitAndItsPagesReadEveryDetectionOnce) {
    const auto report = AddReport(ScanType::Quick, L"20240103T101010");
    report->InfectedObjects();
    // Each path is a little over 3,000 characters, so 6,000 of them come to about 18 million, more
    // than the 16 MiB (16,777,216 bytes) a single reply could carry.
    const std::uint64_t rows = 6000;
    {
        // Written in one transaction: the module commits each field on its own, which would take minutes here.
        sqlitepp::session session((CorvaneCommon::DataFolder() / "History" / "Scanner.db").string());
        // Goes to the database file directly, past the history module. The enclosing block ends
        // the transaction and closes this session before the service starts.
        sqlitepp::transaction transaction(session);
        for (std::uint64_t row = 0; row < rows; ++row) {
            const std::wstring path = L"/data/" + std::wstring(3000, L'd') + L"/" + std::to_wstring(row);
            sqlitepp::statement statement(session);
            statement << "insert into infected_objects(report_id, object_type, object_path, object_status, "
                         "threat_type, threat_name, scan_action) values(:report, 0, :path, 0, 0, '', 1)",
                sqlitepp::use(report->Id()), sqlitepp::use(path);
            statement.exec();
        }
        // Needed for the rows to stay: a transaction that goes out of scope without a commit is
        // rolled back.
        transaction.commit();
    }
    Serve();
    HistoryProgram program;
    auto& client = program.client;
    ASSERT_EQ(client.FailedInfectedObjectsCount(report->Id()), rows);
    // Each entry asks for all 6,000 rows at once, so it is the service that must cut the reply
    // short. The client learns this from the size of the page it gets.
    const std::pair<const char*, std::function<void(std::uint64_t, std::vector<Kernel::ScannerHistoryInfectedObject>&)>>
        lists[] = {
            {"total", [&](auto offset,
                          auto& objects) { client.QueryTotalInfectedObjects(report->Id(), offset, rows, objects); }},
            {"failed", [&](auto offset,
                           auto& objects) { client.QueryFailedInfectedObjects(report->Id(), offset, rows, objects); }},
            {"not judged",
             [&](auto offset, auto& objects) {
                 client.QueryInfectedObjectsByFate(report->Id(), Kernel::ScannerHistoryFate::NotJudged, offset, rows,
                                                   objects);
             }},
        };
    for (const auto& [what, list] : lists) {
        SCOPED_TRACE(what);
        std::set<std::uint64_t> ids;
        std::uint64_t pages = 0;
        // The second condition ends the loop even if pages stopped making progress: at one row a
        // page, 6,000 pages would be enough.
        for (std::uint64_t offset = 0; offset < rows && pages < rows; ++pages) {
            std::vector<Kernel::ScannerHistoryInfectedObject> page;
            ASSERT_NO_THROW(list(offset, page));
            ASSERT_FALSE(page.empty()) << "at " << offset;
            // Counts the characters of the paths, which are plain ASCII here. The bound of 4 << 20
            // is 4,194,304, room for about 1,390 of these paths, so 6,000 rows need at least five
            // pages, which is what the check for more than 4 pages relies on.
            std::uint64_t bytes = 0;
            for (const auto& object : page) bytes += object.ObjectPath.size();
            EXPECT_LE(bytes, 4u << 20);
            for (const auto& object : page) ids.insert(object.Id);
            // Moves on by what was received, not by the limit that was asked for. Adding the limit
            // would jump to 6,000 after the first page and lose the rest.
            offset += page.size();
        }
        // The set drops repeated ids, so a row skipped or sent twice in place of another leaves it
        // short of 6,000.
        EXPECT_EQ(ids.size(), rows);
        EXPECT_GT(pages, 4u);
    }
    Kernel::ScannerHistoryReport record;
    client.QueryReport(report->Id(), record);
    EXPECT_EQ(record.NotJudged, rows);
    // Objects that were not judged are left out of the fate totals, so a report can have thousands
    // of them and still a total of 0.
    EXPECT_EQ(record.Fates.Total(), 0u);
    EXPECT_EQ(client.RemainingThreatsCount(), 0u);
}

// The program that makes the changes is also the one listening, so it must receive the
// announcements of its own calls.
TEST_F(ScannerHistoryRpcTest, ScanActionChangesReachEveryProgramTheCallerIncluded) {
    const auto report = AddReport(ScanType::Full, L"20240103T101010");
    const std::uint64_t infected = AddDetection(*report, ObjectStatus::Infected, ScanAction::QuarMove, L"/a");
    const std::uint64_t ignored = AddDetection(*report, ObjectStatus::Suspicious, ScanAction::Skip, L"/b");
    const std::uint64_t notJudged = AddDetection(*report, ObjectStatus::ScanFailed, ScanAction::None, L"/c");
    Serve();
    HistoryProgram program;
    Listen(program);
    Connect(program, handles_->scannerHistoryRpc);

    // Accepted without an error but without effect or announcement. It comes first, so a wrong
    // announcement would be the first line and break the exact comparison below.
    program.client.InfectedObjectScanAction(notJudged, ScanAction::Delete);
    program.client.InfectedObjectScanAction(infected, ScanAction::Delete);
    program.client.NonProcessedInfectedObjectsScanAction(report->Id(), ScanAction::Disinfect);
    // An id the history does not hold is answered as such, and announces nothing.
    const auto answer = [](const std::function<void()>& call) {
        // Turns the outcome of a call into one string, either the error's number and text or
        // "answered", so a call that wrongly succeeds fails with a readable difference.
        try {
            call();
        } catch (const RCF::RemoteException& error) {
            return std::to_string(error.getErrorId()) + " " + error.getErrorString();
        }
        return std::string("answered");
    };
    EXPECT_EQ(answer([&] { program.client.InfectedObjectScanAction(424242, ScanAction::Delete); }),
              "38 the scan history holds no such detection");
    EXPECT_EQ(answer([&] { program.client.NonProcessedInfectedObjectsScanAction(424242, ScanAction::Disinfect); }),
              "38 the scan history holds no such report");
    // Announcements reach the program separately from the answers to its calls, so the texts can
    // be compared only after waiting for both.
    ASSERT_TRUE(callbacks_.WaitFor(2));
    EXPECT_THAT(callbacks_.Texts(),
                ElementsAre("InfectedObjectScanActionChanged " + std::to_string(infected) + " 5",
                            "NonProcessedInfectedObjectsScanActionChanged " + std::to_string(report->Id()) + " 3"));
    EXPECT_EQ(report->InfectedObjects()->Find(ignored)->ScanAction(), ScanAction::Disinfect)
        << "an ignored detection is not processed any more";
    // Two, because the change for the whole report also took in the ignored detection, which now
    // has Disinfect in place of Skip. The object that was not judged stays outside the count.
    EXPECT_EQ(program.client.NonProcessedInfectedObjectsCount(report->Id()), 2u);
    // An object the engine could not judge keeps no action, whatever a program asks.
    EXPECT_EQ(report->InfectedObjects()->Find(notJudged)->ScanAction(), ScanAction::None);
}

TEST_F(ScannerHistoryRpcTest, DeletionsWaitForThePinLockAndAreAnnounced) {
    const auto first = AddReport(ScanType::Quick, L"20240102T101010");
    const auto second = AddReport(ScanType::Full, L"20240103T101010");
    // The PIN is set before the service starts, so the deletions below all meet an active lock.
    UsePinCode();
    Serve();
    HistoryProgram program;
    Listen(program);
    Connect(program, handles_->scannerHistoryRpc);

    program.client.DeleteReports({});
    program.client.DeleteReports({first->Id()});
    program.client.DeleteAllReports();
    ASSERT_TRUE(callbacks_.WaitFor(2));
    EXPECT_THAT(callbacks_.Texts(), ElementsAre("ReportsDeleted " + std::to_string(first->Id()), "AllReportsDeleted"))
        << "an empty deletion deletes nothing and announces nothing";
    EXPECT_EQ(program.client.ReportsCount(), 0u);
    // Two requests for two DeleteReports calls: the empty one passes the lock as well, though it
    // deletes and announces nothing.
    EXPECT_EQ(CountLines(L"PinCode::Request - DeleteReports", Logger::LevelDebug), 2u);
    EXPECT_EQ(CountLines(L"PinCode::Execute - DeleteAllReports", Logger::LevelDebug), 1u);

    // A report that becomes listed (its scan ended) is announced too.
    AddReport(ScanType::Full, L"20240105T101010");
    // This report was added through the local module and not by a remote call, so the service also
    // announces changes it did not make itself. The helper's result is not kept, hence the check
    // on the prefix alone.
    ASSERT_TRUE(callbacks_.WaitFor(3));
    EXPECT_THAT(callbacks_.Texts()[2], HasSubstr("ReportAdded "));
    (void)second;
}

TEST_F(ScannerHistoryRpcTest, TheSystemScanIsOldWhenNeitherAQuickNorAFullScanEndedWithin72Hours) {
    Serve();
    // Fixes the service's clock at noon on 10 May 2024, so the 72-hour limit lies at noon on 7 May
    // and the cases do not depend on the day the test runs.
    handles_->scannerHistoryRpc->Impl()->SetUniversalTimeForTesting(
        [] { return boost::posix_time::from_iso_string("20240510T120000"); });
    HistoryProgram program;
    // The arguments of one AddReport call, so a case can list the scans of its history in order.
    struct Scan {
        ScanType::Enum type;
        const wchar_t* end;
        bool stopped;
    };
    struct Case {
        const char* what;
        std::vector<Scan> scans;
        bool old;
    };
    // The limit itself counts as old: a scan that ended exactly 72 hours ago is old, one second
    // less is not. An end time in the future counts as recent, while one that cannot be parsed
    // counts as no scan, so the answer falls on the side of "old".
    const Case cases[] = {
        {"no scan at all", {}, true},
        {"a quick scan 10 hours ago", {{ScanType::Quick, L"20240510T020000", false}}, false},
        {"a full scan 10 hours ago, the quick one long ago",
         {{ScanType::Quick, L"20240101T000000", false}, {ScanType::Full, L"20240510T020000", false}},
         false},
        {"both older than 72 hours",
         {{ScanType::Quick, L"20240501T000000", false}, {ScanType::Full, L"20240502T000000", false}},
         true},
        {"only custom and context-menu scans",
         {{ScanType::Custom, L"20240510T110000", false}, {ScanType::ContextMenu, L"20240510T110000", false}},
         true},
        {"a quick scan exactly 72 hours ago", {{ScanType::Quick, L"20240507T120000", false}}, true},
        {"a quick scan 71:59:59 ago", {{ScanType::Quick, L"20240507T120001", false}}, false},
        {"a recent quick scan that was stopped", {{ScanType::Quick, L"20240510T110000", true}}, true},
        {"an end time in the future", {{ScanType::Quick, L"20240601T000000", false}}, false},
        {"an end time that is no time", {{ScanType::Quick, L"yesterday", false}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the history before each case; a recent scan left from an earlier one would make
        // the following cases look up to date.
        reports_->DeleteAll();
        for (const Scan& scan : c.scans) AddReport(scan.type, scan.end, scan.stopped);
        EXPECT_EQ(program.client.SystemScanOld(), c.old);
    }
    // Adds up the matching lines over all ten cases. Exactly one is expected, from "yesterday", so
    // the empty, stopped and future cases must not log an error.
    std::size_t logged = 0;
    for (const LoggerTests::RecordedLine& line : Lines())
        logged += line.function == "CorvaneServiceKernel::RpcScannerHistory::Old" && line.level == Logger::LevelError;
    EXPECT_EQ(logged, 1u) << "the unreadable end time is logged";
}

TEST_F(ScannerHistoryRpcTest, AnExportIsWrittenWhereTheProgramAskedAndNowhereElse) {
    const auto report = AddReport(ScanType::Full, L"20240103T101010");
    AddDetection(*report, ObjectStatus::Infected, ScanAction::QuarMove, L"/home/ann/eicar.com");
    Serve();
    HistoryProgram program;
    CorvaneTestSupport::TemporaryFolder target;
    const boost::filesystem::path reference = target.Path() / "reference.xml";
    // The module's own export serves as the reference, so the test does not depend on the details
    // of the format, only on the remote export giving the same bytes.
    reports_->Export(report->Id(), reference);
    const std::string expected = CorvaneTestSupport::ReadFile(reference);
    // Guards the comparisons that follow: if the reference were empty or lacked the detection,
    // equal files would prove nothing.
    ASSERT_THAT(expected, HasSubstr("/home/ann/eicar.com"));

    const boost::filesystem::path file = target.Path() / "report.xml";
    program.client.ExportReport(report->Id(), StringHelper::ToWide(file.string()));
    EXPECT_EQ(CorvaneTestSupport::ReadFile(file), expected);

    // A file in the way is replaced; a link in the way is replaced itself, never written through.
    CorvaneTestSupport::WriteFile(file, "older export");
    const boost::filesystem::path victim = target.Path() / "victim";
    CorvaneTestSupport::WriteFile(victim, "keep me");
    const boost::filesystem::path link = target.Path() / "link.xml";
    // The link points at a file with known content. Writing through it would change the victim;
    // replacing it leaves the victim alone and turns the link into a regular file.
    boost::filesystem::create_symlink(victim, link);
    program.client.ExportReport(report->Id(), StringHelper::ToWide(file.string()));
    program.client.ExportReport(report->Id(), StringHelper::ToWide(link.string()));
    EXPECT_EQ(CorvaneTestSupport::ReadFile(file), expected);
    EXPECT_EQ(CorvaneTestSupport::ReadFile(victim), "keep me");
    EXPECT_FALSE(boost::filesystem::is_symlink(link));
    EXPECT_EQ(CorvaneTestSupport::ReadFile(link), expected);

    // What cannot be written leaves nothing behind (no file, no half-written file beside it) and answers an
    // error: the program must not tell its user the report was saved.
    const std::vector<std::string> before = Names(target.Path());
    // The first request has a good path but an unknown report. The other four name the real report
    // with paths that cannot be used: a relative one, one in a folder that does not exist, one
    // ending in a slash, and one with a null character inside. That last one is put together from
    // pieces because a null in a literal would end the string.
    const std::vector<std::pair<std::uint64_t, std::wstring>> refused = {
        {424242, StringHelper::ToWide((target.Path() / "unknown.xml").string())},
        {report->Id(), L"relative/report.xml"},
        {report->Id(), StringHelper::ToWide((target.Path() / "missing" / "r.xml").string())},
        {report->Id(), StringHelper::ToWide(target.Path().string() + "/")},
        {report->Id(), StringHelper::ToWide(target.Path().string()) + std::wstring(1, L'\0') + L"x"},
    };
    for (const auto& request : refused) {
        SCOPED_TRACE(StringHelper::ToNarrow(request.second));
        try {
            program.client.ExportReport(request.first, request.second);
            // Reached only when the call returns normally. It records a failure without throwing,
            // so the remaining requests are still tried.
            ADD_FAILURE() << "a failed export answered success";
        } catch (const RCF::RemoteException& error) {
            EXPECT_EQ(error.getErrorId(), RCF::RcfError_UserException);
            if (request.first == 424242) {
                EXPECT_EQ(error.getErrorString(), "the report could not be exported: there is no such report");
            }
        }
    }
    EXPECT_EQ(Names(target.Path()), before);
    // The four refused paths each log an error with the real report's id. The unknown id takes
    // another route and is logged once as "No report", so the two kinds of failure can be told
    // apart in the log.
    EXPECT_EQ(CountLinesContaining(L"Couldn't export report. Id: " + std::to_wstring(report->Id()), Logger::LevelError),
              4u);
    EXPECT_EQ(CountLinesContaining(L"No report. Id: 424242", Logger::LevelError), 1u);
    // The service's own copies are gone.
    for (const std::string& name : Names(CorvaneCommon::DataFolder()))
        EXPECT_EQ(name.rfind("ReportExport.", 0), std::string::npos) << name;
}

}  // namespace
}  // namespace ScanningTests
