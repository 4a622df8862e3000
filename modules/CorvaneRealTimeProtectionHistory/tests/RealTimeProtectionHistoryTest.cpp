// The real-time protection history: additions with their signal, pages newest first, details of every kind,
// deletions with their signals, and the module library as the kernel loads it.

#include "CorvaneEngineFakes/FakeObjectDetails.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SmallFileSystem.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/TestClock.h"
#include "CorvaneTestSupport/Thrown.h"
#include "DirectorImpl.h"
#include "DllHelper/Dll.h"
#include "DllHelper/Module.h"
#include "Logger/LoggerHolder.h"
#include "ParametersImpl.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "RecordingLogger.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>
#include <boost/signals2/connection.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <thread>

namespace RealTimeProtectionHistoryTests {
namespace {

using namespace CorvaneRealTimeProtectionHistory;
using CorvaneAntiMalwareEngine::ObjectStatus;
using CorvaneAntiMalwareEngine::ObjectType;
using CorvaneAntiMalwareEngine::ScanAction;
using CorvaneAntiMalwareEngine::ThreatType;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
typedef Detail::DirectorImpl<IDirector> Director;

// Every value of a detection, distinct from one another, so a value stored in the wrong column shows.
struct DetailsValues : CorvaneEngineFakes::ObjectDetailsValues {
    DetailsValues() {
        type = ObjectType::MimeMessage;
        path = L"/home/\u00e9l\u00e8ve/mail/\u6587\u4ef6.eml";
        parents = L"/home/user/archive.zip";
        inner = L"nested/invoice.exe";
        objectFlags = 0x11;
        archiveFlags = -2;
        status = ObjectStatus::Infected;
        scanStatusFlags = 0x33;
        threat = ThreatType::Spyware;
        pid = -1;  // 4294967295 as the engine's unsigned number
        regKey = 0x44;
        threatName = L"Spy.Agent-7";
        systemParents = L"system parents";
        systemInner = L"system inner";
        tempPath = L"/tmp/corvane/x";
        depth = 3;
    }
};

boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails> Details(DetailsValues values = {}) {
    return DllHelper::Create<CorvaneEngineFakes::FakeObjectDetails>(std::move(values));
}

// A clock that gives the next of its moments on every reading; not-a-date-time is a clock that cannot be read.
class FakeClock : public CorvaneTestSupport::TestClock {
  public:
    void Set(boost::posix_time::ptime next, boost::posix_time::time_duration step) {
        const std::lock_guard<std::mutex> lock(mutex_);
        next_ = next;
        step_ = step;
    }
    WallTime Now() const override {
        const std::lock_guard<std::mutex> lock(mutex_);
        const boost::posix_time::ptime now = next_;
        if (!next_.is_special()) next_ += step_;
        return TimeHelper::FromUniversalTime(now);
    }

  private:
    mutable std::mutex mutex_;
    mutable boost::posix_time::ptime next_{boost::posix_time::time_from_string("2024-03-05 10:20:30")};
    boost::posix_time::time_duration step_ = boost::posix_time::milliseconds(500);
};

class HistoryTest : public ::testing::Test {
  protected:
    HistoryTest()
        : environment_("CORVANE_COMMON_APPDATA", folder_.Path().string()),
          logger_(boost::make_shared<LoggerTests::RecordingLogger>()),
          clock_(boost::make_shared<FakeClock>()) {
        Logger::LoggerHolder::Instance().Set(logger_);
    }
    ~HistoryTest() override { Logger::LoggerHolder::Instance().Set(nullptr); }

    boost::intrusive_ptr<IDirector> MakeDirector(Detail::OwnerBounds bounds = Detail::OwnerBounds()) {
        return DllHelper::Create<Director>(DllHelper::Create<Detail::ParametersImpl<IParameters>>(), clock_, bounds);
    }

    std::vector<LoggerTests::RecordedLine> Logged(std::uint32_t level, const std::wstring& text) const {
        std::vector<LoggerTests::RecordedLine> found;
        for (const auto& line : logger_->Lines())
            if (line.level == level && line.message.find(text) != std::wstring::npos) found.push_back(line);
        return found;
    }

    // A value as the file holds it, read by a connection of the test's own.
    static std::int64_t Stored(const std::string& query) {
        sqlitepp::session session(Director::DatabasePath().string());
        sqlitepp::statement statement(session);
        std::int64_t value = 0;
        statement << query, sqlitepp::into(value);
        EXPECT_TRUE(statement.exec()) << query;
        return value;
    }

