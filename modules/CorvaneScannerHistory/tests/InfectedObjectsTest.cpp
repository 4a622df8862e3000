// The detections of a report: counts and lists by kind, the bulk scan action, the lookup by extension and the
// finders.

#include "HistoryTestSupport.h"

#include <boost/signals2/connection.hpp>

#include <map>
#include <optional>

namespace ScannerHistoryTests {
namespace {

using CorvaneAntiMalwareEngine::ObjectStatus;
using CorvaneAntiMalwareEngine::ScanAction;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;
using Objects = CorvaneScannerHistory::IInfectedObjects::Objects;

enum Kind { Total, NonProcessed, Ignored, Quarantined, Failed, Deleted, Disinfected };

struct KindOperations {
    std::uint64_t (CorvaneScannerHistory::IInfectedObjects::*count)();
    void (CorvaneScannerHistory::IInfectedObjects::*query)(std::uint64_t, std::uint64_t, Objects&);
};

const std::map<Kind, KindOperations>& Operations() {
    using I = CorvaneScannerHistory::IInfectedObjects;
    static const std::map<Kind, KindOperations> operations = {
        {Total, {&I::TotalCount, &I::QueryTotal}},
        {NonProcessed, {&I::NonProcessedCount, &I::QueryNonProcessed}},
        {Ignored, {&I::IgnoredCount, &I::QueryIgnored}},
        {Quarantined, {&I::QuarantinedCount, &I::QueryQuarantined}},
        {Failed, {&I::FailedCount, &I::QueryFailed}},
        {Deleted, {&I::DeletedCount, &I::QueryDeleted}},
        {Disinfected, {&I::DisinfectedCount, &I::QueryDisinfected}},
    };
    return operations;
}

struct Row {
    const char* name;
    std::optional<ObjectStatus::Enum> status;
    std::optional<ScanAction::Enum> action;
    std::vector<Kind> kinds;  // besides Total
};

// Every status against the actions that decide the kinds. A row never filled in, and a row whose action is
// still empty, belong to Total alone: SQL comparisons with NULL are never true.
const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        {"unfilled", std::nullopt, std::nullopt, {}},
        {"infected, no action yet", ObjectStatus::Infected, std::nullopt, {}},
        {"infected", ObjectStatus::Infected, ScanAction::QuarMoveArch, {NonProcessed}},
        {"suspicious", ObjectStatus::Suspicious, ScanAction::Delete, {NonProcessed}},
        {"infected, skipped", ObjectStatus::Infected, ScanAction::Skip, {Ignored}},
        {"clean, skipped", ObjectStatus::Clean, ScanAction::Skip, {Ignored}},
        {"moved", ObjectStatus::Moved, ScanAction::QuarMove, {Quarantined}},
        {"moved, skipped", ObjectStatus::Moved, ScanAction::Skip, {Quarantined, Ignored}},
        {"moved at reboot", ObjectStatus::MovedReboot, ScanAction::QuarMove, {Quarantined}},
        {"failed", ObjectStatus::ScanFailed, ScanAction::Delete, {Failed}},
        {"deleted", ObjectStatus::Deleted, ScanAction::Delete, {Deleted}},
        {"deleted at reboot", ObjectStatus::DeletedReboot, ScanAction::Delete, {Deleted}},
        {"disinfected", ObjectStatus::Disinfected, ScanAction::Disinfect, {Disinfected}},
        {"clean", ObjectStatus::Clean, ScanAction::None, {}},
        {"hidden", ObjectStatus::Hidden, ScanAction::None, {}},
        {"update failed", ObjectStatus::UpdateFailed, ScanAction::None, {}},
        {"password protected", ObjectStatus::PasswordProtected, ScanAction::None, {}},
    };
    return rows;
}

class InfectedObjectsTest : public HistoryTest {
  protected:
    InfectedObjectsTest() : director_(MakeDirector()), reports_(director_->Reports()) {}

