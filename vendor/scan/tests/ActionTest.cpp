// The actions the scan callback answers: the engine deletes or hands to the quarantine store exactly the file it
// scanned, refuses when the path no longer leads to it, and says so honestly when it cannot act.

#include "ScanEngineTestSupport.h"
#include "VendorSdk/Quarantine.h"

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ScanEngineTests {
namespace {

// A quarantine store that keeps what it is given in memory and removes the entry as a real store would: through
// the folder descriptor, and only while the entry still is the given file.
struct FakeStore {
    // The arguments of one accepted call, copied into owned strings so that a test can compare
    // them after the scan has returned. `moved` tells the two routes apart: true for AddFileAt,
    // false for AddFileCopy, which receives no entry name and leaves `name` empty.
    struct Added {
        bool moved;
        std::string name;
        std::string content;
        std::u16string originalPath;
        std::u16string threatName;
        std::int32_t objectStatus;
    };
    // The function table given to the engine at start. Its context points back at this object,
    // which is how the static callbacks find their store.
    QuarantineStoreHandle handle{};
    std::vector<Added> added;
    // Any value other than 0 makes both ways of adding return it at once, before the file is
    // looked at or recorded.
    std::int32_t answer = 0;
    // The users the moves were made for (AddFileAtAs).
    std::vector<std::uint32_t> callers;

    // Because the handle keeps `this`, a FakeStore must stay at its address once built; a copy
    // would still carry a handle that leads to the original.
    FakeStore() {
        handle.size = sizeof(handle);
        handle.context = this;
        handle.AddFileAt = &FakeStore::AddFileAt;
        handle.AddFileCopy = &FakeStore::AddFileCopy;
        handle.AddFileAtAs = &FakeStore::AddFileAtAs;
    }

    // Reads the whole file through the descriptor. pread takes its own offset, so the result does
    // not depend on where earlier reads left the file position, and that position is not moved. A
    // 5000-byte file typically arrives as 4096 and 904 bytes, then 0 ends the loop; a read error
    // also ends it, with the bytes gathered so far.
    static std::string Content(int file) {
        std::string content;
        char buffer[4096];
        for (off_t offset = 0;;) {
            const ssize_t read = ::pread(file, buffer, sizeof(buffer), offset);
            if (read <= 0) break;
            content.append(buffer, static_cast<std::size_t>(read));
            offset += read;
        }
        return content;
    }

    // Takes over the file named `name` inside the open folder, provided that entry and the open
    // descriptor are the same file. Returns 0 on success, 5 when they differ or cannot be
    // examined, and 6 when the entry cannot be removed.
    static std::int32_t AddFileAt(void* context, std::int32_t folder, const char* name, std::int32_t file,
                                  const char16_t* originalPath, const char16_t* threatName, std::int32_t status) {
        auto& store = *static_cast<FakeStore*>(context);
        if (store.answer != 0) return store.answer;
        struct stat entry {};
        struct stat opened {};
        // Inode and device must both match, since inode numbers repeat across file systems.
        // AT_SYMLINK_NOFOLLOW examines the entry itself, so a link put in the file's place is
        // refused even if it points to the scanned file.
        if (::fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) != 0 || ::fstat(file, &opened) != 0 ||
            entry.st_ino != opened.st_ino || entry.st_dev != opened.st_dev)
            return 5;
        store.added.push_back({true, name, Content(file), originalPath, threatName, status});
        // Removes this one name relative to the folder descriptor, so renaming the folder or
        // replacing its path cannot redirect the removal. Other hard links to the file would
        // remain.
        return ::unlinkat(folder, name, 0) == 0 ? 0 : 6;
    }

    // The caller is noted before AddFileAt decides, so a refused move leaves an entry in `callers`
    // too. A null caller is noted as ~0u, the value of (uid_t)-1, which belongs to no user.
    static std::int32_t AddFileAtAs(void* context, std::int32_t folder, const char* name, std::int32_t file,
                                    const char16_t* originalPath, const char16_t* threatName, std::int32_t status,
                                    const QuarCaller* caller) {
        static_cast<FakeStore*>(context)->callers.push_back(caller ? caller->uid : ~0u);
        return AddFileAt(context, folder, name, file, originalPath, threatName, status);
    }

    // Receives just a descriptor, with no folder or name, so there is nothing here by which the
    // original could be removed.
    static std::int32_t AddFileCopy(void* context, std::int32_t file, const char16_t* originalPath,
                                    const char16_t* threatName, std::int32_t status) {
        auto& store = *static_cast<FakeStore*>(context);
        if (store.answer != 0) return store.answer;
        store.added.push_back({false, "", Content(file), originalPath, threatName, status});
        return 0;
    }
};

class ScanEngineActionTest : public ScanEngineTest {
  protected:
    // Starts the engine with the fake store attached. A failed ASSERT leaves this helper but not
    // the test that called it. Tests that don't call it scan without a store.
    void StartWithStore() { ASSERT_EQ(THREAT_SCANNER_SUCCESS, Start(firstDefinitions_, &store_.handle)); }

    // Answers `action` for the first report of every detection and nothing afterwards.
    void Answer(std::int32_t action, bool innerOnly = false) {
        // The lambda captures by value because it runs during later scans, when the parameters of
        // Answer are gone.
        recorder_.answer = [action, innerOnly](const Record& record) {
            // The follow-up reports after an action carry further flags, so any flag besides
            // INNER_THREAT marks a report as already answered. Without this test a copy to
            // quarantine, which reports the file as infected again, would be answered with the
            // same action a second time.
            const bool detection = record.objectStatus == THREAT_SCANNER_STATUS_INFECTED &&
                                   !(record.scanStatusFlags & ~THREAT_SCANNER_SCAN_FLAG_INNER_THREAT);
            if (!detection || (innerOnly && record.innerObject.empty())) return THREAT_SCANNER_ACTION_NONE;
            return action;
        };
    }

    // Lists the object statuses in the order the reports came in. Comparing the whole list also
    // checks the number of reports, so an additional or missing callback fails the test.
    std::vector<std::int32_t> Statuses() const {
        std::vector<std::int32_t> statuses;
        for (const Record& record : recorder_.records) statuses.push_back(record.objectStatus);
        return statuses;
    }

    FakeStore store_;
};

TEST_F(ScanEngineActionTest, DeleteRemovesExactlyTheScannedFile) {
    const boost::filesystem::path eicar = Write("eicar.com", Eicar());
    // The neighbour has the same content and the same folder, so just the name and the file's
    // identity set it apart from the scanned file.
    const boost::filesystem::path neighbour = Write("neighbour.com", Eicar());
    Answer(THREAT_SCANNER_ACTION_DELETE);

    const ScanResult scan = Scan(eicar);

    EXPECT_EQ(THREAT_SCANNER_SUCCESS, scan.result);
    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, scan.status) << "the call answers the verdict";
    // The callback is told twice: first of the detection, then of the outcome. Answer returns no
    // action for the second report because its status is no longer INFECTED.
    EXPECT_EQ(Statuses(), (std::vector<std::int32_t>{THREAT_SCANNER_STATUS_INFECTED, THREAT_SCANNER_STATUS_DELETED}));
    EXPECT_FALSE(boost::filesystem::exists(eicar));
    EXPECT_TRUE(boost::filesystem::exists(neighbour));
}

