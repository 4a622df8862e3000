#include "NTPath.h"

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace CorvaneRealTimeProtection {
namespace {

// Lines in the mountinfo format: id parent major:minor root point options - type source super-options.
const char* const Table =
    "21 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
    "22 21 8:10 / /mnt/e rw - ext4 /dev/sda10 rw\n"
    "23 21 8:2 /srv/data /data rw - xfs /dev/sda2 rw\n"
    "24 21 8:2 / /mnt/whole rw - xfs /dev/sda2 rw\n"
    "25 21 8:3 / /mnt/my\\040disk rw - vfat /dev/sda3 rw\n"
    "26 21 0:45 / /tmp rw shared:5 - tmpfs tmpfs rw\n";

class NTPathTest : public ::testing::Test {
  protected:
    NTPathTest() {
        std::ofstream(table_.string()) << Table;
        environment_.emplace("CORVANE_MOUNT_TABLE", table_.string());
    }

    CorvaneTestSupport::TemporaryFolder folder_;
    boost::filesystem::path table_ = folder_.Path() / "mountinfo";
    std::optional<CorvaneTestSupport::ScopedEnvironment> environment_;
};

TEST_F(NTPathTest, ConvertsThroughTheFirstMatchingLineOfTheDevice) {
    const struct {
        const wchar_t* ntPath;
        const wchar_t* expected;
    } cases[] = {
        {L"/dev/block/8:1/etc/passwd", L"/etc/passwd"},
        {L"/dev/block/8:1/", L"/"},
        // 8:1 begins 8:10's name; only the whole device name matches.
        {L"/dev/block/8:10/file", L"/mnt/e/file"},
        // A bind mount of a folder names its files below its own mount point; the rest of the file system goes
        // through the next line of the device.
        {L"/dev/block/8:2/srv/data/report", L"/data/report"},
        {L"/dev/block/8:2/srv/data", L"/data"},
        {L"/dev/block/8:2/srv/database/x", L"/mnt/whole/srv/database/x"},
        {L"/dev/block/8:3/notes.txt", L"/mnt/my disk/notes.txt"},
        {L"/dev/block/0:45/f", L"/tmp/f"},
        // The bare device name, an unknown device, another case, another form.
        {L"/dev/block/8:1", L""},
        {L"/dev/block/9:9/file", L""},
        {L"/DEV/block/8:1/etc/passwd", L""},
        {L"//server/share/file", L""},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(NTPath::ConvertNTtoWin32(c.ntPath), c.expected) << c.ntPath;
}

TEST_F(NTPathTest, TheTableIsReadAfreshOnEveryCall) {
    EXPECT_EQ(NTPath::ConvertNTtoWin32(L"/dev/block/7:0/a"), L"");
    std::ofstream(table_.string(), std::ios::app) << "30 21 7:0 / /media/stick rw - vfat /dev/loop0 rw\n";
    EXPECT_EQ(NTPath::ConvertNTtoWin32(L"/dev/block/7:0/a"), L"/media/stick/a");
}

TEST_F(NTPathTest, VolumePathNamesInTableOrder) {
    EXPECT_EQ(NTPath::GetVolumePathNames(L"/dev/block/8:2"), (std::vector<std::wstring>{L"/data", L"/mnt/whole"}));
    EXPECT_EQ(NTPath::GetVolumePathNames(L"/dev/block/8:3"), (std::vector<std::wstring>{L"/mnt/my disk"}));
    EXPECT_TRUE(NTPath::GetVolumePathNames(L"/dev/block/8:4").empty());
}

TEST_F(NTPathTest, AnUnreadableTableGivesNothing) {
    environment_.reset();
    const CorvaneTestSupport::ScopedEnvironment missing("CORVANE_MOUNT_TABLE", (folder_.Path() / "none").string());
    EXPECT_EQ(NTPath::ConvertNTtoWin32(L"/dev/block/8:1/etc/passwd"), L"");
    EXPECT_TRUE(NTPath::GetVolumePathNames(L"/dev/block/8:1").empty());
}

}  // namespace
}  // namespace CorvaneRealTimeProtection
