// What the store refuses: links on any path it walks, requests it cannot carry out as asked, and restores for a
// caller who could not have made the file there or read the original. Each refusal loses nothing.

#include "QuarantineTestSupport.h"

#include "CorvaneTestSupport/BlockedWriter.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/filesystem/operations.hpp>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <thread>

namespace QuarantineStoreTests {

namespace {

using CorvaneTestSupport::ReadFile;
using CorvaneTestSupport::WriteFile;

// Covers a link in the middle of the path and a link as its last name. Both must be refused with
// the target untouched, the link still in place, and neither a record nor an item file left
// behind.
TEST_F(StoreTest, TakesNothingThroughALinkOnThePath) {
    // The folder the scan saw was swapped for a link to a folder holding a file of the same name.
    const boost::filesystem::path elsewhere = folder_.Path() / "elsewhere";
    // The folder "elsewhere" is not made beforehand; the test relies on WriteFile to make it.
    WriteFile(elsewhere / "victim", "not to be touched");
    const boost::filesystem::path swapped = files_ / "folder";
    // A plain open of folder/victim would follow this link and reach the file in "elsewhere",
    // which is what the store must not do.
    boost::filesystem::create_directory_symlink(elsewhere, swapped);
    boost::filesystem::create_symlink(elsewhere / "victim", files_ / "link");

    EXPECT_EQ(Add(swapped / "victim"), QUAR_ERROR_ACCESS_DENIED);
    EXPECT_EQ(Add(files_ / "link"), QUAR_ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadFile(elsewhere / "victim"), "not to be touched");
    EXPECT_TRUE(Exists(files_ / "link"));
    EXPECT_TRUE(Records().empty());
    EXPECT_TRUE(ItemFiles().empty());
}

// A FIFO, or a device, at the name to add is looked at and never opened: its writer, blocked in its open, stays
// blocked, and nothing is stored.
TEST_F(StoreTest, TakesNoFifoOrDeviceAndNeverOpensOne) {
    // Opening a FIFO for writing blocks until someone opens it for reading. That makes the blocked
    // writer a detector: if the store opened the FIFO even briefly, the writer would be let go.
    const boost::filesystem::path fifo = files_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const CorvaneTestSupport::BlockedWriter writer(fifo);
    const boost::filesystem::path device = files_ / "null";
    // Making a device node needs root, so without it only the FIFO half of the test runs.
    const bool root = ::geteuid() == 0;
    if (root) {
        // Major 1, minor 3 is the null device on Linux, so the node is harmless whatever is done
        // to it.
        ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
    }

    EXPECT_EQ(Add(fifo), QUAR_ERROR_INVALID_PARAMETER);
    if (root) {
        EXPECT_EQ(Add(device), QUAR_ERROR_INVALID_PARAMETER);
    }
    // A FIFO opened releases its writer at once; that it stays blocked can only be seen after a while.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(writer.Released()) << "the FIFO was opened";
    EXPECT_TRUE(Records().empty());
    EXPECT_TRUE(ItemFiles().empty());
}

// Tries a link as the destination's folder, a link higher up with a folder still to be made below
// it, and a link as the final name. The successful restore at the end shows that the record was
// fit to restore, so the refusals were due to the links.
TEST_F(StoreTest, RestoresThroughNoLinkOnTheDestination) {
    ASSERT_EQ(Add(Write("doc", "document")), QUAR_ERROR_NONE);
    const std::u16string id = Records().at(0).id;
    const boost::filesystem::path elsewhere = folder_.Path() / "elsewhere";
    boost::filesystem::create_directories(elsewhere);
    boost::filesystem::create_directory_symlink(elsewhere, folder_.Path() / "linked");
    // The target does not exist, so a create that followed the link would make elsewhere/doc. The
    // link itself takes the name, hence "already exists" and not "access denied".
    boost::filesystem::create_symlink(elsewhere / "doc", folder_.Path() / "dangling");

    EXPECT_EQ(Restore(id, folder_.Path() / "linked" / "doc"), QUAR_ERROR_ACCESS_DENIED);
    // Restores make missing folders, so following the link here would leave a folder "new" in
    // "elsewhere"; the emptiness check below would show it.
    EXPECT_EQ(Restore(id, folder_.Path() / "linked" / "new" / "doc"), QUAR_ERROR_ACCESS_DENIED);
    EXPECT_EQ(Restore(id, folder_.Path() / "dangling"), QUAR_ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(boost::filesystem::is_empty(elsewhere));
    ASSERT_EQ(Records().size(), 1u) << "a refused restore keeps the record";
    ASSERT_EQ(Restore(id, folder_.Path() / "doc"), QUAR_ERROR_NONE);
    EXPECT_EQ(ReadFile(folder_.Path() / "doc"), "document");
}

// Sends one bad request after another against a single good record, then restores that record to
// prove that none of them used it up or damaged it.
TEST_F(StoreTest, RefusesMalformedRequestsAndKeepsTheRecord) {
    ASSERT_EQ(Add(Write("kept", "kept bytes")), QUAR_ERROR_NONE);
    const std::u16string id = Records().at(0).id;
    WriteFile(folder_.Path() / "taken", "someone's file");
    // The same id with its letters raised, as 3fa8 to 3FA8. The store must reject this spelling as
    // malformed, not match it regardless of case and not report it as missing.
    std::u16string upper = id;
    for (char16_t& c : upper)
        if (c >= u'a' && c <= u'f') c = static_cast<char16_t>(c - u'a' + u'A');

    // One restore request and the code it must get. In most rows a single part is wrong, so the
    // code can be traced to that part.
    struct Request {
        std::u16string id;
        std::u16string destination;
        std::uint32_t flags;
        std::int32_t result;
    };
    const std::u16string here = Text(folder_.Path());
    // Malformed input gives "invalid parameter": an id that is a path, empty or upper-case, flags
    // that choose nothing, both actions or an unknown one, a deletion with a destination, and a
    // destination that is relative, holds ".." or ends in a slash. Well-formed requests that meet
    // the wrong state get their own codes: an id without a record and a folder that is really a
    // file are "not found", and an occupied name "already exists".
    for (const Request& request : {
             Request{u"../Index.db", u"", QUAR_RESTORE_DELETE, QUAR_ERROR_INVALID_PARAMETER},
             Request{u"", here + u"/x", QUAR_RESTORE_TO_PATH, QUAR_ERROR_INVALID_PARAMETER},
             Request{upper, here + u"/x", QUAR_RESTORE_TO_PATH, QUAR_ERROR_INVALID_PARAMETER},
             Request{u"00000000-0000-4000-8000-000000000000", u"", QUAR_RESTORE_DELETE, QUAR_ERROR_NOT_FOUND},
             Request{id, u"", 0, QUAR_ERROR_INVALID_PARAMETER},
             Request{id, here + u"/x", QUAR_RESTORE_TO_PATH | QUAR_RESTORE_DELETE, QUAR_ERROR_INVALID_PARAMETER},
             Request{id, here + u"/x", 1, QUAR_ERROR_INVALID_PARAMETER},
             Request{id, here + u"/x", QUAR_RESTORE_DELETE, QUAR_ERROR_INVALID_PARAMETER},
             Request{id, u"relative/x", QUAR_RESTORE_TO_PATH, QUAR_ERROR_INVALID_PARAMETER},
             Request{id, here + u"/a/../x", QUAR_RESTORE_TO_PATH, QUAR_ERROR_INVALID_PARAMETER},
             Request{id, here + u"/", QUAR_RESTORE_TO_PATH, QUAR_ERROR_INVALID_PARAMETER},
             Request{id, here + u"/taken", QUAR_RESTORE_TO_PATH, QUAR_ERROR_ALREADY_EXISTS},
             Request{id, here + u"/taken/x", QUAR_RESTORE_TO_PATH, QUAR_ERROR_NOT_FOUND},
         }) {
        // EXPECT keeps the loop going after a mismatch, so one run reports all wrong rows, each
        // told apart by its flags and destination.
        EXPECT_EQ(Restore(request.id, request.destination, request.flags), request.result)
            << "flags " << request.flags << ", destination " << Bytes(request.destination.c_str());
    }
    EXPECT_EQ(ReadFile(folder_.Path() / "taken"), "someone's file");
    // Most rows aim at this one name, so a single check covers them. The next looks for "a", which
    // a restore that made folders before judging the ".." would have left.
    EXPECT_FALSE(Exists(folder_.Path() / "x"));
    EXPECT_FALSE(Exists(folder_.Path() / "a"));
    ASSERT_EQ(Records().size(), 1u);

    // Adding: relative paths, folders, missing files and unknown flags.
    const boost::filesystem::path folder = files_ / "a-folder";
    boost::filesystem::create_directories(folder);
    EXPECT_EQ(Add("relative/file"), QUAR_ERROR_INVALID_PARAMETER);
    // A folder is refused as the wrong kind of thing, while a path with nothing at it is "not
    // found".
    EXPECT_EQ(Add(folder), QUAR_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Add(files_ / "missing"), QUAR_ERROR_NOT_FOUND);
    // The file itself is fine and only the flag is unknown. The call must fail before the original
    // is taken away, which the next line checks.
    EXPECT_EQ(Add(Write("flagged", "x"), u"T", 3, 0x80), QUAR_ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(Exists(files_ / "flagged"));

    ASSERT_EQ(Restore(id, folder_.Path() / "kept"), QUAR_ERROR_NONE);
    EXPECT_EQ(ReadFile(folder_.Path() / "kept"), "kept bytes");
}

// Uses no fixture, because it needs handles the store never gave out and a store whose folder is
// not set.
TEST(StoreHandleTest, RefusesUnknownHandlesAndAStoreWithoutFolder) {
    // A valid address that is no store: the calls must recognise a foreign handle and answer with
    // an error, not treat this integer as their own data.
    int notAStore = 0;
    void* enumeration = nullptr;
    EXPECT_EQ(Store().Create(nullptr), QUAR_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Store().SetStringOption(&notAStore, QUAR_OPTION_FOLDER, u"/tmp"), QUAR_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Store().EnumCreate(&notAStore, &enumeration), QUAR_ERROR_INVALID_PARAMETER);
    QuarData* data = nullptr;
    EXPECT_EQ(Store().EnumNext(&notAStore, &data), QUAR_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Store().DeleteAllItems(&notAStore, nullptr), QUAR_ERROR_INVALID_PARAMETER);
    // No result is looked at for these four calls; the check is that the process gets through
    // them, for a foreign pointer as well as for null.
    Store().ReleaseData(&notAStore, reinterpret_cast<QuarData*>(&notAStore));
    Store().EnumDelete(&notAStore, &notAStore);
    Store().Delete(&notAStore);
    Store().Delete(nullptr);

    void* store = nullptr;
    ASSERT_EQ(Store().Create(&store), QUAR_ERROR_NONE);
    // A real store without a folder gets a code of its own, so a caller can tell a forgotten
    // option from a bad handle.
    EXPECT_EQ(Store().EnumCreate(store, &enumeration), QUAR_ERROR_FOLDER_NOT_SET);
    EXPECT_EQ(Store().DeleteAllItems(store, nullptr), QUAR_ERROR_FOLDER_NOT_SET);
    EXPECT_EQ(Store().AddFile(store, u"/etc/hostname", u"T", 3, 0, nullptr, nullptr), QUAR_ERROR_FOLDER_NOT_SET);
    // An option number the store does not know, then the known option with a relative folder. Both
    // are refused.
    EXPECT_EQ(Store().SetStringOption(store, 2, u"/tmp"), QUAR_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Store().SetStringOption(store, QUAR_OPTION_FOLDER, u"relative"), QUAR_ERROR_INVALID_PARAMETER);
    // The store is genuine this time and only the record pointer is foreign, so this goes past the
    // handle check tried above.
    Store().ReleaseData(store, reinterpret_cast<QuarData*>(&notAStore));
    Store().Delete(store);
    // The old pointer value is passed again on purpose: after Delete it must be treated like any
    // foreign handle.
    EXPECT_EQ(Store().EnumCreate(store, &enumeration), QUAR_ERROR_INVALID_PARAMETER) << "a deleted store is unknown";
}

// ---- Restores for a caller ----------------------------------------------------------------------------------

class CallerRestoreTest : public StoreTest {
  protected:
    // Both skips come before the base SetUp, so a skipped test makes no store; TearDown still runs
    // then and passes a null handle to Delete, which the store accepts.
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "acting for another user needs root";
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) GTEST_SKIP() << "no user nobody";
        // The size tells the store how much of the structure is filled in. Requests with a size
        // that is too small are refused.
        caller_.size = sizeof(caller_);
        caller_.uid = nobody->pw_uid;
        caller_.gid = nobody->pw_gid;
        StoreTest::SetUp();
        // The caller's own folder, and a folder only root may write to; both reachable by the caller.
        ASSERT_EQ(::chmod(folder_.Path().c_str(), 0755), 0);
        // The base SetUp has to run first, since these folders lie in the temporary folder next to
        // the store. They are made as root, so the caller's has to be handed over with chown.
        callerFolder_ = folder_.Path() / "caller";
        rootFolder_ = folder_.Path() / "root-only";
        boost::filesystem::create_directories(callerFolder_);
        boost::filesystem::create_directories(rootFolder_);
        ASSERT_EQ(::chown(callerFolder_.c_str(), caller_.uid, caller_.gid), 0);
        // With 0755 the caller may enter and list this folder but not create in it, so a refusal
        // there is about writing alone.
        ASSERT_EQ(::chmod(rootFolder_.c_str(), 0755), 0);
        // The store judges the folders above an original as well. This one must be open, or it
        // would close the way to every file and hide what the tests vary below it.
        ASSERT_EQ(::chmod(files_.c_str(), 0755), 0);
    }

    // Quarantines a file owned by root, as the test process is, and returns its record's id. The
    // id is found by the original path, so names must differ among the records held; the first
    // match wins. Without a match the id is empty, and a restore refuses that as malformed.
    std::u16string AddOwnedByRoot(const std::string& name, mode_t mode) {
        const boost::filesystem::path path = Write(name, "content of " + name, mode);
        SetModificationTime(path, 1500000000, 42);
        EXPECT_EQ(Add(path), QUAR_ERROR_NONE);
        for (const Listed& record : Records())
            if (record.path == Text(path)) return record.id;
        return std::u16string();
    }

    // Zeroed, so by default the caller has no further groups and no administrator flag. Tests that
    // need either change a copy.
    QuarCaller caller_{};
    boost::filesystem::path callerFolder_;
    boost::filesystem::path rootFolder_;
};

// Tries root's folder directly and through a subfolder that would have to be made first. After
// both refusals the folder is empty and the record and its item file are still there, so the same
// id can be restored without a caller.
TEST_F(CallerRestoreTest, FailsCleanlyWhereTheCallerMayNotWriteAndKeepsTheRecord) {
    const std::u16string id = AddOwnedByRoot("readable", 0644);
    EXPECT_EQ(Restore(id, rootFolder_ / "readable", &caller_), QUAR_ERROR_ACCESS_DENIED);
    EXPECT_EQ(Restore(id, rootFolder_ / "new-folder" / "readable", &caller_), QUAR_ERROR_ACCESS_DENIED);
    EXPECT_TRUE(boost::filesystem::is_empty(rootFolder_)) << "nothing made where the caller could not make it";
    ASSERT_EQ(Records().size(), 1u);
    ASSERT_EQ(ItemFiles().size(), 1u);

    // The service acting for itself may.
    ASSERT_EQ(Restore(id, rootFolder_ / "readable"), QUAR_ERROR_NONE);
    // Without a caller the file gets its former owner back, here root.
    EXPECT_EQ(Status(rootFolder_ / "readable").st_uid, 0u);
}

TEST_F(CallerRestoreTest, MakesTheFileAsTheCaller) {
    const std::u16string id = AddOwnedByRoot("shared", 0644);
    // "sub" does not exist yet, so the restore has to make it, and must do so as the caller too;
    // its owner is checked below.
    const boost::filesystem::path destination = callerFolder_ / "sub" / "shared";
    ASSERT_EQ(Restore(id, destination, &caller_), QUAR_ERROR_NONE);
    EXPECT_EQ(ReadFile(destination), "content of shared");
    const struct stat file = Status(destination);
    EXPECT_EQ(file.st_uid, caller_.uid) << "the caller cannot give a file away, so it is the caller's";
    // The mask drops the file type: a regular file's 0100644 becomes 0644.
    EXPECT_EQ(file.st_mode & 07777, 0644u);
    EXPECT_EQ(file.st_mtim.tv_sec, 1500000000);
    EXPECT_EQ(Status(callerFolder_ / "sub").st_uid, caller_.uid);
    // A successful restore uses up the record.
    EXPECT_TRUE(Records().empty());
}

TEST_F(CallerRestoreTest, RefusesARecordTheCallerCouldNotRead) {
    // Mode 0600 gives nothing to others, so the caller could not have read the original. The
    // destination is the caller's own folder, which leaves the record as the only ground for
    // refusal.
    const std::u16string secret = AddOwnedByRoot("secret", 0600);
    EXPECT_EQ(Restore(secret, callerFolder_ / "secret", &caller_), QUAR_ERROR_ACCESS_DENIED);
    EXPECT_FALSE(Exists(callerFolder_ / "secret"));

    // Group membership is what the group bits are for.
    const std::u16string group = AddOwnedByRoot("group", 0640);
    // In 0640 others have no bits and the caller is not in root's group. The same request succeeds
    // below once the group is listed.
    EXPECT_EQ(Restore(group, callerFolder_ / "group", &caller_), QUAR_ERROR_ACCESS_DENIED);
    QuarCaller member = caller_;
    const std::uint32_t rootGroup = 0;
    member.groupCount = 1;
    // Only a pointer is stored, so rootGroup has to live until the restore has returned.
    member.groups = &rootGroup;
    EXPECT_EQ(Restore(group, callerFolder_ / "group", &member), QUAR_ERROR_NONE);

    QuarCaller malformed = caller_;
    // The same record was "access denied" above. Getting "invalid parameter" now shows that the
    // structure is judged before the permissions.
    malformed.size = 4;
    EXPECT_EQ(Restore(secret, callerFolder_ / "secret", &malformed), QUAR_ERROR_INVALID_PARAMETER);
    malformed = caller_;
    // Three groups are announced while the pointer is still null. The copy is taken afresh first,
    // so that this is the only defect.
    malformed.groupCount = 3;
    EXPECT_EQ(Restore(secret, callerFolder_ / "secret", &malformed), QUAR_ERROR_INVALID_PARAMETER);
    // The group record went out with its restore; the secret one outlived three refusals.
    EXPECT_EQ(Records().size(), 1u);
}

// The file is readable by anyone at 0644, so the mode of its folder alone decides. What counts is
// the search bit of the class the caller falls in: for others 0711 has it and 0744 does not, and
// for a member of root's group 0750 has it.
TEST_F(CallerRestoreTest, RefusesAFileTheCallerCouldNotReachThroughItsFolder) {
    const std::uint32_t rootGroup = 0;
    QuarCaller member = caller_;
    member.groupCount = 1;
    member.groups = &rootGroup;
    const struct {
        mode_t folderMode;
        const QuarCaller* caller;
        std::int32_t expected;
    } cases[] = {
        {0700, &caller_, QUAR_ERROR_ACCESS_DENIED},
        {0750, &caller_, QUAR_ERROR_ACCESS_DENIED},
        {0750, &member, QUAR_ERROR_NONE},
        {0705, &member, QUAR_ERROR_ACCESS_DENIED},   // a member is judged by the group bits alone
        {0744, &caller_, QUAR_ERROR_ACCESS_DENIED},  // listing is not passing through
        {0711, &caller_, QUAR_ERROR_NONE},
    };
    int number = 0;
    for (const auto& c : cases) {
        // Traced before the increment below, so the number in a failure message is the one in the
        // folder's name.
        SCOPED_TRACE(number);
        // A file anyone may read, in a folder of root's whose mode decides.
        const std::string folder = "folder-" + std::to_string(number++);
        const boost::filesystem::path path = Write(folder + "/readable", "content", 0644);
        // The mode must be in place before Add, because the restore judges the folder as it was
        // when the file was taken.
        ASSERT_EQ(::chmod((files_ / folder).c_str(), c.folderMode), 0);
        ASSERT_EQ(Add(path), QUAR_ERROR_NONE);
        std::u16string id;
        for (const Listed& record : Records())
            if (record.path == Text(path)) id = record.id;
        const boost::filesystem::path destination = callerFolder_ / folder;
        EXPECT_EQ(Restore(id, destination, c.caller), c.expected);
        EXPECT_EQ(Exists(destination), c.expected == QUAR_ERROR_NONE);
        // A refusal keeps the record, for the service's own restore.
        if (c.expected != QUAR_ERROR_NONE) {
            // Also empties the store for the next case and shows that the refusal left nothing at
            // the destination, since an occupied name would be refused.
            EXPECT_EQ(Restore(id, destination), QUAR_ERROR_NONE);
        }
    }
    EXPECT_TRUE(Records().empty());
}

// Every folder on the original's way counts, not only its own: root's file in priv (0700) / inner (0755) went to
// the quarantine; a user who could never reach it does not get it back, whoever owns it, while the owner and an
// administrator do. A folder every user may pass through (its three search bits) closes nothing.
TEST_F(CallerRestoreTest, RefusesAFileBehindAFolderClosedAnywhereAboveIt) {
    // Only the upper folder's mode and the caller's flags vary. The inner folder stays at 0755, so
    // a check of the file's direct parent alone would let every case through.
    const struct {
        const char* name;
        mode_t above;
        std::uint32_t flags;
        std::int32_t expected;
    } cases[] = {
        {"closed-above", 0700, 0, QUAR_ERROR_ACCESS_DENIED},
        {"group-only-above", 0750, 0, QUAR_ERROR_ACCESS_DENIED},
        {"open-above", 0711, 0, QUAR_ERROR_NONE},
        {"closed-for-an-administrator", 0700, QUAR_CALLER_ADMINISTRATOR, QUAR_ERROR_NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.name) + "/inner/secret-eicar.com";
        const boost::filesystem::path path = Write(name, "content", 0644);
        // Both modes are set explicitly, since those of newly made folders depend on the umask.
        ASSERT_EQ(::chmod((files_ / c.name / "inner").c_str(), 0755), 0);
        ASSERT_EQ(::chmod((files_ / c.name).c_str(), c.above), 0);
        ASSERT_EQ(Add(path), QUAR_ERROR_NONE);
        std::u16string id;
        for (const Listed& record : Records())
            if (record.path == Text(path)) id = record.id;
        // A fresh copy for each case, so the administrator flag does not carry over.
        QuarCaller caller = caller_;
        caller.flags = c.flags;
        const boost::filesystem::path destination = callerFolder_ / c.name;
        // The check answers what the restore does, and writes nothing.
        EXPECT_EQ(Restore(id, Text(destination), QUAR_RESTORE_TO_PATH | QUAR_RESTORE_CHECK, &caller), c.expected);
        EXPECT_FALSE(Exists(destination));
        EXPECT_EQ(Restore(id, destination, &caller), c.expected);
        EXPECT_EQ(Exists(destination), c.expected == QUAR_ERROR_NONE);
        if (c.expected != QUAR_ERROR_NONE) {
            // The record stays, and its owner has it back.
            EXPECT_EQ(Restore(id, rootFolder_ / c.name), QUAR_ERROR_NONE);
        }
    }
    EXPECT_TRUE(Records().empty());

    // A caller of the former layout, without flags, is read no further than it reaches.
    const std::u16string id = AddOwnedByRoot("short-caller", 0644);
    QuarCaller shorter = caller_;
    // The size ends right where the flags begin, so the flag set next lies outside what the caller
    // declares. The file is open to all, so success shows that this shorter size is accepted,
    // where a size of 4 is refused.
    shorter.size = offsetof(QuarCaller, flags);
    shorter.flags = QUAR_CALLER_ADMINISTRATOR;
    EXPECT_EQ(Restore(id, callerFolder_ / "short-caller", &shorter), QUAR_ERROR_NONE);
}

// The check of a restore says, before anything is done, what the restore would answer: no such record, a caller who
// may not have it back, a destination the caller may not make or that exists; nothing is written either way.
TEST_F(CallerRestoreTest, ACheckAnswersWhatTheRestoreWouldAndWritesNothing) {
    const std::u16string readable = AddOwnedByRoot("readable", 0644);
    const std::u16string secret = AddOwnedByRoot("secret", 0600);
    WriteFile(callerFolder_ / "taken", "the caller's own file");
    // Runs every check with the same flags and the same ordinary caller, so the results differ by
    // id and destination only.
    const auto check = [&](const std::u16string& id, const boost::filesystem::path& destination) {
        return Restore(id, Text(destination), QUAR_RESTORE_TO_PATH | QUAR_RESTORE_CHECK, &caller_);
    };
    EXPECT_EQ(check(u"00000000-0000-4000-8000-000000000000", callerFolder_ / "x"), QUAR_ERROR_NOT_FOUND);
    EXPECT_EQ(check(u"not an id", callerFolder_ / "x"), QUAR_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(check(secret, callerFolder_ / "secret"), QUAR_ERROR_ACCESS_DENIED);
    // A check tells a refused destination from a refused record by separate codes. The restore
    // itself answers "access denied" for this same destination.
    EXPECT_EQ(check(readable, rootFolder_ / "readable"), QUAR_ERROR_DESTINATION_REFUSED);
    EXPECT_EQ(check(readable, rootFolder_ / "new-folder" / "readable"), QUAR_ERROR_DESTINATION_REFUSED);
    EXPECT_EQ(check(readable, callerFolder_ / "taken"), QUAR_ERROR_ALREADY_EXISTS);
    // "taken" is a file, so nothing can be made below it.
    EXPECT_EQ(check(readable, callerFolder_ / "taken" / "below"), QUAR_ERROR_DESTINATION_REFUSED);
    // The folder is missing, but the caller could make it, so the answer is yes; the check must
    // still not make it, as verified below.
    EXPECT_EQ(check(readable, callerFolder_ / "new-folder" / "readable"), QUAR_ERROR_NONE);
    EXPECT_EQ(check(readable, callerFolder_ / "readable"), QUAR_ERROR_NONE);
    EXPECT_TRUE(boost::filesystem::is_empty(rootFolder_));
    EXPECT_FALSE(Exists(callerFolder_ / "new-folder"));
    EXPECT_EQ(Records().size(), 2u);
    // The real restore to a destination the check approved must succeed, which also shows that the
    // check did not occupy the name.
    EXPECT_EQ(Restore(readable, callerFolder_ / "readable", &caller_), QUAR_ERROR_NONE);
}

// Stores of the former formats open with every record kept; a record that never knew every folder of its way goes
// back only to its owner (or an administrator, or the service itself).
TEST_F(CallerRestoreTest, AStoreOfAFormerFormatOpensAndItsRecordsGoBackToTheirOwnersAlone) {
    // Each entry turns a current index back into a former layout by dropping the columns that
    // layout lacks and setting its number in user_version. Format 1 loses what was kept of the
    // parent folder as well as the two columns about the whole way; format 2 loses only those two.
    const struct {
        std::int64_t format;
        const char* downgrade;
    } formats[] = {
        {1,
         "alter table records drop column folders_known; alter table records drop column closed_folders; "
         "alter table records drop column parent_owner; alter table records drop column parent_group; "
         "alter table records drop column parent_mode; pragma user_version = 1"},
        {2,
         "alter table records drop column folders_known; alter table records drop column closed_folders; "
         "pragma user_version = 2"},
    };
    for (const auto& format : formats) {
        SCOPED_TRACE(format.format);
        // Keeps names apart between the rounds: the folders live through both, so a repeated name
        // would meet the file restored before.
        const std::string suffix = std::to_string(format.format);
        const std::u16string roots = AddOwnedByRoot("roots-" + suffix, 0644);
        const boost::filesystem::path callers = Write("callers-" + suffix, "content of callers", 0644);
        // Ownership has to change before Add, since the record keeps the owner found then.
        ASSERT_EQ(::chown(callers.c_str(), caller_.uid, caller_.gid), 0);
        ASSERT_EQ(Add(callers), QUAR_ERROR_NONE);
        const std::u16string other = AddOwnedByRoot("for-an-administrator-" + suffix, 0644);
        Store().Delete(store_);
        // Cleared at once, so that an assertion failing before the store is made again leaves
        // TearDown a null handle and not a deleted one.
        store_ = nullptr;
        {
            // The block closes this connection before the store opens the index again.
            sqlitepp::session index((storeFolder_ / "Index.db").string());
            index.exec(format.downgrade);
        }
        ASSERT_EQ(Store().Create(&store_), QUAR_ERROR_NONE);
        ASSERT_EQ(Store().SetStringOption(store_, QUAR_OPTION_FOLDER, Text(storeFolder_).c_str()), QUAR_ERROR_NONE);
        const std::vector<Listed> records = Records();
        ASSERT_EQ(records.size(), 3u);

        // In the current format this file would be handed over, being 0644 in a folder open to
        // all. What refuses it is the lost knowledge of the folders above it.
        EXPECT_EQ(Restore(roots, callerFolder_ / ("roots-" + suffix), &caller_), QUAR_ERROR_ACCESS_DENIED)
            << "where the file was cannot be told, so only its owner may have it back";
        // Index 1 relies on the records being listed in the order they were added: root's, the
        // caller's, the administrator's.
        EXPECT_EQ(Restore(records[1].id, callerFolder_ / ("callers-" + suffix), &caller_), QUAR_ERROR_NONE);
        EXPECT_EQ(ReadFile(callerFolder_ / ("callers-" + suffix)), "content of callers");
        QuarCaller administrator = caller_;
        administrator.flags = QUAR_CALLER_ADMINISTRATOR;
        EXPECT_EQ(Restore(other, callerFolder_ / ("other-" + suffix), &administrator), QUAR_ERROR_NONE);
        EXPECT_EQ(Restore(roots, rootFolder_ / ("roots-" + suffix)), QUAR_ERROR_NONE);
        {
            // Read through a connection of its own while the store is open: opening a former index
            // must have brought it to format 3.
            sqlitepp::session index((storeFolder_ / "Index.db").string());
            std::int64_t version = 0;
            sqlitepp::statement read(index);
            read << "pragma user_version", sqlitepp::into(version);
            read.exec();
            EXPECT_EQ(version, 3);
        }
        // All three records must be gone, as the next round expects to find exactly three again.
        EXPECT_TRUE(Records().empty());
    }
}

}  // namespace

}  // namespace QuarantineStoreTests
