// The store handle's table, used the way the scan engine uses it: the engine has walked the path itself, holds
// the folder (O_PATH) and the file, and keeps reading the file after the call.

#include "QuarantineTestSupport.h"

#include "CorvaneTestSupport/TemporaryFolder.h"

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

// A user's move (AddFileAtAs): the entry goes with the user's access alone. The store's folder and the files lie on
// one file system (the store links the file in) or on two (it copies it), and in each the user's own file in the
// user's folder is taken; a file the user may not remove, in root's folder or another owner's in a sticky one, and
// a second name in the user's folder of root's file, are refused and stay as they were, with nothing kept.
class CallerMoveTest : public EngineTableTest {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "acting for another user needs root";
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) GTEST_SKIP() << "no user nobody";
        caller_.size = sizeof(caller_);
        caller_.uid = nobody->pw_uid;
        caller_.gid = nobody->pw_gid;
        EngineTableTest::SetUp();
    }
    // The folders of one place: the caller's own, root's (0755), a sticky one everyone writes, and root's private
    // one (0700) holding root's files.
    void MakeFolders(const boost::filesystem::path& top) {
        boost::filesystem::create_directories(top);
        for (const boost::filesystem::path& above : {folder_.Path(), files_, memory_.Path(), top})
            ASSERT_EQ(::chmod(above.c_str(), 0755), 0) << above;
        for (const char* folder : {"caller", "root", "sticky", "private"}) {
            boost::filesystem::create_directories(top / folder);
            ASSERT_EQ(::chmod((top / folder).c_str(), 0755), 0);
        }
        ASSERT_EQ(::chown((top / "caller").c_str(), caller_.uid, caller_.gid), 0);
        ASSERT_EQ(::chmod((top / "sticky").c_str(), 01777), 0);
        ASSERT_EQ(::chmod((top / "private").c_str(), 0700), 0);
    }
    boost::filesystem::path WriteOwned(const boost::filesystem::path& path, std::uint32_t owner) {
        WriteFile(path, "content of " + path.filename().string());
        EXPECT_EQ(::chown(path.c_str(), owner, owner), 0);
        EXPECT_EQ(::chmod(path.c_str(), 0644), 0);
        return path;
    }
    std::int32_t MoveAsCaller(const boost::filesystem::path& path) {
        Held held;
        Hold(path, held);
        return table_->AddFileAtAs(table_->context, held.folder, path.filename().c_str(), held.file, Text(path).c_str(),
                                   u"Caller.Threat", 3, &caller_);
    }

    QuarCaller caller_{};
    const CorvaneTestSupport::TemporaryFolder memory_{CorvaneTestSupport::TemporaryFolder::Place::Memory};
};

TEST_F(CallerMoveTest, TakesOnlyWhatTheUserCouldRemoveAndNeverAnotherOwnersFileByASecondName) {
    ASSERT_GE(table_->size, sizeof(QuarantineStoreHandle));
    ASSERT_NE(table_->AddFileAtAs, nullptr);
    for (const boost::filesystem::path& top : {files_ / "here", memory_.Path() / "elsewhere"}) {
        SCOPED_TRACE(top.string());
        MakeFolders(top);
        if (HasFatalFailure()) return;
        const boost::filesystem::path own = WriteOwned(top / "caller" / "own", caller_.uid);
        EXPECT_EQ(MoveAsCaller(own), QUAR_ERROR_NONE);
        EXPECT_FALSE(Exists(own));

        const boost::filesystem::path rootsFile = WriteOwned(top / "private" / "roots", 0);
        const boost::filesystem::path secondName = top / "caller" / "second-name";
        ASSERT_EQ(::link(rootsFile.c_str(), secondName.c_str()), 0) << std::strerror(errno);
        const struct {
            const char* what;
            boost::filesystem::path path;
        } refused[] = {
            {"the caller's file in root's folder", WriteOwned(top / "root" / "callers", caller_.uid)},
            {"root's file in a sticky folder", WriteOwned(top / "sticky" / "roots", 0)},
            {"a second name of root's file in the caller's folder", secondName},
        };
        for (const auto& c : refused) {
            EXPECT_EQ(MoveAsCaller(c.path), QUAR_ERROR_ACCESS_DENIED) << c.what;
            EXPECT_EQ(ReadFile(c.path),
                      "content of " + (c.path == secondName ? std::string("roots") : c.path.filename().string()))
                << c.what << " stays";
        }
        EXPECT_EQ(Status(rootsFile).st_nlink, 2u) << "root's file keeps both names";
        EXPECT_EQ(Status(rootsFile).st_uid, 0u);
    }
    const std::vector<Listed> records = Records();
    ASSERT_EQ(records.size(), 2u) << "the caller's own files alone";
    for (const Listed& record : records) EXPECT_EQ(record.owner, caller_.uid);
    EXPECT_EQ(ItemFiles().size(), 2u) << "nothing kept of what was refused";
}

}  // namespace

}  // namespace QuarantineStoreTests