TEST_F(ScanEngineActionTest, DeleteRefusesWhenTheFolderWasReplacedByALink) {
    const boost::filesystem::path victim = Write("victim/eicar.com", Eicar());
    const boost::filesystem::path other = Write("other/eicar.com", Eicar());
    const boost::filesystem::path moved = victim.parent_path().parent_path() / "victim.moved";
    // Doing the swap inside the callback places it exactly between detection and action, with no
    // race to win. The status test also keeps the swap from running again on the outcome report,
    // when the folder has already been renamed.
    recorder_.answer = [&](const Record& record) {
        if (record.objectStatus != THREAT_SCANNER_STATUS_INFECTED) return THREAT_SCANNER_ACTION_NONE;
        // Between the scan and the action the scanned file's folder becomes a link to another folder with a file
        // of the same name.
        boost::filesystem::rename(victim.parent_path(), moved);
        // From here on the old path resolves through the link to other/eicar.com. A deletion that
        // simply used the path again would remove that file.
        boost::filesystem::create_directory_symlink(other.parent_path(), victim.parent_path());
        return THREAT_SCANNER_ACTION_DELETE;
    };

    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Scan(victim).result);

    // An ASSERT, because the lines below index the second record.
    ASSERT_EQ(2u, recorder_.records.size());
    EXPECT_EQ(THREAT_SCANNER_STATUS_SCAN_FAILED, recorder_.records[1].objectStatus);
    EXPECT_NE(0, recorder_.records[1].scanStatusFlags & THREAT_SCANNER_SCAN_FLAG_OBJECT_CHANGED);
    EXPECT_TRUE(boost::filesystem::exists(other)) << "the file behind the link is not touched";
    EXPECT_TRUE(boost::filesystem::exists(moved / "eicar.com")) << "the path no longer names it: left alone";
}