    // A second report with one detection of every row, so that no count or list strays into other reports.
    void AddNeighbour() {
        const auto neighbour = FinishedReport(*reports_);
        for (const Row& row : Rows()) Fill(*neighbour->InfectedObjects()->Add(), row);
    }

    static void Fill(CorvaneScannerHistory::IInfectedObject& object, const Row& row) {
        if (row.status) object.ObjectStatus(*row.status);
        if (row.action) object.ScanAction(*row.action);
    }

    boost::intrusive_ptr<CorvaneScannerHistory::IDirector> director_;
    boost::intrusive_ptr<CorvaneScannerHistory::IReports> reports_;
};

TEST_F(InfectedObjectsTest, CountsAndListsByKind) {
    AddNeighbour();
    const auto report = FinishedReport(*reports_);
    const auto objects = report->InfectedObjects();
    std::map<Kind, std::vector<std::uint64_t>> expected;
    for (const Row& row : Rows()) {
        const auto object = objects->Add();
        Fill(*object, row);
        expected[Total].push_back(object->Id());
        for (const Kind kind : row.kinds) expected[kind].push_back(object->Id());
    }
    AddNeighbour();

    for (const auto& [kind, operations] : Operations()) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(expected[kind].size(), (objects.get()->*operations.count)());
        // The per-kind lists ignore offset and limit: their callers want every object of the kind.
        Objects listed;
        (objects.get()->*operations.query)(0, UINT64_MAX, listed);
        EXPECT_THAT(Ids(listed), UnorderedElementsAreArray(expected[kind]));
        if (kind != Total) {
            Objects unpaged;
            (objects.get()->*operations.query)(5, 1, unpaged);
            EXPECT_EQ(expected[kind].size(), unpaged.size());
        }
    }
}

TEST_F(InfectedObjectsTest, ReportWithoutObjectsCountsNothing) {
    AddNeighbour();
    const auto objects = FinishedReport(*reports_)->InfectedObjects();
    for (const auto& [kind, operations] : Operations()) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(0u, (objects.get()->*operations.count)());
        Objects listed;
        (objects.get()->*operations.query)(0, 100, listed);
        EXPECT_THAT(listed, IsEmpty());
    }
}

// The full list pages like the report list, and appends to what the caller's vector already holds.
TEST_F(InfectedObjectsTest, TotalListPages) {
    const auto objects = FinishedReport(*reports_)->InfectedObjects();
    std::vector<std::uint64_t> ids;
    for (int index = 0; index < 5; ++index) ids.push_back(objects->Add()->Id());

    Objects listed{objects->Find(ids[4])};
    objects->QueryTotal(0, 2, listed);
    objects->QueryTotal(2, 2, listed);
    objects->QueryTotal(4, 2, listed);
    objects->QueryTotal(5, 10, listed);
    EXPECT_THAT(Ids(listed), ElementsAre(ids[4], ids[0], ids[1], ids[2], ids[3], ids[4]));
}

// The facts read in one statement are what each record's getters read, page by page in the full list's order, and
// never another report's; a row never filled in reads as its getters read it.
TEST_F(InfectedObjectsTest, FactsAreWhatTheRecordsReadInTheFullListsPages) {
    AddNeighbour();
    const auto objects = FinishedReport(*reports_)->InfectedObjects();
    std::uint64_t place = 0;
    for (const Row& row : Rows()) {
        const auto object = objects->Add();
        Fill(*object, row);
        if (++place % 2 == 0) continue;
        object->ObjectPath(L"/data/\u00e9t\u00e9 " + std::to_wstring(place));
        object->Identity({UINT64_MAX - place, place, CorvaneScannerHistory::FileIdentity::ChangeTime, 5});
    }
    AddNeighbour();

    std::vector<CorvaneScannerHistory::DetectionFacts> facts;
    for (std::uint64_t offset = 0; offset < Rows().size() + 3; offset += 4) objects->QueryFacts(offset, 4, facts);
    Objects listed;
    objects->QueryTotal(0, UINT64_MAX, listed);
    ASSERT_EQ(listed.size(), facts.size());
    for (std::size_t index = 0; index < facts.size(); ++index) {
        SCOPED_TRACE(Rows()[index].name);
        CorvaneScannerHistory::IInfectedObject& object = *listed[index];
        EXPECT_EQ(object.Id(), facts[index].Id);
        EXPECT_EQ(object.ObjectStatus(), facts[index].Status);
        EXPECT_EQ(object.ScanAction(), facts[index].Action);
        EXPECT_EQ(object.ObjectPath(), facts[index].Path);
        EXPECT_EQ(object.Identity().Device, facts[index].Device);
        EXPECT_EQ(object.Identity().Inode, facts[index].Inode);
    }
    std::vector<CorvaneScannerHistory::DetectionFacts> none;
    FinishedReport(*reports_)->InfectedObjects()->QueryFacts(0, 100, none);
    EXPECT_THAT(none, IsEmpty());
    EXPECT_THAT(Lines(), IsEmpty());
}