    CorvaneTestSupport::TemporaryFolder folder_;
    CorvaneTestSupport::ScopedEnvironment environment_;
    boost::shared_ptr<LoggerTests::RecordingLogger> logger_;
    boost::shared_ptr<FakeClock> clock_;
};

std::vector<std::int32_t> Ids(const std::vector<Record>& records) {
    std::vector<std::int32_t> ids;
    for (const Record& record : records) ids.push_back(record.Id);
    return ids;
}

std::vector<std::int32_t> Range(std::int32_t from, std::int32_t downTo) {
    std::vector<std::int32_t> ids;
    for (std::int32_t id = from; id >= downTo; --id) ids.push_back(id);
    return ids;
}

class AdditionTest : public HistoryTest {};

TEST_F(AdditionTest, DetectionIsStoredWholeAndAnnouncedAsStored) {
    auto director = MakeDirector();
    std::vector<Record> added;
    const boost::signals2::scoped_connection connection =
        director->Signals()->RecordAdded([&](const Record& record) { added.push_back(record); });

    director->AddRecord(Details(), ScanAction::QuarMoveArch);

    ASSERT_EQ(1u, added.size());
    EXPECT_EQ(1, added[0].Id);
    EXPECT_EQ(L"20240305T102030", added[0].Time);
    EXPECT_EQ(RecordType::RTPInfectedObject, added[0].Type);
    Record record;
    ASSERT_TRUE(director->QueryRecord(1, record));
    EXPECT_EQ(added[0].Time, record.Time);
    EXPECT_EQ(added[0].ObjectId, record.ObjectId);

    RTPInfectedObject object;
    ASSERT_TRUE(director->QueryObject(record.ObjectId, object));
    const DetailsValues expected;
    EXPECT_EQ(record.ObjectId, object.Id);
    EXPECT_EQ(expected.type, object.ObjectType);
    EXPECT_EQ(expected.path, object.ObjectPath);
    EXPECT_EQ(expected.parents, object.ParentContainers);
    EXPECT_EQ(expected.inner, object.InnerObject);
    EXPECT_EQ(expected.status, object.ObjectStatus);
    EXPECT_EQ(expected.threat, object.ThreatType);
    EXPECT_EQ(expected.threatName, object.ThreatName);
    EXPECT_EQ(ScanAction::QuarMoveArch, object.ScanAction);

    // The engine's other values are kept in their own columns, though nothing reads them back.
    const std::string row = "from rtp_infected_objects where id=" + std::to_string(record.ObjectId);
    EXPECT_EQ(0x11, Stored("select object_flags " + row));
    EXPECT_EQ(-2, Stored("select archive_flags " + row));
    EXPECT_EQ(0x33, Stored("select scan_status_flags " + row));
    EXPECT_EQ(0x44, Stored("select reg_key " + row));
    EXPECT_EQ(-1, Stored("select pid " + row));
    EXPECT_EQ(3, Stored("select depth_level " + row));
    EXPECT_EQ(1, Stored("select count(*) " + row +
                        " and system_object_parent_containers='system parents' and system_object_inner_object='system "
                        "inner' and temp_path='/tmp/corvane/x'"));

    const auto lines = Logged(Logger::LevelDebug, L"Save RTP infected object. Path = ");
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(L"Save RTP infected object. Path = " + expected.path + L" Action = QuarMoveArch Status = Infected",
              lines[0].message);
    EXPECT_EQ(L"CorvaneRealtimeProtectionHistory", lines[0].component);
    EXPECT_EQ(
        "CorvaneRealTimeProtectionHistory::Detail::DirectorImpl<struct "
        "CorvaneRealTimeProtectionHistory::IDirector>::SaveRTPInfectedObject",
        lines[0].function);
}

// Every unsigned value keeps its bits through the file: the top bit set is stored as a negative number and reads
// back as the number given. Empty texts are stored as NULL and read back empty.
TEST_F(AdditionTest, UnsignedValuesAndEmptyTextsComeBackUnchanged) {
    auto director = MakeDirector();
    AvcEngineInfectedProcess process;
    process.Pid = 4294967295u;
    process.ImagePath = L"/usr/bin/evil";
    process.Points = 4294967295u;
    process.ProcStartTime = 18446744073709551615u;
    process.ActionFlags = 0x8000000000000001u;
    process.Action = -5;
    director->AddRecord(process);
    AvcEngineExploit exploit;
    exploit.Pid = 2147483648u;
    exploit.ImagePath = L"/opt/app";
    exploit.Action = 2;
    exploit.ExploitName = L"HeapSpray";
    exploit.ExploitedModule = L"";
    exploit.BlamedModule = L"libplugin.so";
    exploit.IsExploited = true;
    exploit.IsVulnerable = false;
    director->AddRecord(exploit);
    DetailsValues empty;
    empty.threatName = L"";
    empty.inner = L"";
    director->AddRecord(Details(empty), ScanAction::Skip);

    std::vector<Record> records;
    director->QueryRecords(0, 10, records);
    ASSERT_THAT(Ids(records), ElementsAre(3, 2, 1));
    EXPECT_EQ(RecordType::AvcEngineInfectedProcess, records[2].Type);
    EXPECT_EQ(RecordType::AvcEngineExploit, records[1].Type);

    AvcEngineInfectedProcess readProcess;
    ASSERT_TRUE(director->QueryObject(records[2].ObjectId, readProcess));
    EXPECT_EQ(4294967295u, readProcess.Pid);
    EXPECT_EQ(L"/usr/bin/evil", readProcess.ImagePath);
    EXPECT_EQ(4294967295u, readProcess.Points);
    EXPECT_EQ(18446744073709551615u, readProcess.ProcStartTime);
    EXPECT_EQ(0x8000000000000001u, readProcess.ActionFlags);
    EXPECT_EQ(-5, readProcess.Action);
    EXPECT_EQ(-1, Stored("select pid from avc_infected_process"));
    EXPECT_EQ(-1, Stored("select points from avc_infected_process"));
    EXPECT_EQ(-1, Stored("select proc_start_time from avc_infected_process"));

    AvcEngineExploit readExploit;
    ASSERT_TRUE(director->QueryObject(records[1].ObjectId, readExploit));
    EXPECT_EQ(2147483648u, readExploit.Pid);
    EXPECT_EQ(L"HeapSpray", readExploit.ExploitName);
    EXPECT_EQ(L"", readExploit.ExploitedModule);
    EXPECT_EQ(L"libplugin.so", readExploit.BlamedModule);
    EXPECT_EQ(2, readExploit.Action);
    EXPECT_TRUE(readExploit.IsExploited);
    EXPECT_FALSE(readExploit.IsVulnerable);
    EXPECT_EQ(1, Stored("select is_exploited from avc_exploit"));
    EXPECT_EQ(0, Stored("select is_vulnerable from avc_exploit"));
    EXPECT_EQ(1, Stored("select count(*) from avc_exploit where exploited_module is null"));

    RTPInfectedObject readObject;
    ASSERT_TRUE(director->QueryObject(records[0].ObjectId, readObject));
    EXPECT_EQ(L"", readObject.ThreatName);
    EXPECT_EQ(L"", readObject.InnerObject);
    EXPECT_EQ(1,
              Stored("select count(*) from rtp_infected_objects where threat_name is null and inner_object is null"));
}

// A clock that fails leaves a time the index refuses: no record and no signal, only the line; the details row
// that was written stays until the whole history is deleted. The bounded road writes both rows in one transaction
// and leaves none.
TEST_F(AdditionTest, RecordWithoutTimeIsNotAdded) {
    auto director = MakeDirector();
    int added = 0;
    const boost::signals2::scoped_connection connection =
        director->Signals()->RecordAdded([&](const Record&) { ++added; });
    clock_->Set(boost::posix_time::ptime(boost::posix_time::not_a_date_time), {});
    director->AddRecord(Details(), ScanAction::Delete);
    EXPECT_EQ(0, added);
    EXPECT_EQ(0u, director->TotalRecordsCount());
    EXPECT_EQ(1u, Logged(Logger::LevelError, L"NOT NULL constraint failed: all_detected_objects.time").size());
    EXPECT_EQ(1, Stored("select count(*) from rtp_infected_objects"));

    director->DeleteAllRecords();
    EXPECT_EQ(0, Stored("select count(*) from rtp_infected_objects"));

    director->AddRecord(Details(), ScanAction::Delete, 1000);
    EXPECT_EQ(0, added);
    EXPECT_EQ(2u, Logged(Logger::LevelError, L"NOT NULL constraint failed: all_detected_objects.time").size());
    EXPECT_EQ(0, Stored("select count(*) from rtp_infected_objects"));
}

TEST_F(AdditionTest, AdditionsFromManyThreadsAreEachAnnouncedOnce) {
    auto director = MakeDirector();
    std::mutex mutex;
    std::vector<std::int32_t> announced;
    const boost::signals2::scoped_connection connection = director->Signals()->RecordAdded([&](const Record& record) {
        const std::lock_guard<std::mutex> lock(mutex);
        announced.push_back(record.Id);
    });
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread)
        threads.emplace_back([&, thread] {
            for (int count = 0; count < 25; ++count) {
                AvcEngineExploit exploit;
                exploit.Pid = static_cast<std::uint32_t>(thread);
                director->AddRecord(exploit);
            }
        });
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(100u, director->TotalRecordsCount());
    std::sort(announced.begin(), announced.end());
    EXPECT_EQ(Range(100, 1), std::vector<std::int32_t>(announced.rbegin(), announced.rend()));
}

// The bounded road real-time protection takes: each owner's detections are one record per path with a count, and
// past the owner's bound one summary of that owner's; no other owner's records are touched.
class BoundTest : public HistoryTest {
  protected:
    static boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails> File(
        const std::wstring& path, ObjectStatus::Enum status = ObjectStatus::Infected) {
        DetailsValues values;
        values.type = ObjectType::File;
        values.path = path;
        values.parents.clear();
        values.inner.clear();
        values.systemParents.clear();
        values.systemInner.clear();
        values.tempPath.clear();
        values.status = status;
        return Details(values);
    }
    static RTPInfectedObject Object(IDirector& director, const Record& record) {
        RTPInfectedObject object;
        EXPECT_TRUE(director.QueryObject(record.ObjectId, object));
        return object;
    }
    static std::vector<Record> All(IDirector& director) {
        std::vector<Record> records;
        director.QueryRecords(0, UINT64_MAX, records);
        return records;
    }
};

TEST_F(BoundTest, RepeatedDetectionsOfAPathAreCountedInItsOneRecordWhichComesFirstAgain) {
    auto director = MakeDirector();
    std::vector<Record> announced;
    const boost::signals2::scoped_connection connection =
        director->Signals()->RecordAdded([&](const Record& record) { announced.push_back(record); });

    director->AddRecord(File(L"/srv/drop/a.com"), ScanAction::QuarMove, 1000);
    director->AddRecord(File(L"/srv/drop/b.com"), ScanAction::QuarMove, 1000);
    director->AddRecord(File(L"/srv/drop/a.com", ObjectStatus::ScanFailed), ScanAction::Delete, 1000);
    director->AddRecord(File(L"/srv/drop/a.com", ObjectStatus::Moved), ScanAction::QuarMove, 1000);
    // The same path of another owner is that owner's record.
    director->AddRecord(File(L"/srv/drop/a.com"), ScanAction::QuarMove, 1001);

    const std::vector<Record> records = All(*director);
    ASSERT_EQ(3u, records.size());
    EXPECT_EQ(3u, director->TotalRecordsCount());
    // Newest first: the other owner's, then a.com (detected last at the fourth moment), then b.com.
    EXPECT_EQ(std::vector<std::int32_t>({3, 1, 2}), Ids(records));
    EXPECT_EQ(L"20240305T102031.500000", records[1].Time);
    const RTPInfectedObject counted = Object(*director, records[1]);
    EXPECT_EQ(L"/srv/drop/a.com", counted.ObjectPath);
    EXPECT_EQ(3u, counted.Detections);
    EXPECT_FALSE(counted.Summary);
    EXPECT_EQ(ObjectStatus::Moved, counted.ObjectStatus) << "the record tells the last outcome";
    EXPECT_EQ(ScanAction::QuarMove, counted.ScanAction);
    EXPECT_EQ(1u, Object(*director, records[0]).Detections);
    EXPECT_EQ(1u, Object(*director, records[2]).Detections);
    // Every detection is announced, a counted one with its record as it is now.
    ASSERT_EQ(5u, announced.size());
    EXPECT_EQ(1, announced[3].Id);
    EXPECT_EQ(L"20240305T102031.500000", announced[3].Time);
    EXPECT_EQ(1, Stored("select count(*) from rtp_infected_objects where owner = 1000 and object_path = "
                        "'/srv/drop/a.com'"));
}

// Past an owner's bound, by records or by the bytes of their texts, every detection of a new path of that owner is
// counted in the owner's one summary, which names no path; detections of paths recorded before, and every other
// owner's, keep their own records. A record deleted makes room again.
TEST_F(BoundTest, OneOwnersDetectionsPastItsBoundAreCountedInItsSummaryAndNoOtherOwnersRecordIsTouched) {
    struct Case {
        const char* name;
        Detail::OwnerBounds bounds;
    };
    for (const Case& bounded : {Case{"records", {3, 1 << 20}}, Case{"bytes", {1000, 3 * 40 + 39}}}) {
        SCOPED_TRACE(bounded.name);
        {
            auto director = MakeDirector();
            director->DeleteAllRecords();
        }
        auto director = MakeDirector(bounded.bounds);
        // Every path 40 bytes, and the threat name of the details 11: three fit in 3 * 40 + 39, a fourth does not.
        const auto path = [](int index) {
            std::wstring text = L"/home/nobody/flood/" + std::to_wstring(1000 + index) + L".com";
            return text + std::wstring(40 - 11 - text.size(), L'x');
        };
        for (int index = 0; index < 6; ++index) director->AddRecord(File(path(index)), ScanAction::QuarMove, 65534);
        director->AddRecord(File(L"/root/eicar.com"), ScanAction::QuarMove, 0);
        director->AddRecord(File(path(1)), ScanAction::Delete, 65534);

        std::vector<Record> records = All(*director);
        ASSERT_EQ(5u, records.size());
        std::map<std::wstring, RTPInfectedObject> byPath;
        RTPInfectedObject summary;
        for (const Record& record : records) {
            const RTPInfectedObject object = Object(*director, record);
            if (object.Summary)
                summary = object;
            else
                byPath[object.ObjectPath] = object;
        }
        EXPECT_TRUE(summary.Summary);
        EXPECT_EQ(L"", summary.ObjectPath);
        EXPECT_EQ(3u, summary.Detections) << "the fourth, fifth and sixth path";
        EXPECT_EQ(L"Spy.Agent-7", summary.ThreatName);
        EXPECT_EQ(1u, byPath.count(path(0)));
        EXPECT_EQ(2u, byPath[path(1)].Detections) << "a path recorded before is still counted in its own record";
        EXPECT_EQ(1u, byPath.count(path(2)));
        EXPECT_EQ(0u, byPath.count(path(3)));
        EXPECT_EQ(1u, byPath[L"/root/eicar.com"].Detections) << "root's detection is recorded on its own";
        EXPECT_EQ(1u, Logged(Logger::LevelWarning, L"records of the files of user 65534: further detections").size());

        // An administrator deletes one of nobody's records: the next new path of nobody has a record of its own.
        std::int32_t first = 0;
        for (const Record& record : records)
            if (Object(*director, record).ObjectPath == path(0)) first = record.Id;
        director->DeleteRecords({first});
        director->AddRecord(File(path(9)), ScanAction::QuarMove, 65534);
        records = All(*director);
        ASSERT_EQ(5u, records.size());
        EXPECT_EQ(path(9), Object(*director, records[0]).ObjectPath);
        logger_->Clear();
    }
}

// What real-time protection notes beside the engine's report stays with the record: a name from another mount
// namespace is a record apart from the same name of the service's own, the owner's is told by DetectionOwner, and
// the refusals of a full cleaning queue, told together, are counted in one record of the owner's that names no file.
TEST_F(BoundTest, NotesStayWithTheirRecordsAndAFullQueuesRefusalsAreCountedInOneRecordOfTheOwners) {
    auto director = MakeDirector();
    DetectionNote elsewhere;
    elsewhere.otherNamespace = true;
    elsewhere.notCleaned = NotCleaned::Changed;
    director->AddRecord(File(L"/root/closed/eicar.com", ObjectStatus::ScanFailed), ScanAction::QuarMove, 65534,
                        elsewhere);
    director->AddRecord(File(L"/root/closed/eicar.com"), ScanAction::QuarMove, 65534);
    DetectionNote refused;
    refused.notCleaned = NotCleaned::QueueFull;
    refused.count = 700;
    director->AddRecord(File(L"/home/nobody/flood/1.com", ObjectStatus::ScanFailed), ScanAction::QuarMove, 65534,
                        refused);
    refused.count = 300;
    director->AddRecord(File(L"/home/nobody/flood/2.com", ObjectStatus::ScanFailed), ScanAction::QuarMove, 65534,
                        refused);

    std::vector<RTPInfectedObject> objects;
    std::vector<std::uint32_t> owners;
    for (const Record& record : All(*director)) {
        objects.push_back(Object(*director, record));
        owners.push_back(director->DetectionOwner(record.ObjectId));
    }
    ASSERT_EQ(3u, objects.size());
    EXPECT_EQ(std::vector<std::uint32_t>(3, 65534), owners);
    // Newest first: the refusals, the service's own name, the other namespace's.
    EXPECT_EQ(NotCleaned::QueueFull, objects[0].NotCleanedReason);
    EXPECT_EQ(L"", objects[0].ObjectPath);
    EXPECT_EQ(1000u, objects[0].Detections);
    EXPECT_FALSE(objects[0].Summary);
    EXPECT_FALSE(objects[1].OtherNamespace);
    EXPECT_EQ(NotCleaned::No, objects[1].NotCleanedReason);
    EXPECT_TRUE(objects[2].OtherNamespace);
    EXPECT_EQ(NotCleaned::Changed, objects[2].NotCleanedReason);
    EXPECT_EQ(L"/root/closed/eicar.com", objects[2].ObjectPath) << "the name the opener used, shown as it was";
    EXPECT_EQ(IDirector::UnknownOwner, director->DetectionOwner(9999));
    EXPECT_EQ(IDirector::UnknownOwner, director->SummaryOwner(objects[0].Id)) << "no summary of the share";
}

// Detections of new paths from many threads at once: the look-up of the owner's share and the rows written are one
// transaction, so the owner never holds more records than its bound, and every detection is counted.
TEST_F(BoundTest, ConcurrentDetectionsOfOneOwnerNeverPassItsBoundAndAreEachCounted) {
    auto director = MakeDirector({10, 1 << 20});
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread)
        threads.emplace_back([&, thread] {
            for (int index = 0; index < 25; ++index)
                director->AddRecord(File(L"/tmp/t" + std::to_wstring(thread) + L"-" + std::to_wstring(index)),
                                    ScanAction::QuarMove, 65534);
        });
    for (std::thread& thread : threads) thread.join();
    std::uint64_t detections = 0;
    std::size_t summaries = 0;
    const std::vector<Record> records = All(*director);
    for (const Record& record : records) {
        const RTPInfectedObject object = Object(*director, record);
        detections += object.Detections;
        summaries += object.Summary ? 1 : 0;
    }
    EXPECT_EQ(11u, records.size());
    EXPECT_EQ(1u, summaries);
    EXPECT_EQ(100u, detections);
}