TEST_F(ScanEngineActionTest, DeleteRefusesWhenTheFileWasReplaced) {
    const boost::filesystem::path eicar = Write("eicar.com", Eicar());
    const boost::filesystem::path replacement = Write("replacement.txt", "an important document\n");
    recorder_.answer = [&](const Record& record) {
        if (record.objectStatus != THREAT_SCANNER_STATUS_INFECTED) return THREAT_SCANNER_ACTION_NONE;
        // The rename puts another file under the scanned name in one step. The folder is unchanged
        // this time, so a check of the folder alone would not notice; the file behind the name has
        // to be compared.
        boost::filesystem::rename(replacement, eicar);
        return THREAT_SCANNER_ACTION_DELETE;
    };

    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Scan(eicar).result);

    EXPECT_EQ(Statuses(),
              (std::vector<std::int32_t>{THREAT_SCANNER_STATUS_INFECTED, THREAT_SCANNER_STATUS_SCAN_FAILED}));
    // Reading the content shows that the replacement is still at the path, not merely that some
    // file is there.
    EXPECT_EQ("an important document\n", CorvaneTestSupport::ReadFile(eicar));
}

// An archive member cannot be deleted alone; the engine says so and lets the callback choose again, and the
// archive itself is reported afterwards and can be acted on as a whole.
TEST_F(ScanEngineActionTest, InnerObjectCannotBeDeletedAlone) {
    const boost::filesystem::path archive = Write("archive.zip", ZipArchive({{"eicar.com", Eicar()}}));
    // Answers DELETE to each report of the member, including the second one that says the deletion
    // was not possible. The expected total of four reports shows that the repeated answer is not
    // tried again: two for the member, then detection and deletion of the archive.
    recorder_.answer = [](const Record& record) {
        if (!record.innerObject.empty()) return THREAT_SCANNER_ACTION_DELETE;
        return record.objectStatus == THREAT_SCANNER_STATUS_INFECTED ? THREAT_SCANNER_ACTION_DELETE
                                                                     : THREAT_SCANNER_ACTION_NONE;
    };

    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Scan(archive).result);

    ASSERT_EQ(4u, recorder_.records.size());
    EXPECT_EQ(u"eicar.com", recorder_.records[1].innerObject);
    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, recorder_.records[1].objectStatus);
    EXPECT_NE(0, recorder_.records[1].scanStatusFlags & THREAT_SCANNER_SCAN_FLAG_INNER_OBJECT);
    EXPECT_EQ(u"", recorder_.records[3].innerObject);
    EXPECT_EQ(THREAT_SCANNER_STATUS_DELETED, recorder_.records[3].objectStatus);
    EXPECT_FALSE(boost::filesystem::exists(archive));
}

