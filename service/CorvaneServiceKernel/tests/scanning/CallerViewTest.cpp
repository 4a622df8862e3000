// Whether a user could read a file now, as the kernel decides what a caller outside the administrators' group is
// shown of other users' files: the permission bits of every folder down to the file and of the file itself, for
// the caller's user, group and groups, links resolved, and the folder's for a file that is gone. Needs root, to
// make files of other users and groups.

#include "Rpc/CallerView.h"

#include "CorvaneTestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using CorvaneServiceKernel::Detail::CallerIdentity;
using CorvaneServiceKernel::Detail::CouldRead;
using CorvaneServiceKernel::Detail::Viewer;

constexpr std::uint32_t User = 65534;
constexpr std::uint32_t OwnGroup = 65534;
constexpr std::uint32_t OtherGroup = 4242;

CallerIdentity Caller(std::vector<std::uint32_t> groups = {}) {
    CallerIdentity caller;
    caller.uid = User;
    caller.gid = OwnGroup;
    caller.groups = std::move(groups);
    return caller;
}

class CouldReadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "only root makes files of other users";
        ASSERT_EQ(::chmod(folder_.Path().c_str(), 0755), 0);
    }

    // A folder or file below the test's folder with that mode, owner and group.
    fs::path Make(const std::string& name, mode_t mode, bool folder, uid_t owner = 0, gid_t group = 0) {
        const fs::path path = folder_.Path() / name;
        if (folder)
            fs::create_directories(path);
        else
            CorvaneTestSupport::WriteFile(path, "x");
        EXPECT_EQ(::chown(path.c_str(), owner, group), 0);
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
        return path;
    }

    CorvaneTestSupport::TemporaryFolder folder_;
};

TEST_F(CouldReadTest, FollowsThePermissionBitsOfEveryFolderAndOfTheFileForTheCallersClass) {
    Make("open", 0755, true);
    Make("closed", 0700, true);
    Make("search", 0711, true);
    Make("group", 0750, true, 0, OtherGroup);
    struct Case {
        fs::path file;
        CallerIdentity caller;
        bool readable;
        const char* why;
    };
    const std::vector<Case> cases = {
        {Make("open/public", 0644, false), Caller(), true, "others may read"},
        {Make("open/private", 0600, false), Caller(), false, "only its owner may read"},
        {Make("open/mine", 0000, false, User, OwnGroup), Caller(), true, "an owner may always give itself read"},
        {Make("closed/public", 0644, false), Caller(), false, "no search on the folder"},
        {Make("search/public", 0644, false), Caller(), false, "a folder it may search but not list hides its names"},
        {Make("group/public", 0644, false), Caller({OtherGroup}), true, "a supplementary group gives search"},
        {folder_.Path() / "group" / "public", Caller(), false, "without the group: no search"},
        {Make("open/groupless", 0604, false, 0, OtherGroup), Caller({OtherGroup}), false,
         "the group's class applies, not the others'"},
        {Make("open/own-group", 0640, false, 0, OwnGroup), Caller(), true, "the primary group's class"},
        {folder_.Path() / "open" / "gone.com", Caller(), true, "gone from a folder the caller may list"},
        {folder_.Path() / "search" / "gone.com", Caller(), false, "gone from a folder it may not list"},
        {folder_.Path() / "closed" / "gone.com", Caller(), false, "gone from a folder it may not enter"},
        {folder_.Path() / "no-folder" / "gone.com", Caller(), false, "its folder is gone too"},
        {fs::path("open/public"), Caller(), false, "a relative path"},
        {fs::path(), Caller(), false, "no path"},
    };
    for (const Case& entry : cases)
        EXPECT_EQ(CouldRead(entry.caller, entry.file.string()), entry.readable) << entry.why << ": " << entry.file;

    CallerIdentity root;
    EXPECT_TRUE(CouldRead(root, (folder_.Path() / "closed" / "public").string())) << "root passes whatever the bits";
}

TEST_F(CouldReadTest, ALinkIsJudgedWhereItLeads) {
    Make("open", 0755, true);
    Make("closed", 0700, true);
    const fs::path hidden = Make("closed/secret", 0644, false);
    const fs::path link = folder_.Path() / "open" / "link";
    fs::create_symlink(hidden, link);
    EXPECT_FALSE(CouldRead(Caller(), link.string())) << "the link's target lies in a folder the caller may not enter";
    const fs::path folderLink = folder_.Path() / "open" / "into-closed";
    fs::create_directory_symlink(folder_.Path() / "closed", folderLink);
    EXPECT_FALSE(CouldRead(Caller(), (folderLink / "secret").string()));
    EXPECT_FALSE(CouldRead(Caller(), (folderLink / "gone.com").string()));
    const fs::path visible = Make("open/public", 0644, false);
    const fs::path back = folder_.Path() / "open" / "back";
    fs::create_symlink(visible, back);
    EXPECT_TRUE(CouldRead(Caller(), back.string()));
}