// The two tables of the format before owners were kept, empty.
void MakeEarlierTables(sqlitepp::session& session) {
    session.exec(
        "create table all_detected_objects(id integer primary key, time text not null, type integer, "
        "object_id integer)");
    session.exec(
        "create table rtp_infected_objects(id integer primary key, object_type integer, object_path text, "
        "parent_containers text, inner_object text, object_status integer, threat_type integer, threat_name "
        "text, scan_action integer, object_flags integer, archive_flags integer, scan_status_flags integer, "
        "reg_key integer, pid integer, system_object_parent_containers text, system_object_inner_object text, "
        "temp_path text, depth_level integer)");
}

// A history of the format before owners were kept opens: its tables gain the columns, its rows read as one
// detection each of no owner, and they count in no owner's share.
TEST_F(BoundTest, AHistoryOfTheEarlierFormatOpensAndItsRowsCountInNoOwnersShare) {
    boost::filesystem::create_directories(Director::DatabasePath().parent_path());
    {
        sqlitepp::session session(Director::DatabasePath().string());
        MakeEarlierTables(session);
        session.exec(
            "insert into rtp_infected_objects(id, object_type, object_path, object_status, scan_action) "
            "values (1, 0, '/srv/drop/a.com', 1, 7)");
        session.exec("insert into all_detected_objects values (1, '20230101T000000', 2, 1)");
    }
    auto director = MakeDirector({1, 1 << 20});
    std::vector<Record> records = All(*director);
    ASSERT_EQ(1u, records.size());
    const RTPInfectedObject old = Object(*director, records[0]);
    EXPECT_EQ(L"/srv/drop/a.com", old.ObjectPath);
    EXPECT_EQ(1u, old.Detections);
    EXPECT_FALSE(old.Summary);

    director->AddRecord(File(L"/srv/drop/a.com"), ScanAction::QuarMove, 65534);
    director->AddRecord(File(L"/srv/drop/b.com"), ScanAction::QuarMove, 65534);
    records = All(*director);
    ASSERT_EQ(3u, records.size()) << "the old row is no one's: nobody's first path has a record of its own";
    EXPECT_TRUE(Object(*director, records[0]).Summary);
    EXPECT_EQ(L"/srv/drop/a.com", Object(*director, records[1]).ObjectPath);
    EXPECT_EQ(1u, Object(*director, records[2]).Detections);
    for (const auto& line : logger_->Lines()) EXPECT_LT(line.level, Logger::LevelError) << line.message;
}