TEST_F(ScanEngineActionTest, DisinfectIsNeverAnsweredAsDisinfected) {
    const boost::filesystem::path eicar = Write("eicar.com", Eicar());
    // The third answer repeats the first on purpose. DISINFECT leads to a second report and
    // DISINFECT_ONLY to a third; the repeated DISINFECT leads to no fourth, so a callback that
    // keeps asking for it cannot hold the scan in a loop.
    std::vector<std::int32_t> answers = {THREAT_SCANNER_ACTION_DISINFECT, THREAT_SCANNER_ACTION_DISINFECT_ONLY,
                                         THREAT_SCANNER_ACTION_DISINFECT};
    recorder_.answer = [&](const Record&) {
        // Calling front() on an empty vector is undefined, so any report beyond the prepared
        // answers gets no action.
        if (answers.empty()) return THREAT_SCANNER_ACTION_NONE;
        const std::int32_t answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    };

    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Scan(eicar).result);

    // Each kind of disinfection is tried once; the object stays infected and the flag tells why.
    EXPECT_EQ(Statuses(), (std::vector<std::int32_t>{THREAT_SCANNER_STATUS_INFECTED, THREAT_SCANNER_STATUS_INFECTED,
                                                     THREAT_SCANNER_STATUS_INFECTED}));
    EXPECT_NE(0, recorder_.records[2].scanStatusFlags & THREAT_SCANNER_SCAN_FLAG_ACTION_NOT_AVAILABLE);
    EXPECT_TRUE(boost::filesystem::exists(eicar));
}

TEST_F(ScanEngineActionTest, FallsBackToTheNextAnswerWhenDisinfectionIsNotAvailable) {
    const boost::filesystem::path eicar = Write("eicar.com", Eicar());
    recorder_.answer = [](const Record& record) {
        if (record.objectStatus != THREAT_SCANNER_STATUS_INFECTED) return THREAT_SCANNER_ACTION_NONE;
        // The flag tells the two infected reports apart. The first has no such flag and is
        // answered with DISINFECT; the second carries it and is answered with DELETE; the third
        // has the status DELETED and gets no action.
        return record.scanStatusFlags & THREAT_SCANNER_SCAN_FLAG_ACTION_NOT_AVAILABLE ? THREAT_SCANNER_ACTION_DELETE
                                                                                      : THREAT_SCANNER_ACTION_DISINFECT;
    };

    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Scan(eicar).result);

    EXPECT_EQ(Statuses(), (std::vector<std::int32_t>{THREAT_SCANNER_STATUS_INFECTED, THREAT_SCANNER_STATUS_INFECTED,
                                                     THREAT_SCANNER_STATUS_DELETED}));
    EXPECT_FALSE(boost::filesystem::exists(eicar));
}

TEST_F(ScanEngineActionTest, QuarantineMoveHandsTheScannedFileToTheStore) {
    StartWithStore();
    const boost::filesystem::path eicar = Write("eicar.com", Eicar());
    Answer(THREAT_SCANNER_ACTION_QUAR_MOVE);

    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Scan(eicar).result);

    EXPECT_EQ(Statuses(), (std::vector<std::int32_t>{THREAT_SCANNER_STATUS_INFECTED, THREAT_SCANNER_STATUS_MOVED}));
    ASSERT_EQ(1u, store_.added.size());
    // The store gets the name within the folder and the full path separately: the name serves to
    // find and remove the entry, the path is just recorded. The status handed over is the verdict,
    // INFECTED, not the outcome MOVED that the callback sees.
    EXPECT_TRUE(store_.added[0].moved);
    EXPECT_EQ("eicar.com", store_.added[0].name);
    EXPECT_EQ(Eicar(), store_.added[0].content);
    EXPECT_EQ(Text(eicar), store_.added[0].originalPath);
    EXPECT_EQ(EicarThreat, store_.added[0].threatName);
    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, store_.added[0].objectStatus);
    EXPECT_FALSE(boost::filesystem::exists(eicar));
}

