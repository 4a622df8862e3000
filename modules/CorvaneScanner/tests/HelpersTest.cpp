// The drive list, the path helpers and the walks of what a scan reads (the one open function they open through is
// tested in common/base).

#include "CorvaneTestSupport/TemporaryFolder.h"
#include "DirectoryWalk.h"
#include "Drives.h"
#include "ExceptionHelper/Exception.h"
#include "FileAccess.h"
#include "HeldObject.h"
#include "ParametersImpl.h"
#include "PathHelpers.h"
#include "ScannerImpl.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <vector>

namespace ScannerTests {
namespace {

namespace fs = boost::filesystem;
using FileSystemHelper::DriveType;

// The table uses the kernel's mountinfo layout: ids, major:minor, the root inside the file system,
// the mount point, options, then after the dash the type, the source and its options. Twelve rows
// parse and six drives come out, in table order. The proc, sysfs, cgroup2 and /dev/shm rows give
// none, nor does /srv/bind, whose root field is /srv and whose device 254:0 is already listed as
// /. The two /home rows become one drive, and the row without fields is passed over without an
// error.
TEST(DrivesTest, MountTableGivesVolumesInOrderWithTheirKinds) {
    const std::string table =
        "21 27 0:20 / /proc rw - proc proc rw\n"
        "22 27 0:21 / /sys rw - sysfs sysfs rw\n"
        "25 23 0:23 / /dev/shm rw - tmpfs tmpfs rw\n"
        "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
        "28 27 8:17 / /media/usb\\040stick rw shared:5 - vfat /dev/sdb1 rw\n"
        "29 27 0:40 / /mnt/share rw - nfs4 server:/export rw\n"
        "30 27 0:41 / /run/user/1000 rw - tmpfs tmpfs rw\n"
        "31 27 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro\n"
        "32 27 254:0 /srv /srv/bind rw - ext4 /dev/vda rw\n"
        "33 27 0:42 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
        "34 27 254:16 / /home rw - xfs /dev/vdb rw\n"
        "35 27 254:32 / /home rw - xfs /dev/vdc rw\n"
        "broken line\n";
    // The second argument answers whether a device number is removable. Only 8:17 is here, so the
    // vfat stick is Removable while the ext4 and xfs disks, asked the same way, stay Fixed.
    // Passing it in keeps the result independent of the machine's real disks.
    const FileSystemHelper::Drives drives(table,
                                          [](unsigned major, unsigned minor) { return major == 8 && minor == 17; });
    std::vector<std::pair<std::wstring, DriveType>> listed;
    for (const auto& drive : drives) listed.emplace_back(drive->Root(), drive->Type());
    // The stick's mount point is written with \040, the table's octal escape for a space, and must
    // come back decoded. Of the two tmpfs mounts only /run/user/1000 is listed, so the type alone
    // does not decide what is left out.
    EXPECT_EQ(listed, (std::vector<std::pair<std::wstring, DriveType>>{{L"/", DriveType::Fixed},
                                                                       {L"/media/usb stick", DriveType::Removable},
                                                                       {L"/mnt/share", DriveType::Remote},
                                                                       {L"/run/user/1000", DriveType::RamDisk},
                                                                       {L"/media/cdrom", DriveType::CdRom},
                                                                       {L"/home", DriveType::Fixed}}));
    // Device is the source column, not the major:minor pair. Both /home rows share a mount point,
    // and the later one hides the earlier, so the drive must carry /dev/vdc and not /dev/vdb.
    EXPECT_EQ((*drives.begin())->Device(), L"/dev/vda");
    EXPECT_EQ((*(drives.end() - 1))->Device(), L"/dev/vdc");  // the mount on top
}

// A table that cannot be read must throw and not pass for a machine without drives. The variable
// is looked up at construction, so the second Drives, made after unsetenv, reads the system's own
// table again.
TEST(DrivesTest, AnUnreadableMountTableFails) {
    const CorvaneTestSupport::TemporaryFolder folder;
    setenv("CORVANE_MOUNT_TABLE", (folder.Path() / "missing").c_str(), 1);
    EXPECT_THROW(FileSystemHelper::Drives(), ExceptionHelper::Windows);
    // EXPECT_THROW does not leave the test when it fails, so this line still runs and the missing
    // path does not reach the tests that follow in this process.
    unsetenv("CORVANE_MOUNT_TABLE");
    EXPECT_NO_THROW(FileSystemHelper::Drives());
}

TEST(PathHelpersTest, LongPathKeepsThePathAndLinksAreSeenWithoutFollowing) {
    EXPECT_EQ(PathHelper::LongPath("/data/x"), fs::path("/data/x"));
    EXPECT_EQ(PathHelper::LongPath("dir/file"), fs::path("dir/file"));
    const CorvaneTestSupport::TemporaryFolder folder;
    CorvaneTestSupport::WriteFile(folder.Path() / "file", "x");
    fs::create_symlink(folder.Path() / "file", folder.Path() / "link");
    // The target does not exist, so a check that followed the link would find nothing and answer
    // false. The true expected for it shows that the link itself is examined; a path with nothing
    // at all there answers false and does not throw.
    fs::create_symlink(folder.Path() / "nowhere", folder.Path() / "dangling");
    EXPECT_TRUE(FileSystemHelper::IsSymlink((folder.Path() / "link").wstring()));
    EXPECT_TRUE(FileSystemHelper::IsSymlink((folder.Path() / "dangling").wstring()));
    EXPECT_FALSE(FileSystemHelper::IsSymlink((folder.Path() / "file").wstring()));
    EXPECT_FALSE(FileSystemHelper::IsSymlink((folder.Path() / "missing").wstring()));
}

// The identity is taken while the path names the first folder, and the path is then given to
// another folder before the walk starts. The walk has to notice that what it opens is not what was
// classified: it reports one access error and hands out no file, neither "inside" nor "elsewhere".
TEST(DirectoryWalkTest, AFolderSwappedAfterItWasSeenIsNotWalked) {
    const CorvaneTestSupport::TemporaryFolder folder;
    CorvaneTestSupport::WriteFile(folder.Path() / "a" / "inside", "x");
    CorvaneTestSupport::WriteFile(folder.Path() / "b" / "elsewhere", "x");
    using CorvaneScanner::Detail::DirectoryWalk;
    DirectoryWalk::Kind kind;
    CorvaneScanner::Detail::ObjectIdentity identity;
    ASSERT_TRUE(DirectoryWalk::Classify((folder.Path() / "a").string(), kind, identity));
    // A rename keeps the inode, so the classified identity now belongs to "old", while "a" names
    // the folder that was "b".
    fs::rename(folder.Path() / "a", folder.Path() / "old");
    fs::rename(folder.Path() / "b", folder.Path() / "a");

    std::vector<std::string> files, errors;
    DirectoryWalk::Visitor visitor;
    visitor.stopped = [] { return false; };
    visitor.accessError = [&](const std::string& error) { errors.push_back(error); };
    visitor.subFolder = [](const DirectoryWalk::Folder&) { return DirectoryWalk::SubFolderDecision::Enter; };
    visitor.file = [&](const std::string& path, const CorvaneScanner::Detail::ObjectIdentity&,
                       const CorvaneScanner::Detail::ObjectPlace&) { files.push_back(path); };
    visitor.link = [](const std::string&) {};
    visitor.afterEntry = [] {};
    DirectoryWalk::Walk(DirectoryWalk::Folder{(folder.Path() / "a").string(), identity, identity, {}}, visitor);
    EXPECT_TRUE(files.empty());
    EXPECT_EQ(errors.size(), 1u);
}

// Deeper than the kernel resolves a path in one call (PATH_MAX, 4096 bytes).
constexpr std::size_t DeepBytes = 5200;

// What one walk handed to its visitor. The files are a set so that comparisons do not depend on
// the order in which folders are read. The places keep folders held for as long as they live, so a
// test that counts held folders must clear them first.
struct WalkResult {
    std::set<std::string> files;
    std::vector<std::string> errors;
    std::vector<CorvaneScanner::Detail::ObjectPlace> places;
};

// Walks a tree from its top with a visitor that never stops, enters each subfolder it is offered
// and ignores links, and returns what was collected. The callbacks write into the local result by
// reference, which is sound because the walk ends before the function returns.
WalkResult WalkTree(const fs::path& top) {
    using CorvaneScanner::Detail::DirectoryWalk;
    WalkResult result;
    DirectoryWalk::Kind kind;
    CorvaneScanner::Detail::ObjectIdentity identity;
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function with a
    // result cannot do.
    EXPECT_TRUE(DirectoryWalk::Classify(top.string(), kind, identity));
    DirectoryWalk::Visitor visitor;
    visitor.stopped = [] { return false; };
    visitor.accessError = [&](const std::string& error) { result.errors.push_back(error); };
    visitor.subFolder = [](const DirectoryWalk::Folder&) { return DirectoryWalk::SubFolderDecision::Enter; };
    visitor.file = [&](const std::string& path, const CorvaneScanner::Detail::ObjectIdentity&,
                       const CorvaneScanner::Detail::ObjectPlace& place) {
        result.files.insert(path);
        result.places.push_back(place);
    };
    visitor.link = [](const std::string&) {};
    visitor.afterEntry = [] {};
    DirectoryWalk::Walk(DirectoryWalk::Folder{top.string(), identity, identity, {}}, visitor);
    return result;
}

// Runs the same tree three times, with a bottom file whose path is too long for one system call.
// With "subfolder" a level costs 10 bytes, slash included, so 5200 bytes take roughly 520 nested
// folders; with 120-letter names a level costs 121 bytes and about 43 are enough. The first case
// stresses the number of levels, the second the length of the names, and the third allows only 2
// held folders, so the walk must go on once the budget is used up.
TEST(DirectoryWalkTest, FindsFilesAtAnyDepthAndLetsGoOfEveryFolderItHeld) {
    using CorvaneScanner::Detail::DirectoryWalk;
    struct Case {
        const char* name;
        std::string folderName;
        long budget;  // 0: the default
    };
    for (const Case& test :
         {Case{"short folder names", "subfolder", 0}, Case{"long folder names", std::string(120, 'n'), 0},
          Case{"past the descriptor budget", std::string(120, 'n'), 2}}) {
        SCOPED_TRACE(test.name);
        const CorvaneTestSupport::TemporaryFolder folder;
        const fs::path tree = folder.Path() / "tree";
        // Folders beside the deep chain stay pending while it is walked.
        CorvaneTestSupport::WriteFile(tree / "a" / "beside.txt", "x");
        CorvaneTestSupport::WriteFile(tree / "b" / "c" / "below.txt", "x");
        const std::string bottom =
            CorvaneTestSupport::WriteDeepFile(tree, DeepBytes, test.folderName, "bottom.bin", "bottom").string();
        // Guards the test itself: with a path below the kernel's limit the rest would pass without
        // showing anything about deep trees.
        ASSERT_GT(bottom.size(), DeepBytes);
        // A file at the first level of the chain, beside the next folder down, so finding the
        // bottom alone is not enough.
        CorvaneTestSupport::WriteFile(tree / test.folderName / "middle.txt", "x");
        // The budget belongs to the class and not to one walk. It is put back right after the
        // walk, before any assertion that can leave the test, so that a failure does not pass the
        // small budget on to later tests.
        DirectoryWalk::HeldFoldersBudgetForTesting(test.budget);

        WalkResult walked = WalkTree(tree);
        DirectoryWalk::HeldFoldersBudgetForTesting(0);
        // The streamed text is evaluated only when the expectation fails, so front() is never
        // called on an empty list.
        EXPECT_TRUE(walked.errors.empty()) << walked.errors.front();
        EXPECT_EQ(walked.files, (std::set<std::string>{(tree / "a" / "beside.txt").string(),
                                                       (tree / "b" / "c" / "below.txt").string(),
                                                       (tree / test.folderName / "middle.txt").string(), bottom}));
        // What the walk found is opened through its place; the bottom also by its path, a folder at a time.
        for (const auto& place : walked.places)
            EXPECT_TRUE(CorvaneScanner::Detail::OpenRegularFileForReading(std::string(), place).Valid());
        const CorvaneScanner::Detail::UniqueFd byPath = CorvaneScanner::Detail::OpenRegularFileForReading(bottom);
        ASSERT_TRUE(byPath.Valid());
        char content[16] = {};
        // "bottom" has 6 bytes and the buffer holds 16, so a longer file would show in the count.
        EXPECT_EQ(::read(byPath.Get(), content, sizeof(content)), 6);
        // Order matters here: the places still hold their folders, so the count can reach 0 only
        // after they are gone. A count above 0 then means that the walk itself kept one.
        walked.places.clear();
        EXPECT_EQ(DirectoryWalk::HeldFoldersForTesting(), 0);
    }
}

// Takes one file below the path limit through the steps that cleaning needs: classify, hold, check
// that it is still there, remove. Each must work without handing the whole path to the kernel.
TEST(DirectoryWalkTest, DeepPathsAreClassifiedAndHeldForCleaning) {
    using CorvaneScanner::Detail::DirectoryWalk;
    using CorvaneScanner::Detail::HeldObject;
    const CorvaneTestSupport::TemporaryFolder folder;
    const std::string bottom =
        CorvaneTestSupport::WriteDeepFile(folder.Path(), DeepBytes, "subfolder", "bottom.bin", "bottom").string();
    // Starts as Other, so the RegularFile expected below can only come from Classify. The parent
    // is then asked for with a trailing slash, which must not change the answer.
    DirectoryWalk::Kind kind = DirectoryWalk::Kind::Other;
    CorvaneScanner::Detail::ObjectIdentity identity;
    ASSERT_TRUE(DirectoryWalk::Classify(bottom, kind, identity));
    EXPECT_EQ(kind, DirectoryWalk::Kind::RegularFile);
    ASSERT_TRUE(DirectoryWalk::Classify(fs::path(bottom).parent_path().string() + "/", kind, identity));
    EXPECT_EQ(kind, DirectoryWalk::Kind::Folder);

    HeldObject held;
    ASSERT_EQ(HeldObject::Open(bottom, held), HeldObject::Opening::Opened) << std::strerror(held.Error());
    EXPECT_TRUE(held.StillAt());
    // The removal itself is passed in and receives a folder descriptor and a bare name. Working
    // relative to the folder keeps the call clear of the path limit, where an unlink of the full
    // path would fail.
    EXPECT_EQ(held.Remove([](int folder, const char* name, int flags) { return ::unlinkat(folder, name, flags); }),
              HeldObject::Removal::Removed);
    // Only the file may go; its folder must stay. DeepPathExists is used because an ordinary
    // existence check would hand the kernel the overlong path.
    EXPECT_FALSE(CorvaneTestSupport::DeepPathExists(bottom));
    EXPECT_TRUE(CorvaneTestSupport::DeepPathExists(fs::path(bottom).parent_path()));
    // An object that is no longer there is an answer of its own, Gone, distinct from Opened.
    EXPECT_EQ(HeldObject::Open(bottom, held), HeldObject::Opening::Gone);
}

// The identities are written as device, inode, mount id, with 0 for an unknown mount id. When both
// ids are known they decide alone: 7 and 7 match although the devices are 41 and 40, and 9 and 7
// differ although both devices are 40. When either is 0 the devices decide: 40 and 40 match even
// with ids 9 and 0, while 41 and 40 do not. The inode never matters.
TEST(DirectoryWalkTest, TheMountBoundaryIsTheMountIdWhereOneIsKnown) {
    using CorvaneScanner::Detail::DirectoryWalk;
    using CorvaneScanner::Detail::ObjectIdentity;
    struct Case {
        const char* name;
        ObjectIdentity entry;
        ObjectIdentity boundary;
        bool same;
    };
    for (const Case& test : {
             // A btrfs subvolume: a device number of its own on the same mount.
             Case{"subvolume", ObjectIdentity{41, 256, 7}, ObjectIdentity{40, 256, 7}, true},
             // A bind mount of a folder of the same file system.
             Case{"bind mount", ObjectIdentity{40, 12, 9}, ObjectIdentity{40, 2, 7}, false},
             Case{"another file system", ObjectIdentity{50, 2, 9}, ObjectIdentity{40, 2, 7}, false},
             Case{"no mount ids, same device", ObjectIdentity{40, 12, 0}, ObjectIdentity{40, 2, 0}, true},
             Case{"no mount id, another device", ObjectIdentity{41, 12, 0}, ObjectIdentity{40, 2, 7}, false},
             Case{"one mount id, same device", ObjectIdentity{40, 12, 9}, ObjectIdentity{40, 2, 0}, true},
         })
        EXPECT_EQ(DirectoryWalk::SameMount(test.entry, test.boundary), test.same) << test.name;
}

// The mount is made in a forked child, and the verdict comes back as its exit code: 0 when the
// walk behaved, 1 when it did not, 2 when the mount could not be made. A failed expectation in the
// child would not be seen by the parent, hence the plain comparisons there.
TEST(DirectoryWalkTest, AMountPointInTheTreeIsReportedAndNotEntered) {
    if (::geteuid() != 0) GTEST_SKIP() << "a mount namespace of the test's own needs root";
    const CorvaneTestSupport::TemporaryFolder folder;
    const fs::path tree = folder.Path() / "tree";
    CorvaneTestSupport::WriteFile(tree / "inside.txt", "x");
    CorvaneTestSupport::WriteFile(folder.Path() / "elsewhere" / "other.txt", "x");
    fs::create_directories(tree / "mounted");
    // A bind mount of a folder of the same file system: the same device, another mount. It exists only in the
    // child's own mount namespace and goes with the child.
    const pid_t child = ::fork();
    if (child == 0) {
        // Making the whole tree private comes before the bind mount. Where mounts are shared, the
        // new one would otherwise spread back to the namespace the child was copied from.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount((folder.Path() / "elsewhere").c_str(), (tree / "mounted").c_str(), nullptr, MS_BIND, nullptr) != 0)
            ::_exit(2);
        const WalkResult walked = WalkTree(tree);
        // Exactly one error, naming the mount point, is expected. The file list shows the other
        // half: other.txt, visible through the mount, must not be in it.
        const bool reported =
            walked.errors.size() == 1 && walked.errors[0] == (tree / "mounted").string() + ": mount point, not entered";
        const bool notEntered = walked.files == std::set<std::string>{(tree / "inside.txt").string()};
        ::_exit(reported && notEntered ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code, so this must hold before the status is read as
    // one.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no mount namespace can be made here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The first argument is the folder, the second the path that may lie in it. A folder counts as
// inside itself, and the path below need not exist, as "file" does not. The alias case can only
// hold when the link is resolved to the folder it leads to.
TEST(SubDirectoryTest, NamesObjectsOnDiskNotTexts) {
    typedef CorvaneScanner::Detail::ScannerImpl<CorvaneScanner::IScanner> Scanner;
    const CorvaneTestSupport::TemporaryFolder folder;
    const fs::path root = folder.Path();
    fs::create_directories(root / "top" / "below");
    fs::create_symlink(root / "top", root / "alias");
    EXPECT_TRUE(Scanner::IsSubDirectory(root / "top", root / "top"));
    EXPECT_TRUE(Scanner::IsSubDirectory(root / "top", root / "top" / "below" / "file"));
    EXPECT_TRUE(Scanner::IsSubDirectory(root / "alias", root / "top" / "below"));
    EXPECT_FALSE(Scanner::IsSubDirectory(root / "top" / "below", root / "top"));
    EXPECT_FALSE(Scanner::IsSubDirectory(root / "topper", root / "topper" / "x"));  // nothing there: excludes nothing
    // "to" is the beginning of the text "top" but not a folder above it, so comparing the paths as
    // strings would wrongly match.
    EXPECT_FALSE(Scanner::IsSubDirectory(root / "to", root / "top"));
}

}  // namespace
}  // namespace ScannerTests