// A history an earlier version wrote: its record 3 points to details an addition never wrote, and details 5 were
// written by an addition whose record was not. It opens with its whole records; the two halves go, and no id the file
// gave comes back, also once the newest record is deleted.
TEST_F(BoundTest, AnEarlierHistoryKeepsItsWholeRecordsLosesTheirHalvesAndGivesNoIdTwice) {
    boost::filesystem::create_directories(Director::DatabasePath().parent_path());
    {
        sqlitepp::session session(Director::DatabasePath().string());
        MakeEarlierTables(session);
        for (const char* row :
             {"1, 0, '/srv/drop/a.com', 1, 7", "2, 0, '/srv/drop/b.com', 1, 7", "5, 0, '/srv/drop/half.com', 1, 7"})
            session.exec(std::string("insert into rtp_infected_objects(id, object_type, object_path, object_status, "
                                     "scan_action) values (") +
                         row + ")");
        session.exec(
            "insert into all_detected_objects values (1, '20230101T000000', 2, 1), (2, '20230101T000001', 2, 2), "
            "(3, '20230101T000002', 2, 4)");
    }
    auto director = MakeDirector({1000, 1 << 20});
    std::vector<Record> records = All(*director);
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ(L"/srv/drop/b.com", Object(*director, records[0]).ObjectPath);
    EXPECT_EQ(L"/srv/drop/a.com", Object(*director, records[1]).ObjectPath);
    EXPECT_EQ(2, Stored("select count(*) from rtp_infected_objects")) << "the details no record reached went";

    director->AddRecord(File(L"/srv/drop/c.com"), ScanAction::QuarMove, 65534);
    records = All(*director);
    ASSERT_EQ(3u, records.size());
    EXPECT_EQ(4, records[0].Id) << "past the record 3 the file named";
    EXPECT_EQ(6, records[0].ObjectId) << "past the details 5 the file held";
    director->DeleteRecords({records[0].Id});
    director->AddRecord(File(L"/srv/drop/d.com"), ScanAction::QuarMove, 65534);
    records = All(*director);
    EXPECT_EQ(5, records[0].Id) << "the deleted newest record's id stays unused";
    EXPECT_EQ(7, records[0].ObjectId);
    for (const auto& line : logger_->Lines()) EXPECT_LT(line.level, Logger::LevelError) << line.message;
}