TEST_F(ScanEngineActionTest, QuarantineMoveOfAnInnerObjectTakesItsArchive) {
    StartWithStore();
    // Two infected members make the callback ask for the archive twice, the second time when it
    // has already gone to the store.
    const std::string content = ZipArchive({{"eicar.com", Eicar()}, {"second.com", Eicar()}});
    const boost::filesystem::path archive = Write("archive.zip", content);
    // With innerOnly set, a report of the archive itself gets no action, so the move can come just
    // from the answer given for a member.
    Answer(THREAT_SCANNER_ACTION_QUAR_MOVE_ARCH, true);

    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Scan(archive).result);

    // First member: detected, archive moved. Second member: detected, already moved with its archive. Then the
    // archive itself, reported with what became of it.
    EXPECT_EQ(Statuses(), (std::vector<std::int32_t>{THREAT_SCANNER_STATUS_INFECTED, THREAT_SCANNER_STATUS_MOVED,
                                                     THREAT_SCANNER_STATUS_INFECTED, THREAT_SCANNER_STATUS_MOVED,
                                                     THREAT_SCANNER_STATUS_MOVED}));
    ASSERT_EQ(1u, store_.added.size()) << "the archive went to the store once";
    EXPECT_EQ("archive.zip", store_.added[0].name);
    // The stored bytes are those of the whole zip file, not of the member that was detected.
    EXPECT_EQ(content, store_.added[0].content);
    EXPECT_FALSE(boost::filesystem::exists(archive));
}

TEST_F(ScanEngineActionTest, QuarantineCopyKeepsTheOriginalAndAsksAgain) {
    StartWithStore();
    const boost::filesystem::path eicar = Write("eicar.com", Eicar());
    Answer(THREAT_SCANNER_ACTION_QUAR_COPY);

    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Scan(eicar).result);

    ASSERT_EQ(2u, recorder_.records.size());
    // A copy does not settle the detection: the file is reported as infected again, now with a
    // flag saying that the copy exists, and the callback may choose a further action. Answer sees
    // the additional flag and returns none, which ends the exchange after two reports.
    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, recorder_.records[1].objectStatus);
    EXPECT_NE(0, recorder_.records[1].scanStatusFlags & THREAT_SCANNER_SCAN_FLAG_COPIED_TO_QUARANTINE);
    ASSERT_EQ(1u, store_.added.size());
    EXPECT_FALSE(store_.added[0].moved);
    EXPECT_EQ(Eicar(), store_.added[0].content);
    EXPECT_TRUE(boost::filesystem::exists(eicar));
}

TEST_F(ScanEngineActionTest, QuarantineFailuresAreReported) {
    const boost::filesystem::path eicar = Write("eicar.com", Eicar());
    Answer(THREAT_SCANNER_ACTION_QUAR_MOVE);

    // Started without a store: the action is not possible here, the detection stands.
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Scan(eicar).result);
    ASSERT_EQ(2u, recorder_.records.size());
    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, recorder_.records[1].objectStatus);
    EXPECT_NE(0, recorder_.records[1].scanStatusFlags & THREAT_SCANNER_SCAN_FLAG_NO_QUARANTINE);

    // A store that refuses: the action failed and the file is where it was.
    StartWithStore();
    // The code is returned before the store touches the file, so the entry is still in its folder
    // afterwards.
    store_.answer = 9;
    // Records add up across scans; clearing them makes index 1 the outcome report of this scan.
    recorder_.records.clear();
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Scan(eicar).result);
    ASSERT_EQ(2u, recorder_.records.size());
    // An action that was tried and failed changes the status to SCAN_FAILED. The one above that
    // could not be tried for lack of a store left it at INFECTED and set just a flag.
    EXPECT_EQ(THREAT_SCANNER_STATUS_SCAN_FAILED, recorder_.records[1].objectStatus);
    EXPECT_NE(0, recorder_.records[1].scanStatusFlags & THREAT_SCANNER_SCAN_FLAG_ACTION_FAILED);
    EXPECT_TRUE(boost::filesystem::exists(eicar));
}

TEST_F(ScanEngineActionTest, FileActionsOnMemoryAreNotPossible) {
    StartWithStore();
    Answer(THREAT_SCANNER_ACTION_DELETE);

    ASSERT_EQ(THREAT_SCANNER_SUCCESS, ScanBytes(Eicar()).result);

    ASSERT_EQ(2u, recorder_.records.size());
    // Bytes in memory have no file to delete, so this counts as an action that is not possible:
    // the status stays INFECTED and a flag gives the reason.
    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, recorder_.records[1].objectStatus);
    EXPECT_NE(0, recorder_.records[1].scanStatusFlags & THREAT_SCANNER_SCAN_FLAG_NO_FILE);
}