// Setting the action of the unprocessed objects takes in every Suspicious and Infected object, ignored ones too,
// and is announced even when nothing matched.
TEST_F(InfectedObjectsTest, NonProcessedActionAppliesToSuspiciousAndInfectedAndSignals) {
    const auto report = FinishedReport(*reports_);
    const auto objects = report->InfectedObjects();
    const auto infected = objects->Add();
    Fill(*infected, {"", ObjectStatus::Infected, ScanAction::QuarMoveArch, {}});
    const auto skipped = objects->Add();
    Fill(*skipped, {"", ObjectStatus::Suspicious, ScanAction::Skip, {}});
    const auto moved = objects->Add();
    Fill(*moved, {"", ObjectStatus::Moved, ScanAction::QuarMove, {}});
    const auto other = FinishedReport(*reports_)->InfectedObjects()->Add();
    Fill(*other, {"", ObjectStatus::Infected, ScanAction::QuarMoveArch, {}});

    std::vector<std::pair<std::uint64_t, ScanAction::Enum>> changes;
    const boost::signals2::scoped_connection connection =
        director_->Signals()->NonProcessedInfectedObjectsScanActionChanged(
            [&](std::uint64_t id, ScanAction::Enum action) {
                // The slot runs under the collection's lock and may use the collection again.
                EXPECT_EQ(action == ScanAction::Skip ? 0u : 2u, objects->NonProcessedCount());
                changes.emplace_back(id, action);
            });

    objects->NonProcessedAction(ScanAction::Skip);
    EXPECT_EQ(2u, objects->IgnoredCount());
    objects->NonProcessedAction(ScanAction::Delete);
    EXPECT_EQ(ScanAction::Delete, skipped->ScanAction());
    EXPECT_EQ(ScanAction::QuarMove, moved->ScanAction());
    EXPECT_EQ(ScanAction::QuarMoveArch, other->ScanAction());

    const auto empty = FinishedReport(*reports_);
    empty->InfectedObjects()->NonProcessedAction(ScanAction::Disinfect);
    EXPECT_THAT(changes, ElementsAre(std::make_pair(report->Id(), ScanAction::Skip),
                                     std::make_pair(report->Id(), ScanAction::Delete),
                                     std::make_pair(empty->Id(), ScanAction::Disinfect)));
}