// An earlier history on a disk that fills while it is brought up to date (its details, copied to give each id once,
// need more room than is left) stays closed: it reads empty, records nothing, refuses deletions with why, and says so
// once in the log; no step is half made. The next opening with room brings it up to date and gives no id twice.
// Root-only: the data folder lies on a small file system of the test's own.
TEST_F(BoundTest, AnEarlierHistoryThatCannotMoveForwardOnAFullDiskStaysClosedUntilAnOpeningWithRoom) {
    const CorvaneTestSupport::SmallFileSystem small(folder_.Path() / "small", 32 * 1024 * 1024);
    if (!small.Mounted()) GTEST_SKIP() << small.Why();
    small.Run([&](const boost::filesystem::path& root) {
        const CorvaneTestSupport::ScopedEnvironment appdata("CORVANE_COMMON_APPDATA", (root / "data").string());
        boost::filesystem::create_directories(Director::DatabasePath().parent_path());
        {
            sqlitepp::session session(Director::DatabasePath().string());
            MakeEarlierTables(session);
            session.exec("begin");
            const std::string path = "/srv/drop/" + std::string(200, 'p');
            sqlitepp::statement details(session);
            details << "insert into rtp_infected_objects(object_type, object_path, object_status, scan_action) "
                       "values (0, :path, 1, 7)",
                sqlitepp::use(path);
            for (int row = 0; row < 16000; ++row) details.exec();
            details.finalize();
            session.exec(
                "insert into all_detected_objects(time, type, object_id) select '20230101T000000', 2, id from "
                "rtp_infected_objects");
            session.exec("commit");
        }
        const auto moved = [] {
            return Stored(
                       "select count(*) from sqlite_master where name = 'rtp_infected_objects' and sql like "
                       "'%autoincrement%'") != 0;
        };
        CorvaneTestSupport::SmallFileSystem::Fill(root / "filler");
        const boost::filesystem::path filler = root / "filler";
        boost::filesystem::resize_file(filler, boost::filesystem::file_size(filler) - 3 * 1024 * 1024);

        const std::string closed =
            "real-time protection's history could not be brought up to date (the service's data disk is full): it "
            "stays closed until the service's next start";
        {
            auto director = MakeDirector({1000, 1 << 20});
            EXPECT_EQ(director->Closed(), closed);
            EXPECT_EQ(director->TotalRecordsCount(), 0u) << "nothing is read on the old schema";
            int announced = 0;
            const boost::signals2::scoped_connection added =
                director->Signals()->RecordAdded([&](const Record&) { ++announced; });
            director->AddRecord(File(L"/srv/drop/new.com"), ScanAction::QuarMove, 65534);
            EXPECT_EQ(announced, 0) << "nothing is recorded on the old schema";
            CorvaneTestSupport::ExpectEachRefused({
                {"some", [&] { director->DeleteRecords({1}); },
                 "the records could not be deleted from real-time protection's history: " + closed},
                {"all", [&] { director->DeleteAllRecords(); },
                 "the records could not be deleted from real-time protection's history: " + closed},
            });
            EXPECT_EQ(Logged(Logger::LevelError, StringHelper::ToWide(closed)).size(), 1u) << "told once";
        }
        EXPECT_FALSE(moved()) << "the step that failed was taken back whole";
        EXPECT_EQ(Stored("select count(*) from all_detected_objects"), 16000);

        boost::filesystem::remove(filler);
        auto director = MakeDirector({1000, 1 << 20});
        EXPECT_EQ(director->Closed(), "");
        EXPECT_TRUE(moved());
        EXPECT_EQ(director->TotalRecordsCount(), 16000u);
        director->AddRecord(File(L"/srv/drop/new.com"), ScanAction::QuarMove, 65534);
        std::vector<Record> records;
        director->QueryRecords(0, 1, records);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].Id, 16001);
        director->DeleteRecords({records[0].Id});
        director->AddRecord(File(L"/srv/drop/newer.com"), ScanAction::QuarMove, 65534);
        records.clear();
        director->QueryRecords(0, 1, records);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].Id, 16002) << "the deleted newest record's id stays unused";
    });
}