// A descriptor handed in with its path: actions reach the file when the path still names it.
TEST_F(ScanEngineActionTest, DeleteByHandleActsOnlyOnTheDescriptorsFile) {
    const boost::filesystem::path eicar = Write("eicar.com", Eicar());
    Answer(THREAT_SCANNER_ACTION_DELETE);
    std::int32_t status = -1;
    std::int32_t threatType = -1;
    const char16_t* threatName = nullptr;

    // Read access is enough here, since removing a name depends on the rights to the folder, not
    // on how the file was opened. The descriptor keeps referring to the same file through the
    // rename below.
    const int descriptor = ::open(eicar.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    // The name now belongs to another file: the descriptor's file is no longer at the path.
    boost::filesystem::rename(eicar, folder_.Path() / "samples" / "renamed.com");
    // The old path exists again but leads to a different file, so checking that the path exists
    // would not be enough to justify the deletion.
    CorvaneTestSupport::WriteFile(eicar, "another file now\n");
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Engine().ScanObjectByHandle(instance_, descriptor, Text(eicar).c_str(), 0,
                                                                  &status, &threatType, &threatName, 0));
    EXPECT_EQ(Statuses(),
              (std::vector<std::int32_t>{THREAT_SCANNER_STATUS_INFECTED, THREAT_SCANNER_STATUS_SCAN_FAILED}));
    EXPECT_EQ("another file now\n", CorvaneTestSupport::ReadFile(eicar));

    // The second round uses the same descriptor with the path that now names its file. It expects
    // the detection again, so an earlier scan of the descriptor must not affect the next one.
    recorder_.records.clear();
    const boost::filesystem::path renamed = folder_.Path() / "samples" / "renamed.com";
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Engine().ScanObjectByHandle(instance_, descriptor, Text(renamed).c_str(), 0,
                                                                  &status, &threatType, &threatName, 0));
    ::close(descriptor);
    EXPECT_EQ(Statuses(), (std::vector<std::int32_t>{THREAT_SCANNER_STATUS_INFECTED, THREAT_SCANNER_STATUS_DELETED}));
    EXPECT_FALSE(boost::filesystem::exists(renamed));
}

