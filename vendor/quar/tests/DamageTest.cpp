// A damaged store gives clear errors and loses nothing; a crash in the middle of an add is finished or undone
// the next time the store opens its folder.

#include "QuarantineTestSupport.h"

#include "CorvaneTestSupport/TemporaryFolder.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/filesystem/operations.hpp>

#include <fstream>

namespace QuarantineStoreTests {

namespace {

using CorvaneTestSupport::ReadFile;
using CorvaneTestSupport::WriteFile;

// A second handle on the same folder, as the store is opened again after a restart.
void* Reopen(const boost::filesystem::path& folder, std::int32_t& result) {
    void* store = nullptr;
    EXPECT_EQ(Store().Create(&store), QUAR_ERROR_NONE);
    result = Store().SetStringOption(store, QUAR_OPTION_FOLDER, Text(folder).c_str());
    return store;
}

TEST(DamagedIndexTest, AnIndexThatIsNoDatabaseIsRefusedAndKept) {
    CorvaneTestSupport::TemporaryFolder folder;
    const boost::filesystem::path store = folder.Path() / "Quarantine";
    const std::string garbage = "this is not a database, " + RandomBytes(5000);
    WriteFile(store / "Index.db", garbage);

    std::int32_t result = 0;
    void* handle = Reopen(store, result);
    EXPECT_EQ(result, QUAR_ERROR_CACHE_DB);
    EXPECT_EQ(ReadFile(store / "Index.db"), garbage) << "left for inspection";
    void* enumeration = nullptr;
    EXPECT_EQ(Store().EnumCreate(handle, &enumeration), QUAR_ERROR_FOLDER_NOT_SET);
    Store().Delete(handle);

    // A link in the index's place is not followed.
    const boost::filesystem::path linked = folder.Path() / "Linked";
    boost::filesystem::create_directories(linked);
    WriteFile(folder.Path() / "target", "target");
    boost::filesystem::create_symlink(folder.Path() / "target", linked / "Index.db");
    handle = Reopen(linked, result);
    EXPECT_EQ(result, QUAR_ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadFile(folder.Path() / "target"), "target");
    Store().Delete(handle);
}

TEST_F(StoreTest, DamagedRecordsFailAloneAndCanBeDeleted) {
    ASSERT_EQ(Add(Write("truncated", RandomBytes(4096))), QUAR_ERROR_NONE);
    ASSERT_EQ(Add(Write("flipped", RandomBytes(4096))), QUAR_ERROR_NONE);
    ASSERT_EQ(Add(Write("edited", "edited")), QUAR_ERROR_NONE);
    ASSERT_EQ(Add(Write("healthy", "healthy")), QUAR_ERROR_NONE);
    const std::vector<Listed> records = Records();
    ASSERT_EQ(records.size(), 4u);
    const boost::filesystem::path items = storeFolder_ / "Items";

    boost::filesystem::resize_file(items / Bytes(records[0].id.c_str()), 1000);
    {
        std::fstream file((items / Bytes(records[1].id.c_str())).string(),
                          std::ios::in | std::ios::out | std::ios::binary);
        // Every bit of one byte turned: a fixed byte would equal the stored one once in 256 runs.
        file.seekg(3000);
        const char stored = static_cast<char>(file.get());
        file.seekp(3000);
        file.put(static_cast<char>(~stored));
    }
    {
        sqlitepp::session index((storeFolder_ / "Index.db").string());
        sqlitepp::statement edit(index);
        edit << "update records set mode = 99999 where id = ?", sqlitepp::use(Bytes(records[2].id.c_str()));
        edit.exec();
    }

    for (int i = 0; i < 3; ++i) {
        const boost::filesystem::path destination = folder_.Path() / ("out" + std::to_string(i));
        EXPECT_EQ(Restore(records[i].id, destination), i < 2 ? QUAR_ERROR_IO : QUAR_ERROR_CACHE_DB) << i;
        EXPECT_FALSE(Exists(destination)) << "a failed restore leaves nothing behind";
    }
    EXPECT_EQ(Records().size(), 4u) << "failed restores keep their records";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(DeleteRecord(records[i].id), QUAR_ERROR_NONE) << i;
    ASSERT_EQ(Restore(records[3].id, folder_.Path() / "healthy"), QUAR_ERROR_NONE);
    EXPECT_EQ(ReadFile(folder_.Path() / "healthy"), "healthy");
}

TEST_F(StoreTest, FinishesOrUndoesAnInterruptedAddWhenOpenedAgain) {
    ASSERT_EQ(Add(Write("before", "added before the crash")), QUAR_ERROR_NONE);
    const boost::filesystem::path items = storeFolder_ / "Items";
    // What a crash leaves: a file already taken from its place (row in state 0 and <id>.original), an add that
    // had not taken its file yet (row in state 0 only, a half-written content file), and a stray content file.
    const std::string taken = "11111111-1111-4111-8111-111111111111";
    const std::string untaken = "22222222-2222-4222-8222-222222222222";
    const std::string stray = "33333333-3333-4333-8333-333333333333";
    {
        sqlitepp::session index((storeFolder_ / "Index.db").string());
        for (const std::string& id : {taken, untaken}) {
            sqlitepp::statement insert(index);
            insert << "insert into records(id, state, original_path, threat_name, object_status, owner, owner_group, "
                      "mode, modified_seconds, modified_nanoseconds, size, quarantined_seconds) "
                      "values(?, 0, ?, ?, 3, 0, 0, 420, 0, 0, 0, 0)",
                sqlitepp::use(id), sqlitepp::use(sqlitepp::blob{'/', 'x', '/', 'y'}),
                sqlitepp::use(sqlitepp::blob{'T'});
            insert.exec();
        }
    }
    WriteFile(items / (taken + ".original"), "the user's file, mid-way");
    WriteFile(items / (untaken + ".partial"), "half");
    WriteFile(items / stray, "stray");

    // Another store has the folder open: it may be that one's work in progress, so nothing is touched.
    std::int32_t result = 0;
    void* second = Reopen(storeFolder_, result);
    ASSERT_EQ(result, QUAR_ERROR_NONE);
    Store().Delete(second);
    EXPECT_TRUE(Exists(items / stray));

    Store().Delete(store_);
    store_ = Reopen(storeFolder_, result);
    ASSERT_EQ(result, QUAR_ERROR_NONE);
    const std::vector<Listed> records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(Bytes(records[1].id.c_str()), taken);
    EXPECT_FALSE(Exists(items / (taken + ".original")));
    EXPECT_FALSE(Exists(items / (untaken + ".partial")));
    EXPECT_FALSE(Exists(items / stray));
    ASSERT_EQ(Restore(records[1].id, folder_.Path() / "recovered"), QUAR_ERROR_NONE);
    EXPECT_EQ(ReadFile(folder_.Path() / "recovered"), "the user's file, mid-way");
    ASSERT_EQ(Restore(records[0].id, folder_.Path() / "before"), QUAR_ERROR_NONE);
}

}  // namespace

}  // namespace QuarantineStoreTests