class QueryTest : public HistoryTest {
  protected:
    // 25 records, one every half second from a whole second on, so half their times have no fraction; the
    // kinds take turns.
    boost::intrusive_ptr<IDirector> DirectorWith25Records() {
        auto director = MakeDirector();
        for (int index = 0; index < 25; ++index) {
            if (index % 3 == 0) {
                director->AddRecord(Details(), ScanAction::Delete);
            } else if (index % 3 == 1) {
                director->AddRecord(AvcEngineExploit());
            } else {
                director->AddRecord(AvcEngineInfectedProcess());
            }
        }
        return director;
    }
};

TEST_F(QueryTest, PagesComeNewestFirst) {
    auto director = DirectorWith25Records();
    EXPECT_EQ(25u, director->TotalRecordsCount());

    std::vector<Record> page;
    director->QueryRecords(0, 10, page);
    EXPECT_EQ(Range(25, 16), Ids(page));
    EXPECT_EQ(L"20240305T102042", page[0].Time);
    EXPECT_EQ(L"20240305T102041.500000", page[1].Time);

    // Pages are appended behind what the vector holds.
    director->QueryRecords(10, 10, page);
    EXPECT_EQ(Range(25, 6), Ids(page));

    std::vector<Record> last;
    director->QueryRecords(20, 10, last);
    EXPECT_EQ(Range(5, 1), Ids(last));
    EXPECT_EQ(L"20240305T102030", last.back().Time);

    std::vector<Record> none;
    director->QueryRecords(25, 10, none);
    director->QueryRecords(0, 0, none);
    EXPECT_THAT(none, IsEmpty());

    std::vector<Record> rest;
    director->QueryRecords(3, UINT64_MAX, rest);
    EXPECT_EQ(Range(22, 1), Ids(rest));
}