// Another user's entry is shown by the file it recorded: while its path names that very file (device and inode)
// and the caller could read it; the caller's own entries always. A folder renamed aside and another put in its
// place, with a file of the same name, shows nothing; nor does an entry without a recorded identity, or of a file
// that is gone.
TEST_F(CouldReadTest, AnotherUsersEntryIsShownByTheFileItRecorded) {
    Make("box", 0755, true, User, OwnGroup);
    Make("box/work", 0755, true);
    const fs::path file = Make("box/work/report.com", 0644, false);
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    const Viewer viewer(Caller());
    const std::uint64_t device = status.st_dev;
    const std::uint64_t inode = status.st_ino;
    EXPECT_TRUE(viewer.MaySeeRecorded(0, file.string(), device, inode)) << "the recorded file, readable";
    EXPECT_FALSE(viewer.MaySeeRecorded(0, file.string(), device, inode + 1)) << "another file";
    EXPECT_FALSE(viewer.MaySeeRecorded(0, file.string(), device, 0)) << "no identity recorded";
    EXPECT_FALSE(Viewer().MaySeeRecorded(0, file.string(), device, inode)) << "a viewer without an identity";

    fs::rename(folder_.Path() / "box" / "work", folder_.Path() / "box" / "aside");
    Make("box/work", 0755, true, User, OwnGroup);
    Make("box/work/report.com", 0644, false, User, OwnGroup);
    EXPECT_FALSE(viewer.MaySeeRecorded(0, file.string(), device, inode)) << "the path leads to another file now";
    EXPECT_TRUE(viewer.MaySeeRecorded(User, file.string(), device, inode)) << "the caller's own entry";
    fs::remove(file);
    EXPECT_FALSE(viewer.MaySeeRecorded(0, file.string(), device, inode)) << "gone";
    EXPECT_TRUE(viewer.MaySeeRecorded(User, file.string(), device, inode));
}

// A detection is shown to its owner by what is at its path now only where the owner could read that: the detected
// file itself, a file put back there since (a restore makes a new file), one gone from a folder the owner could list;
// another user's detection only while the path names that very file.
TEST_F(CouldReadTest, ADetectionIsShownToItsOwnerByWhatItCouldReadAtItsPath) {
    Make("home", 0755, true, User, OwnGroup);
    Make("closed", 0700, true);
    const fs::path detected = Make("home/found.com", 0644, false, User, OwnGroup);
    const fs::path hidden = Make("closed/found.com", 0644, false);
    struct stat status {};
    ASSERT_EQ(::stat(detected.c_str(), &status), 0);
    const std::uint64_t device = status.st_dev;
    const std::uint64_t inode = status.st_ino;
    const Viewer viewer(Caller());
    // Put back as a restore puts it: a new file of the owner's at the same path. The detected file stays open while
    // it is gone, so the file system cannot give its inode to the new one (a freed inode is often the next taken).
    const int held = ::open(detected.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    fs::remove(detected);
    Make("home/found.com", 0644, false, User, OwnGroup);
    ASSERT_EQ(::stat(detected.c_str(), &status), 0);
    ASSERT_NE(static_cast<std::uint64_t>(status.st_ino), inode) << "the file put back kept the detection's inode";
    const struct {
        const char* what;
        std::uint32_t owner;
        fs::path path;
        bool shown;
    } cases[] = {
        {"the owner's file put back at its path", User, detected, true},
        {"another user's detection with another file at its path", 0, detected, false},
        {"the owner's, another file at a path the owner cannot read", User, hidden, false},
    };
    for (const auto& row : cases)
        EXPECT_EQ(viewer.MaySeeDetection(row.owner, row.path.string(), device, inode), row.shown) << row.what;
    EXPECT_FALSE(Viewer().MaySeeDetection(User, detected.string(), device, inode)) << "a viewer without an identity";
    ::close(held);
}

// A line of a report's paths not scanned is shown as what it speaks of: a path by the file (a FIFO nobody could
// reach is hidden); a user's files past the bound to that user alone, never another user's count; what the scan
// left as a whole to every viewer; nothing to a viewer without an identity.
TEST_F(CouldReadTest, ALineOfPathsNotScannedIsShownAsWhatItSpeaksOf) {
    const fs::path open = Make("open", 0755, true);
    Make("closed", 0700, true);
    const Viewer viewer(Caller());
    const struct {
        std::string path;
        const wchar_t* reason;
        bool shown;
    } lines[] = {
        {(open / "fifo").string(), L"NotAFile", true},
        {(folder_.Path() / "closed" / "fifo").string(), L"NotAFile", false},
        {std::to_string(User), L"PastTheBound", true},
        {"0", L"PastTheBound", false},
        {"", L"TimeBound", true},
        {"", L"NotListed", true},
        {"", L"NotAnswered", true},
        {"", L"Missing", false},
    };
    for (const auto& line : lines) {
        EXPECT_EQ(viewer.MaySeeNotScanned(line.path, line.reason), line.shown) << line.path << " " << line.reason;
        EXPECT_FALSE(Viewer().MaySeeNotScanned(line.path, line.reason)) << line.path;
    }
}

}  // namespace