// Extensions are values, not SQL: a quote or a wildcard in one matches only itself, and letters match in
// either case as the mail-store lookup expects.
TEST_F(InfectedObjectsTest, QueryByExtensionMatchesExtensionsAsValues) {
    const auto objects = FinishedReport(*reports_)->InfectedObjects();
    std::map<std::wstring, std::uint64_t> ids;
    for (const std::wstring path : {L"/mail/inbox.pst", L"/mail/ARCHIVE.OST", L"/mail/old.pst.bak", L"/x/it's.p't",
                                    L"/x/a.pxt", L"/x/a.p_t", L"/x/pst"}) {
        const auto object = objects->Add();
        object->ObjectPath(path);
        ids[path] = object->Id();
    }
    FinishedReport(*reports_)->InfectedObjects()->Add()->ObjectPath(L"/other/report.pst");

    const auto query = [&](const std::vector<std::wstring>& extensions, std::uint64_t offset, std::uint64_t limit) {
        Objects found;
        objects->QueryByExtension(extensions, offset, limit, found);
        return Ids(found);
    };
    EXPECT_THAT(query({L"pst", L"ost"}, 0, 100), ElementsAre(ids[L"/mail/inbox.pst"], ids[L"/mail/ARCHIVE.OST"]));
    EXPECT_THAT(query({L"p't"}, 0, 100), ElementsAre(ids[L"/x/it's.p't"]));
    EXPECT_THAT(query({L"p_t"}, 0, 100), ElementsAre(ids[L"/x/a.p_t"]));
    EXPECT_THAT(query({L"' OR 1=1 --"}, 0, 100), IsEmpty());
    EXPECT_EQ(7u, query({}, 0, 100).size());
    EXPECT_THAT(query({}, 1, 2), ElementsAre(ids[L"/mail/ARCHIVE.OST"], ids[L"/mail/old.pst.bak"]));
    EXPECT_THAT(Logged(Logger::LevelInfo, L""), IsEmpty());
}

// The finders compare exactly: letter case counts, and an empty text matches only an empty text, never a
// column that was never set.
TEST_F(InfectedObjectsTest, FindersCompareExactly) {
    const auto objects = FinishedReport(*reports_)->InfectedObjects();
    const auto direct = objects->Add();
    direct->ObjectType(CorvaneAntiMalwareEngine::ObjectType::File);
    direct->ObjectPath(L"/data/setup.exe");
    direct->ParentContainers(L"");
    direct->InnerObject(L"");
    const auto inArchive = objects->Add();
    inArchive->ObjectType(CorvaneAntiMalwareEngine::ObjectType::File);
    inArchive->ObjectPath(L"/data/bundle.zip");
    inArchive->ParentContainers(L"/data/bundle.zip");
    inArchive->InnerObject(L"payload/tool.exe");
    const auto unset = objects->Add();
    unset->ObjectType(CorvaneAntiMalwareEngine::ObjectType::File);
    unset->ObjectPath(L"/data/unset.exe");

    const auto id = [](const boost::intrusive_ptr<CorvaneScannerHistory::IInfectedObject>& object) {
        return object ? object->Id() : 0;
    };
    EXPECT_EQ(direct->Id(), id(objects->FindByObjectPath(Details(L"/data/setup.exe"))));
    EXPECT_EQ(0u, id(objects->FindByObjectPath(Details(L"/data/SETUP.EXE"))));
    EXPECT_EQ(0u, id(objects->FindByObjectPath(
                      Details(L"/data/setup.exe", L"", L"", CorvaneAntiMalwareEngine::ObjectType::Process))));
    EXPECT_EQ(0u, id(objects->FindByObjectPath(Details(L"/data/unset.exe"))));
    EXPECT_EQ(inArchive->Id(), id(objects->FindByObjectPathAndInnerObject(
                                   Details(L"/data/bundle.zip", L"/data/bundle.zip", L"payload/tool.exe"))));
    EXPECT_EQ(0u, id(objects->FindByObjectPathAndInnerObject(
                      Details(L"/data/bundle.zip", L"/data/bundle.zip", L"payload/other.exe"))));
    EXPECT_EQ(0u, id(objects->FindByObjectPath(nullptr)));

    // Find selects by id alone: another report's detection is found, a missing id is not, and neither logs.
    const auto elsewhere = FinishedReport(*reports_)->InfectedObjects()->Add();
    EXPECT_EQ(elsewhere->Id(), id(objects->Find(elsewhere->Id())));
    EXPECT_EQ(0u, id(objects->Find(elsewhere->Id() + 100)));
    EXPECT_THAT(Lines(), IsEmpty());
}

}  // namespace
}  // namespace ScannerHistoryTests