// Records of one moment come newest first too, and page without repeats or gaps.
TEST_F(QueryTest, RecordsOfTheSameMomentComeNewestFirstOnceEach) {
    clock_->Set(boost::posix_time::time_from_string("2024-03-05 10:20:30.125"), {});
    auto director = MakeDirector();
    for (int index = 0; index < 7; ++index) director->AddRecord(AvcEngineExploit());
    std::vector<Record> pages;
    for (std::uint64_t offset = 0; offset < 7; offset += 2) director->QueryRecords(offset, 2, pages);
    EXPECT_EQ(Range(7, 1), Ids(pages));
}

TEST_F(QueryTest, LookupsOfMissingRowsLeaveTheStructuresAlone) {
    auto director = DirectorWith25Records();
    Record record;
    EXPECT_FALSE(director->QueryRecord(26, record));
    EXPECT_EQ(0, record.Id);
    EXPECT_EQ(L"", record.Time);
    EXPECT_EQ(RecordType::RTPInfectedObject, record.Type);

    AvcEngineExploit exploit;
    exploit.ImagePath = L"untouched";
    EXPECT_FALSE(director->QueryObject(1000, exploit));
    EXPECT_EQ(L"untouched", exploit.ImagePath);
    EXPECT_THAT(Logged(Logger::LevelError, L""), IsEmpty());
}

class DeletionTest : public QueryTest {};

TEST_F(DeletionTest, DeletedIdsAreSignalledAndTheirDetailsGo) {
    auto director = DirectorWith25Records();
    std::vector<std::vector<std::int32_t>> deleted;
    const boost::signals2::scoped_connection connection =
        director->Signals()->RecordsDeleted([&](const std::vector<std::int32_t>& ids) { deleted.push_back(ids); });
    Record third;
    ASSERT_TRUE(director->QueryRecord(3, third));
    ASSERT_EQ(RecordType::AvcEngineInfectedProcess, third.Type);

    director->DeleteRecords({3, 99, 3});
    director->DeleteRecords({});

    EXPECT_THAT(deleted, ElementsAre(ElementsAre(3), IsEmpty()));
    EXPECT_EQ(1u, Logged(Logger::LevelError, L"Couldn't get records. Count = 2").size()) << "one line, not one an id";
    EXPECT_EQ(24u, director->TotalRecordsCount());
    AvcEngineInfectedProcess process;
    EXPECT_FALSE(director->QueryObject(third.ObjectId, process));
    // 8 processes among the 25 records, one of them deleted.
    EXPECT_EQ(7, Stored("select count(*) from avc_infected_process"));
}

// A record of a kind the module does not know loses its index row and is reported deleted; its details are
// left, as no table is known for them.
TEST_F(DeletionTest, RecordOfUnknownKindIsDeletedAndReported) {
    auto director = DirectorWith25Records();
    {
        sqlitepp::session session(Director::DatabasePath().string());
        session.exec("update all_detected_objects set type=7 where id=4");
    }
    Record fourth;
    ASSERT_TRUE(director->QueryRecord(4, fourth));
    std::vector<std::vector<std::int32_t>> deleted;
    const boost::signals2::scoped_connection connection =
        director->Signals()->RecordsDeleted([&](const std::vector<std::int32_t>& ids) { deleted.push_back(ids); });

    director->DeleteRecords({4});

    EXPECT_THAT(deleted, ElementsAre(ElementsAre(4)));
    EXPECT_EQ(
        1u,
        Logged(Logger::LevelError, L"Unknown record type. Type = 7 Id = " + std::to_wstring(fourth.ObjectId)).size());
    EXPECT_EQ(24u, director->TotalRecordsCount());
}

TEST_F(DeletionTest, DeleteAllEmptiesEverythingAndSignals) {
    auto director = DirectorWith25Records();
    std::vector<std::uint64_t> countsSeenBySlot;
    // The slot runs under the director's lock and may use the director on its thread.
    const boost::signals2::scoped_connection connection =
        director->Signals()->RecordsCleared([&] { countsSeenBySlot.push_back(director->TotalRecordsCount()); });

    director->DeleteAllRecords();
    director->DeleteAllRecords();

    EXPECT_THAT(countsSeenBySlot, ElementsAre(0u, 0u));
    for (const char* table : {"all_detected_objects", "avc_exploit", "avc_infected_process", "rtp_infected_objects"})
        EXPECT_EQ(0, Stored(std::string("select count(*) from ") + table)) << table;
}

