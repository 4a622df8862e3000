// One detection: its columns, what it answers for a row that is missing, and new rows made from many threads.

#include "CorvaneScannerHistory/IInfectedObjects.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SmallFileSystem.h"
#include "HistoryTestSupport.h"
#include "InfectedObjectImpl.h"
#include "sqlitepp/sqlitepp.h"

#include <thread>

namespace ScannerHistoryTests {
namespace {

using CorvaneAntiMalwareEngine::ObjectStatus;
using CorvaneAntiMalwareEngine::ObjectType;
using CorvaneAntiMalwareEngine::ScanAction;
using CorvaneAntiMalwareEngine::ThreatType;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class InfectedObjectTest : public HistoryTest {
  protected:
    InfectedObjectTest() : director_(MakeDirector()), report_(FinishedReport(*director_->Reports())) {}

    boost::intrusive_ptr<CorvaneScannerHistory::IDirector> director_;
    boost::intrusive_ptr<CorvaneScannerHistory::IReport> report_;
};

TEST_F(InfectedObjectTest, ColumnsKeepWhatWasWritten) {
    const auto object = report_->InfectedObjects()->Add();
    // A new row reads its empty columns as 0 and empty text, without a line.
    EXPECT_EQ(ObjectType::File, object->ObjectType());
    EXPECT_EQ(ObjectStatus::ScanFailed, object->ObjectStatus());
    EXPECT_EQ(ThreatType::Virus, object->ThreatType());
    EXPECT_EQ(ScanAction::Default, object->ScanAction());
    EXPECT_EQ(L"", object->ObjectPath());
    EXPECT_THAT(Lines(), IsEmpty());

    const std::wstring path = L"/home/\u00e9l\u00e8ve/\u6587\u4ef6 \U0001F600.exe";
    object->ObjectType(ObjectType::MimeMessage);
    object->ObjectPath(path);
    object->ParentContainers(
        L"/mail/box.mbox\x1fmessage 12\x1f"
        "attachment.zip");
    object->InnerObject(L"dir/inner.exe");
    object->ObjectStatus(ObjectStatus::PasswordProtected);
    object->ThreatType(ThreatType::ArchBomb);
    object->ThreatName(L"Zip.Bomb-1");
    object->ScanAction(ScanAction::Skip);
    EXPECT_EQ(CorvaneScannerHistory::NotJudgedReason::Unknown, object->NotJudged());
    object->NotJudged(CorvaneScannerHistory::NotJudgedReason::PasswordProtected);

    const auto again = report_->InfectedObjects()->Find(object->Id());
    EXPECT_EQ(ObjectType::MimeMessage, again->ObjectType());
    EXPECT_EQ(path, again->ObjectPath());
    EXPECT_EQ(
        L"/mail/box.mbox\x1fmessage 12\x1f"
        "attachment.zip",
        again->ParentContainers());
    EXPECT_EQ(L"dir/inner.exe", again->InnerObject());
    EXPECT_EQ(ObjectStatus::PasswordProtected, again->ObjectStatus());
    EXPECT_EQ(ThreatType::ArchBomb, again->ThreatType());
    EXPECT_EQ(L"Zip.Bomb-1", again->ThreatName());
    EXPECT_EQ(ScanAction::Skip, again->ScanAction());
    EXPECT_EQ(CorvaneScannerHistory::NotJudgedReason::PasswordProtected, again->NotJudged());

    // An empty text is stored as empty text, not NULL: the finders rely on that.
    again->InnerObject(L"");
    sqlitepp::session check(DatabasePath().string());
    std::int64_t nulls = -1;
    sqlitepp::statement statement(check);
    statement << "select count(*) from infected_objects where inner_object is null and id=:id", sqlitepp::into(nulls),
        sqlitepp::use(object->Id());
    ASSERT_TRUE(statement.exec());
    EXPECT_EQ(0, nulls);
}

// A detection added whole is stored with every column in its one row, as the scanner records what it found; on a
// full disk the store refuses it and keeps nothing of it: no row without its path, status or threat is left for a
// report to count as a threat. The disk is a small file system of the test's own (root only).
TEST_F(InfectedObjectTest, ADetectionAddedWholeKeepsEveryColumnOrOnAFullDiskNothing) {
    CorvaneScannerHistory::NewDetection detection;
    detection.ObjectType = ObjectType::File;
    detection.ObjectPath = L"/home/\u00e9l\u00e8ve/big.iso";
    detection.ParentContainers = L"/home/archive.zip";
    detection.InnerObject = L"inner/big.iso";
    detection.ObjectStatus = ObjectStatus::ScanFailed;
    detection.ThreatType = ThreatType::App;
    detection.ThreatName = L"";
    detection.ScanAction = ScanAction::None;
    detection.Identity = {0x0102030405060708ull, 0xf1f2f3f4f5f6f7f8ull, CorvaneScannerHistory::FileIdentity::ChangeTime,
                          -42};
    detection.NotJudged = CorvaneScannerHistory::NotJudgedReason::EngineFailed;
    const auto added = report_->InfectedObjects()->Add(detection);
    ASSERT_TRUE(added);
    ASSERT_NE(0u, added->Id());
    EXPECT_FALSE(added->WriteFailed());
    const auto again = report_->InfectedObjects()->Find(added->Id());
    EXPECT_EQ(detection.ObjectType, again->ObjectType());
    EXPECT_EQ(detection.ObjectPath, again->ObjectPath());
    EXPECT_EQ(detection.ParentContainers, again->ParentContainers());
    EXPECT_EQ(detection.InnerObject, again->InnerObject());
    EXPECT_EQ(detection.ObjectStatus, again->ObjectStatus());
    EXPECT_EQ(detection.ThreatType, again->ThreatType());
    EXPECT_EQ(detection.ThreatName, again->ThreatName());
    EXPECT_EQ(detection.ScanAction, again->ScanAction());
    EXPECT_EQ(detection.Identity, again->Identity());
    EXPECT_EQ(detection.NotJudged, again->NotJudged());

    const CorvaneTestSupport::SmallFileSystem small(folder_.Path() / "small", 1024 * 1024);
    if (!small.Mounted()) GTEST_SKIP() << small.Why();
    small.Run([&](const boost::filesystem::path& root) {
        const CorvaneTestSupport::ScopedEnvironment appdata("CORVANE_COMMON_APPDATA", (root / "filled").string());
        auto director = MakeDirector();
        const auto report = FinishedReport(*director->Reports());
        const auto objects = report->InfectedObjects();
        objects->Add(detection);
        CorvaneTestSupport::SmallFileSystem::FillWholly(root / "filler", root);
        for (int i = 0; i < 20; ++i) {
            detection.ObjectPath = L"/usr/share/locale/" + std::to_wstring(i) + L".mo";
            const auto refused = objects->Add(detection);
            ASSERT_TRUE(refused);
            EXPECT_EQ(0u, refused->Id());
            EXPECT_TRUE(refused->WriteFailed());
            EXPECT_EQ("the service's data disk is full", refused->WriteFailure());
        }
        EXPECT_EQ(1u, objects->TotalCount()) << "only the row stored before the disk filled";
    });
}

// A row that is gone answers the failure values and says which column it missed. The status answers
// ScanFailed: a detection whose status cannot be read must not look clean.
TEST_F(InfectedObjectTest, MissingRowAnswersFailureValues) {
    const auto object = report_->InfectedObjects()->Add();
    object->ObjectStatus(ObjectStatus::Infected);
    director_->Reports()->Delete({report_->Id()});
    const std::size_t before = Lines().size();

    object->ObjectStatus(ObjectStatus::Clean);
    object->ObjectPath(L"/somewhere");
    EXPECT_EQ(before, Lines().size());

    EXPECT_EQ(ObjectType::File, object->ObjectType());
    EXPECT_EQ(L"", object->ObjectPath());
    EXPECT_EQ(L"", object->ParentContainers());
    EXPECT_EQ(L"", object->InnerObject());
    EXPECT_EQ(ObjectStatus::ScanFailed, object->ObjectStatus());
    EXPECT_EQ(ThreatType::Virus, object->ThreatType());
    EXPECT_EQ(L"", object->ThreatName());
    EXPECT_EQ(ScanAction::None, object->ScanAction());

    std::vector<std::wstring> messages;
    for (const auto& line : Lines()) {
        EXPECT_EQ(Logger::LevelError, line.level);
        messages.push_back(line.message);
    }
    EXPECT_THAT(std::vector<std::wstring>(messages.begin() + before, messages.end()),
                ElementsAre(L"No object type", L"No object path", L"No parent containers", L"No inner object",
                            L"No object status", L"No threat type", L"No threat name", L"No scan action"));
    EXPECT_EQ(
        "CorvaneScannerHistory::Detail::InfectedObjectImpl<struct CorvaneScannerHistory::IInfectedObject>::"
        "ScanAction",
        Lines().back().function);
}

// A row that cannot be created gives a record with id 0 and a line, and nothing reaches the caller.
TEST_F(InfectedObjectTest, FailedCreationGivesIdZero) {
    {
        sqlitepp::session other(DatabasePath().string());
        other.exec("drop table infected_objects");
    }
    const auto object = report_->InfectedObjects()->Add();
    ASSERT_TRUE(object);
    EXPECT_EQ(0u, object->Id());
    const auto lines = Logged(Logger::LevelError, L"no such table: infected_objects");
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(
        "CorvaneScannerHistory::Detail::InfectedObjectImpl<struct CorvaneScannerHistory::IInfectedObject>::"
        "CreateInfectedObject",
        lines[0].function);
}

// Scanning workers and the kernel's threads add rows through one connection at once. Each new record must name
// its own row: a record that picked up another thread's row would write over that detection.
TEST_F(InfectedObjectTest, RowsAddedFromManyThreadsKeepTheirOwnIds) {
    constexpr int threads = 8;
    constexpr int perThread = 40;
    std::vector<boost::intrusive_ptr<CorvaneScannerHistory::IReport>> reports;
    for (int index = 0; index < threads; ++index) reports.push_back(FinishedReport(*director_->Reports()));

    std::vector<std::vector<std::uint64_t>> ids(threads);
    std::vector<std::thread> workers;
    for (int index = 0; index < threads; ++index) {
        workers.emplace_back([&, index] {
            // Each worker holds its own report object, as a separate look-up would, so nothing but the
            // database orders the workers' inserts.
            const auto objects = director_->Reports()->Find(reports[index]->Id())->InfectedObjects();
            for (int count = 0; count < perThread; ++count) {
                const auto object = objects->Add();
                object->ObjectPath(std::to_wstring(index) + L"/" + std::to_wstring(count));
                ids[index].push_back(object->Id());
            }
        });
    }
    for (std::thread& worker : workers) worker.join();

    for (int index = 0; index < threads; ++index) {
        const auto objects = reports[index]->InfectedObjects();
        ASSERT_EQ(static_cast<std::uint64_t>(perThread), objects->TotalCount());
        for (int count = 0; count < perThread; ++count) {
            const auto object = objects->Find(ids[index][count]);
            ASSERT_TRUE(object);
            EXPECT_EQ(std::to_wstring(index) + L"/" + std::to_wstring(count), object->ObjectPath());
            EXPECT_EQ(reports[index]->Id(), director_->Reports()->FindByInfectedObjectId(ids[index][count])->Id());
        }
    }
}

}  // namespace
}  // namespace ScannerHistoryTests
