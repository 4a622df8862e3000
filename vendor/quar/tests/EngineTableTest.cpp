// The store handle's table, used the way the scan engine uses it: the engine has walked the path itself, holds
// the folder (O_PATH) and the file, and keeps reading the file after the call.

#include "QuarantineTestSupport.h"

#include "CorvaneTestSupport/TemporaryFolder.h"

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <unistd.h>

namespace QuarantineStoreTests {

namespace {

using CorvaneTestSupport::ReadFile;
using CorvaneTestSupport::WriteFile;

class EngineTableTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        table_ = static_cast<QuarantineStoreHandle*>(store_);
    }

    // What the engine holds for a scanned file.
    struct Held {
        int folder = -1;
        int file = -1;
        ~Held() {
            if (file >= 0) ::close(file);
            if (folder >= 0) ::close(folder);
        }
    };
    void Hold(const boost::filesystem::path& path, Held& held) {
        held.folder = ::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        held.file = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(held.folder, 0);
        ASSERT_GE(held.file, 0);
    }

    QuarantineStoreHandle* table_ = nullptr;
};

TEST_F(EngineTableTest, MovesTheHeldFileAndLeavesTheEnginesDescriptorAsItWas) {
    ASSERT_GE(table_->size, sizeof(QuarantineStoreHandle));
    ASSERT_NE(table_->AddFileAt, nullptr);
    ASSERT_NE(table_->AddFileCopy, nullptr);

    const std::string content = RandomBytes(100000);
    const boost::filesystem::path path = Write("detected.exe", content, 0600);
    Held held;
    Hold(path, held);
    char start[10];
    ASSERT_EQ(::read(held.file, start, sizeof(start)), 10);

    ASSERT_EQ(table_->AddFileAt(table_->context, held.folder, "detected.exe", held.file, Text(path).c_str(),
                                u"Engine.Threat", 6),
              0);
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ(::lseek(held.file, 0, SEEK_CUR), 10) << "the engine's offset is not moved";
    char rest[5];
    EXPECT_EQ(::read(held.file, rest, sizeof(rest)), 5) << "the engine can still read the file";

    const std::vector<Listed> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].path, Text(path));
    EXPECT_EQ(records[0].threatName, u"Engine.Threat");
    EXPECT_EQ(records[0].objectStatus, 6);
    ASSERT_EQ(Restore(records[0].id, path), QUAR_ERROR_NONE);
    EXPECT_EQ(ReadFile(path), content);
}

TEST_F(EngineTableTest, TakesNothingWhenTheEntryIsNoLongerTheHeldFile) {
    const boost::filesystem::path path = Write("scanned", "the scanned file");
    Held held;
    Hold(path, held);
    // Swapped after the engine's check: the name now holds another file.
    WriteFile(files_ / "other", "another file");
    boost::filesystem::rename(files_ / "other", path);

    EXPECT_NE(table_->AddFileAt(table_->context, held.folder, "scanned", held.file, Text(path).c_str(), u"T", 3), 0);
    EXPECT_EQ(ReadFile(path), "another file");
    EXPECT_TRUE(Records().empty());
    EXPECT_TRUE(ItemFiles().empty());

    EXPECT_NE(table_->AddFileAt(table_->context, held.folder, "../scanned", held.file, Text(path).c_str(), u"T", 3), 0);
    EXPECT_NE(table_->AddFileAt(nullptr, held.folder, "scanned", held.file, Text(path).c_str(), u"T", 3), 0);
    EXPECT_TRUE(Records().empty());
}

TEST_F(EngineTableTest, CopiesAndLeavesTheOriginal) {
    const boost::filesystem::path path = Write("copied", "copied content");
    Held held;
    Hold(path, held);
    ASSERT_EQ(table_->AddFileCopy(table_->context, held.file, Text(path).c_str(), u"Copy.Threat", 3), 0);
    EXPECT_EQ(ReadFile(path), "copied content");
    const std::vector<Listed> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].threatName, u"Copy.Threat");
    ASSERT_EQ(Restore(records[0].id, folder_.Path() / "copy"), QUAR_ERROR_NONE);
    EXPECT_EQ(ReadFile(folder_.Path() / "copy"), "copied content");
}

}  // namespace

}  // namespace QuarantineStoreTests