// On a full disk a deletion changes nothing: every record and its details stay, the caller is told why and no
// signal announces it.
TEST_F(DeletionTest, ADeletionTheFullDiskRefusesIsThrownAndLeavesEveryRecord) {
    const CorvaneTestSupport::SmallFileSystem small(folder_.Path() / "small", 1024 * 1024);
    if (!small.Mounted()) GTEST_SKIP() << small.Why();
    small.Run([&](const boost::filesystem::path& root) {
        const CorvaneTestSupport::ScopedEnvironment appdata("CORVANE_COMMON_APPDATA", (root / "appdata").string());
        CorvaneCommon::CreateDataFolderTree();
        auto director = DirectorWith25Records();
        int announced = 0;
        const boost::signals2::scoped_connection deleted =
            director->Signals()->RecordsDeleted([&](const std::vector<std::int32_t>&) { ++announced; });
        const boost::signals2::scoped_connection cleared = director->Signals()->RecordsCleared([&] { ++announced; });
        CorvaneTestSupport::SmallFileSystem::FillWholly(root / "filler", root);

        const std::string refused =
            "the records could not be deleted from real-time protection's history: the service's data disk is full";
        CorvaneTestSupport::ExpectEachRefused({
            {"some",
             [&] {
                 director->DeleteRecords({3, 4, 5});
             },
             refused},
            {"all", [&] { director->DeleteAllRecords(); }, refused},
        });
        EXPECT_EQ(announced, 0);
        EXPECT_EQ(25u, director->TotalRecordsCount());
        for (const char* table : {"avc_exploit", "avc_infected_process", "rtp_infected_objects"})
            EXPECT_GT(Stored(std::string("select count(*) from ") + table), 0) << table;
        Record third;
        EXPECT_TRUE(director->QueryRecord(3, third));
    });
}

// The module library as the kernel loads it, by the file name the kernel's library name maps to.
class ModuleTest : public HistoryTest {
  protected:
    ModuleTest()
        : library_(boost::make_shared<DllHelper::Detail::Dll<DllHelper::DllTag>>(
              boost::filesystem::path(CORVANE_INSTALL_DIR) /
              DllHelper::LibraryFileName("CorvaneRealTimeProtectionHistory.dll"))),
          moduleLogger_(boost::make_shared<LoggerTests::RecordingLogger>()) {}

    boost::intrusive_ptr<IDirector> Create() {
        return DllHelper::CreateModule<IParameters, IDirector>(
            library_, [this](IParameters& parameters) { parameters.Logger(moduleLogger_); });
    }

    boost::shared_ptr<DllHelper::Detail::Dll<DllHelper::DllTag>> library_;
    boost::shared_ptr<LoggerTests::RecordingLogger> moduleLogger_;
};

TEST_F(ModuleTest, CreatesItsDatabaseAndKeepsItsRecordsAcrossStarts) {
    ASSERT_FALSE(boost::filesystem::exists(Director::DatabasePath().parent_path()));
    auto director = Create();
    ASSERT_TRUE(director);
    EXPECT_EQ(4, Stored("select count(*) from sqlite_master where type='table' and name in ('all_detected_objects', "
                        "'rtp_infected_objects', 'avc_exploit', 'avc_infected_process')"));
    director->AddRecord(AvcEngineExploit());
    EXPECT_EQ(director->Signals().get(), director->Signals().get());
    director.reset();

    director = Create();
    EXPECT_EQ(1u, director->TotalRecordsCount());
    for (const auto& line : moduleLogger_->Lines()) EXPECT_LT(line.level, Logger::LevelError) << line.message;
}

// A damaged history file leaves out this module alone: its creation fails with a boost exception, which the
// kernel logs and skips, the cause is in the log, and the file is left as it was.
TEST_F(ModuleTest, DamagedDatabaseFailsOnlyTheModuleCreation) {
    const std::string damaged = "SQLite format 2\n" + std::string(4000, '\x01');
    CorvaneTestSupport::WriteFile(Director::DatabasePath(), damaged);

    std::string failure;
    try {
        Create();
        ADD_FAILURE() << "CreateDirector did not fail";
    } catch (const boost::exception&) {
        failure = boost::current_exception_diagnostic_information();
    }
    EXPECT_THAT(failure, HasSubstr("file is not a database"));
    std::vector<std::wstring> errors;
    for (const auto& line : moduleLogger_->Lines())
        if (line.level == Logger::LevelError) errors.push_back(line.message);
    ASSERT_EQ(1u, errors.size());
    EXPECT_THAT(StringHelper::ToNarrow(errors[0]), HasSubstr("Couldn't open database. Path: "));
    EXPECT_EQ(damaged, CorvaneTestSupport::ReadFile(Director::DatabasePath()));
}

// The History folder cannot be made (a file is in its way): the open fails the same way.
TEST_F(ModuleTest, DatabaseThatCannotBeOpenedFailsOnlyTheModuleCreation) {
    CorvaneTestSupport::WriteFile(Director::DatabasePath().parent_path(), "not a folder");
    EXPECT_THROW(Create(), boost::exception);
    std::size_t errors = 0;
    for (const auto& line : moduleLogger_->Lines())
        if (line.level == Logger::LevelError &&
            line.message.find(L"Couldn't open database. Path: ") != std::wstring::npos)
            ++errors;
    EXPECT_EQ(1u, errors);
}

}  // namespace
}  // namespace RealTimeProtectionHistoryTests
