// Restores for a client act as that client: the store makes the file, and the folders it lacks, as the caller,
// and only for a record whose original the caller could have read. Needs root to act for `nobody`.

#include "CorvaneTestSupport/Thrown.h"
#include "QuarantineTestSupport.h"

#include <boost/filesystem/operations.hpp>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QuarantineTests {

namespace {

using CorvaneQuarantine::IDirector;

class CallerTest : public QuarantineTest {
  protected:
    void SetUp() override {
        // Both skips return from here before the base fixture is set up and a store library is
        // chosen.
        if (::geteuid() != 0) GTEST_SKIP() << "acting for another user needs root";
        const struct passwd* nobody = ::getpwnam("nobody");
        if (!nobody) GTEST_SKIP() << "no user nobody";
        caller_.uid = nobody->pw_uid;
        caller_.gid = nobody->pw_gid;
        QuarantineTest::SetUp();
        // This takes the store library named by the build, not the fake: the fake makes no files,
        // and whose files are made is what is checked here.
        UseStoreLibrary(boost::filesystem::path(QUARANTINE_STORE_LIBRARY));
    }

    CorvaneQuarantine::Caller caller_;
};

// The cases change one condition at a time. A 0644 original into the caller's folder comes back;
// the same mode into root's folder fails, and so does a 0600 original into the caller's folder.
// Both refusals give the same message, so it does not tell which of the two conditions failed.
TEST_F(CallerTest, RestoresOnlyWhereAndWhatTheCallerMay) {
    struct Case {
        const char* name;
        mode_t mode;  // of the original, which root owns
        bool callersFolder;
        bool restored;
        const char* thrown;
    };
    for (const Case& example : {
             Case{"readable-into-own-folder", 0644, true, true, "nothing thrown"},
             Case{"readable-into-roots-folder", 0644, false, false,
                  "the files could not be restored from the quarantine: the caller may not have that file back, or "
                  "not there"},
             Case{"unreadable-original", 0600, true, false,
                  "the files could not be restored from the quarantine: the caller may not have that file back, or not "
                  "there"},
         }) {
        SCOPED_TRACE(example.name);
        const boost::intrusive_ptr<IDirector> director = NewDirector();
        Listener listener(director);
        const boost::filesystem::path original =
            WriteFile(std::string("originals/") + example.name, "content", example.mode);
        ASSERT_TRUE(director->Add(original, L"Test.Threat", 3));
        const std::vector<std::wstring> ids = Ids(Records(director));
        ASSERT_EQ(ids.size(), 1u);

        const boost::filesystem::path target = folder_.Path() / "targets" / example.name;
        // Made by root, so without the chown below the caller may not create anything in it.
        boost::filesystem::create_directories(target);
        if (example.callersFolder) {
            ASSERT_EQ(::chown(target.c_str(), caller_.uid, caller_.gid), 0);
        }
        // The folders made, by and caller do not exist yet, so the store has to create three
        // levels before it can write the file.
        const boost::filesystem::path destination = target / "made" / "by" / "caller" / "file";

        EXPECT_EQ(CorvaneTestSupport::Thrown([&] {
                      director->RestoreRecordsAsCaller({{ids[0], Wide(destination)}}, caller_);
                  }),
                  example.thrown);

        if (example.restored) {
            EXPECT_EQ(CorvaneTestSupport::ReadFile(destination), "content");
            for (const boost::filesystem::path& made :
                 {target / "made", target / "made" / "by" / "caller", destination}) {
                // lstat looks at the entry itself and would not follow a link to something the
                // caller happens to own.
                struct stat status {};
                ASSERT_EQ(::lstat(made.c_str(), &status), 0) << made;
                EXPECT_EQ(status.st_uid, caller_.uid) << made << " is the caller's";
            }
            EXPECT_EQ(listener.DeletedIds(), ids);
            EXPECT_TRUE(Records(director).empty());
        } else {
            // A refusal must leave nothing behind, not even the topmost missing folder.
            EXPECT_FALSE(boost::filesystem::exists(target / "made"));
            EXPECT_TRUE(listener.DeletedIds().empty());
            EXPECT_EQ(Ids(Records(director)), ids) << "the record stays";
            EXPECT_EQ(logger_->Find(Logger::LevelError, L"Couldn't restore quarantine record. Quarantine id: " + ids[0])
                          .size(),
                      1u);
        }
        // A refused round leaves its record in the store; emptying it lets the next round's check
        // for exactly one id hold.
        director->DeleteAllRecords(0);
    }
}

}  // namespace

}  // namespace QuarantineTests
