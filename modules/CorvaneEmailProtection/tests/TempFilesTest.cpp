// Where the module's temporary files go: below the run-time folder when that lies on a memory file system, for
// messages up to the size limit; below the data folder otherwise.

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "FileSystemHelper/Folder.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "TempFiles.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <sys/stat.h>

#include <cstdlib>
#include <vector>

namespace EmailProtectionTests {
namespace {

namespace fs = boost::filesystem;
using CorvaneEmailProtection::TempFiles;

// A run-time folder of the test's own on /dev/shm, removed afterwards.
class MemoryRunFolder {
  public:
    MemoryRunFolder() {
        char pattern[] = "/dev/shm/corvane-email-temp-test-XXXXXX";
        // mkdtemp writes the final name into pattern, so the copy has to come after the call.
        // Without a memory file system, or when creation fails, the path stays empty and the tests
        // leave out what depends on it.
        if (FileSystemHelper::Folder::OnMemoryFileSystem("/dev/shm") && ::mkdtemp(pattern)) path_ = pattern;
    }
    ~MemoryRunFolder() {
        boost::system::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

mode_t ModeOf(const fs::path& path) {
    struct stat status {};
    // lstat does not follow a link, so a symbolic link in place of the folder would show its own
    // mode and not its target's.
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

TEST(TempFilesTest, SmallMessagesGoToTheMemoryRunFolderAndLargeOnesBelowTheDataFolder) {
    const MemoryRunFolder run;
    if (run.Path().empty()) GTEST_SKIP() << "no memory file system at /dev/shm";
    const CorvaneTestSupport::ScopedEnvironment setting("CORVANE_RPC_DIR", run.Path().string());
    fs::path memory;
    {
        // The inner scope ends the life of files while the run folder still exists, so the check
        // after it sees what the destructor removed and not the cleanup of run.
        const TempFiles files;
        memory = files.Folder();
        EXPECT_EQ(memory.parent_path(), run.Path() / "EmailProtectionTemp");
        EXPECT_EQ(ModeOf(memory), 0700u);
        EXPECT_EQ(ModeOf(memory.parent_path()), 0700u);
        EXPECT_EQ(files.DiskFolder().parent_path(), CorvaneCommon::DataFolder() / "EmailProtection");

        // The limit itself still counts as small: exactly MemoryFileBytes goes to memory, one byte
        // more to the disk folder.
        const fs::path small = files.TempFilePath("eml", TempFiles::MemoryFileBytes);
        EXPECT_EQ(small.parent_path(), memory);
        EXPECT_EQ(small.extension(), ".eml");
        // Same extension, yet another name: two messages handled at once must not share a file.
        EXPECT_NE(files.TempFilePath("eml", 10), small);
        EXPECT_EQ(files.TempFilePath("eml", TempFiles::MemoryFileBytes + 1).parent_path(), files.DiskFolder());

        // A file left behind goes with the folder.
        TempFiles::Create(small);
    }
    EXPECT_FALSE(fs::exists(memory));
}

TEST(TempFilesTest, WithoutAFitMemoryRunFolderEveryFileGoesBelowTheDataFolder) {
    const CorvaneTestSupport::TemporaryFolder disk;
    const MemoryRunFolder run;
    struct Case {
        const char* name;
        fs::path runFolder;
        bool unfitRoot;
    };
    std::vector<Case> cases{{"a missing run folder", disk.Path() / "missing", false}};
    // The system's temporary folder may itself be in memory, and then it would be a fit run
    // folder, so the case is left out.
    if (!FileSystemHelper::Folder::OnMemoryFileSystem(disk.Path())) cases.push_back({"a run folder on the disk", disk.Path(), false});
    if (!run.Path().empty()) cases.push_back({"a root others may write to", run.Path(), true});
    for (const Case& sample : cases) {
        if (sample.unfitRoot) {
            fs::create_directory(sample.runFolder / "EmailProtectionTemp");
            // Set in a second step because the mode given at creation is cut down by the umask,
            // which would normally take away the write access for others that this case needs.
            fs::permissions(sample.runFolder / "EmailProtectionTemp", fs::all_all);
        }
        const CorvaneTestSupport::ScopedEnvironment setting("CORVANE_RPC_DIR", sample.runFolder.string());
        const TempFiles files;
        // Falling back means that both folders are the same one, so even a 10 byte message, far
        // below the limit, goes to the disk.
        EXPECT_EQ(files.Folder(), files.DiskFolder()) << sample.name;
        EXPECT_EQ(files.TempFilePath("eml", 10).parent_path(), files.DiskFolder()) << sample.name;
        EXPECT_FALSE(fs::exists(sample.runFolder / "missing" / "EmailProtectionTemp")) << sample.name;
    }
}

}  // namespace
}  // namespace EmailProtectionTests