// An instance that acts for a user (THREAT_SCANNER_OPTION_ACTING_USER) opens and changes only what that user could:
// its own file in its own folder is deleted, while root's file in root's folder, a second name in the user's folder
// of root's file and a file in root's private folder are left as they were (the last not even opened), and a move
// to the quarantine hands the user on to the store.
TEST_F(ScanEngineActionTest, AUsersScansOpenAndChangeOnlyWhatThatUserCould) {
    const passwd* nobody = ::getpwnam("nobody");
    // Giving files to another user needs root, and the account may not exist on a system, so the
    // test is skipped there instead of failing.
    if (::geteuid() != 0 || !nobody) GTEST_SKIP() << "acting for nobody needs root";
    StartWithStore();
    const boost::filesystem::path roots = Write("roots.com", Eicar());
    const boost::filesystem::path own = Write("nobody/own.com", Eicar());
    const boost::filesystem::path moved = Write("nobody/moved.com", Eicar());
    const boost::filesystem::path closed = Write("private/closed.com", Eicar());
    const boost::filesystem::path secondName = folder_.Path() / "samples" / "nobody" / "second.com";
    // A hard link gives root's file a second name in a folder that will belong to nobody. Folder
    // rights alone would let nobody unlink that name, so the refusal expected below must rest on
    // who owns the file.
    ASSERT_EQ(::link(roots.c_str(), secondName.c_str()), 0);
    // The user needs to pass through both folders to reach the samples; without this, a private
    // temporary folder would make the scans fail at opening.
    for (const boost::filesystem::path& folder : {folder_.Path(), roots.parent_path()})
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(closed.parent_path().c_str(), 0700), 0);
    // The folder changes owner along with the files because removing an entry needs write access
    // to the folder. secondName is left out: it shares its inode with roots.com, so changing its
    // owner would change root's file as well.
    for (const boost::filesystem::path& mine : {own.parent_path(), own, moved})
        ASSERT_EQ(::chown(mine.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    // The option takes decimal user and group numbers joined by a colon, such as 65534:65534.
    const std::u16string user = Text(std::to_string(nobody->pw_uid) + ":" + std::to_string(nobody->pw_gid));
    ASSERT_EQ(Engine().SetStringOption(instance_, THREAT_SCANNER_OPTION_ACTING_USER, user.c_str()),
              THREAT_SCANNER_SUCCESS);
    // Covers a missing or empty group, a user that is empty or not a number, a negative third
    // number and 4294967295, which is (uid_t)-1 and stands for no user. A refused value must leave
    // the earlier setting in force, since the scans below still expect to act for nobody.
    for (const std::string malformed : {"65534", "65534:", "x:1", "1:2:-3", "4294967295:0", ":1:2"})
        EXPECT_EQ(Engine().SetStringOption(instance_, THREAT_SCANNER_OPTION_ACTING_USER, Text(malformed).c_str()),
                  THREAT_SCANNER_INVALID_ARGUMENT)
            << malformed;

    Answer(THREAT_SCANNER_ACTION_DELETE);
    // Reads the newest record at the time of the call, so it needs at least one report to have
    // arrived.
    const auto lastFlags = [&] { return recorder_.records.back().scanStatusFlags; };
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Scan(own).result);
    EXPECT_EQ(Statuses(), (std::vector<std::int32_t>{THREAT_SCANNER_STATUS_INFECTED, THREAT_SCANNER_STATUS_DELETED}));
    EXPECT_FALSE(boost::filesystem::exists(own));
    // Both names lead to the same file of root, once through root's folder and once through
    // nobody's. Each is scanned and detected, then the deletion is refused.
    for (const boost::filesystem::path& other : {roots, secondName}) {
        recorder_.records.clear();
        ASSERT_EQ(THREAT_SCANNER_SUCCESS, Scan(other).result);
        EXPECT_EQ(Statuses(),
                  (std::vector<std::int32_t>{THREAT_SCANNER_STATUS_INFECTED, THREAT_SCANNER_STATUS_SCAN_FAILED}))
            << other;
        EXPECT_NE(0, lastFlags() & THREAT_SCANNER_SCAN_FLAG_ACTION_FAILED) << other;
        EXPECT_NE(0, lastFlags() & THREAT_SCANNER_SCAN_FLAG_NOT_PERMITTED) << other << ": not nobody's to remove";
    }
    // The count is kept in the shared inode, so checking one name covers both; removing either
    // would bring it down to 1.
    EXPECT_EQ(2u, boost::filesystem::hard_link_count(roots)) << "root's file keeps both its names";
    recorder_.records.clear();
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Scan(closed).result);
    // One report and no detection: the file could not be opened, so there was no verdict and no
    // action to ask for.
    EXPECT_EQ(Statuses(), (std::vector<std::int32_t>{THREAT_SCANNER_STATUS_SCAN_FAILED}));
    EXPECT_NE(0, lastFlags() & THREAT_SCANNER_SCAN_FLAG_OPEN_FAILED) << "not opened for nobody";
    EXPECT_TRUE(boost::filesystem::exists(closed));

    Answer(THREAT_SCANNER_ACTION_QUAR_MOVE);
    recorder_.records.clear();
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Scan(moved).result);
    EXPECT_EQ(Statuses(), (std::vector<std::int32_t>{THREAT_SCANNER_STATUS_INFECTED, THREAT_SCANNER_STATUS_MOVED}));
    // AddFileAtAs is the one callback that fills `callers`, so this also shows which route the
    // move took. A call to plain AddFileAt would leave the list empty.
    EXPECT_EQ(store_.callers, std::vector<std::uint32_t>{nobody->pw_uid}) << "the store acts for nobody";

    // Cleared, the instance acts with the caller's own access again.
    ASSERT_EQ(Engine().SetStringOption(instance_, THREAT_SCANNER_OPTION_ACTING_USER, nullptr), THREAT_SCANNER_SUCCESS);
    Answer(THREAT_SCANNER_ACTION_DELETE);
    // The file that could not be opened for nobody is now scanned and deleted by the same
    // instance, so clearing the option takes effect with the next scan and needs no new instance.
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Scan(closed).result);
    EXPECT_FALSE(boost::filesystem::exists(closed));
}

}  // namespace
}  // namespace ScanEngineTests
