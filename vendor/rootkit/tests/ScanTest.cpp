// Scans over real folders and real processes, with entries taken out of the ordinary views as a rootkit takes
// them out, and without: what is hidden is reported once, and nothing else is.

#include "RootkitTestSupport.h"

#include "CorvaneTestSupport/TemporaryFolder.h"

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace RootkitScannerTests {

namespace {

using CorvaneTestSupport::WriteFile;

std::u16string OwnImage() {
    char image[4096];
    const ssize_t length = ::readlink("/proc/self/exe", image, sizeof(image));
    return length > 0 ? Text(std::string(image, static_cast<std::size_t>(length))) : std::u16string();
}

class HidingTest : public RootkitScannerTest {
  protected:
    void SetUp() override {
        RootkitScannerTest::SetUp();
        tree_ = folder_.Path() / "tree";
        WriteFile(tree_ / "a" / "b" / "plain.txt", "plain");
        WriteFile(tree_ / "a" / "b" / "secret.bin", "secret");
        WriteFile(tree_ / "a" / "cloak" / "inner.txt", "inside a hidden folder");
        WriteFile(tree_ / "top.txt", "top");
        hider_.HideEntry(tree_ / "a" / "b" / "secret.bin");
        hider_.HideEntry(tree_ / "a" / "cloak");
        hider_.HideProcess(static_cast<std::uint32_t>(::getpid()));
        UseHider();
    }

    boost::filesystem::path tree_;
};

TEST_F(HidingTest, ReportsEachHiddenFileAndProcessOnce) {
    // Paths that overlap, and a file named on its own: every entry is still looked at, and reported, once.
    Scan(RKAPI_SCAN_OPTION_STANDARD | RKAPI_SCAN_OPTION_FILES | RKAPI_SCAN_OPTION_PROCESSES,
         {tree_ / "a" / "b", tree_, tree_ / "a", tree_ / "a" / "b" / "secret.bin", tree_ / "top.txt"});

    const std::u16string secret = Text(tree_ / "a" / "b" / "secret.bin");
    const std::u16string cloak = Text(tree_ / "a" / "cloak");
    std::vector<std::pair<std::u16string, std::u16string>> files = HiddenFiles();
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::pair<std::u16string, std::u16string>>{{secret, secret}, {cloak, cloak}}));

    const std::vector<HiddenProcess> processes = HiddenProcesses();
    ASSERT_EQ(processes.size(), 1u) << "this process, and none of its threads";
    EXPECT_EQ(processes[0].pid, static_cast<std::uint32_t>(::getpid()));
    EXPECT_EQ(processes[0].imagePath, OwnImage());
    EXPECT_EQ(processes[0].imageLink, Text("/proc/" + std::to_string(::getpid()) + "/exe"));

    const RKAPI_SCAN_STATISTICS statistics = Statistics();
    EXPECT_EQ(statistics.hiddenFiles, 2u);
    EXPECT_EQ(statistics.hiddenProcesses, 1u);
    EXPECT_GE(statistics.foldersScanned, 4u);
    EXPECT_GE(statistics.filesScanned, 6u);
    EXPECT_GT(statistics.processesScanned, 0u);
    EXPECT_EQ(Scanner().GetFileScanStatus(context_), RKAPI_STATUS_FINISHED);
    EXPECT_EQ(Scanner().GetProcessScanStatus(context_), RKAPI_STATUS_FINISHED);

    // Asking for a list again walks it again from its start.
    EXPECT_EQ(HiddenProcesses().size(), 1u);
}

TEST_F(HidingTest, TheOptionMaskChoosesTheChecks) {
    struct Case {
        std::uint32_t mask;
        std::size_t files;
        std::size_t processes;
        std::int32_t fileStatus;
        std::int32_t processStatus;
    };
    for (const Case& expected : {
             Case{0x20, 0, 0, RKAPI_STATUS_NOT_SELECTED, RKAPI_STATUS_NOT_SELECTED},
             Case{0x21, 2, 0, RKAPI_STATUS_FINISHED, RKAPI_STATUS_NOT_SELECTED},
             Case{0x22, 0, 1, RKAPI_STATUS_NOT_SELECTED, RKAPI_STATUS_FINISHED},
             Case{0x23, 2, 1, RKAPI_STATUS_FINISHED, RKAPI_STATUS_FINISHED},
         }) {
        SCOPED_TRACE(expected.mask);
        Scan(expected.mask, {tree_});
        EXPECT_EQ(HiddenFiles().size(), expected.files);
        EXPECT_EQ(HiddenProcesses().size(), expected.processes);
        EXPECT_EQ(Scanner().GetFileScanStatus(context_), expected.fileStatus);
        EXPECT_EQ(Scanner().GetProcessScanStatus(context_), expected.processStatus);
    }
    for (const std::uint32_t refused : {0x40u, 0x24u, 0x80000023u})
        EXPECT_EQ(Scanner().SetScanOptions(context_, refused), RKAPI_ERROR_INVALID_ARGUMENT) << refused;
}

TEST_F(HidingTest, FollowsNoLinkAndTakesNoPathThroughOne) {
    // What is hidden lies only behind links: the walk must not get there.
    const boost::filesystem::path outside = folder_.Path() / "outside";
    WriteFile(outside / "x", "behind a link");
    hider_.HideEntry(outside / "x");
    boost::filesystem::create_directory_symlink(outside, tree_ / "link");
    boost::filesystem::create_directory_symlink(folder_.Path(), folder_.Path() / "self");

    Scan(RKAPI_SCAN_OPTION_STANDARD | RKAPI_SCAN_OPTION_FILES,
         {tree_ / "link", folder_.Path() / "self" / "outside", tree_ / "link" / "x"});
    EXPECT_TRUE(HiddenFiles().empty());

    Scan(RKAPI_SCAN_OPTION_STANDARD | RKAPI_SCAN_OPTION_FILES, {outside});
    EXPECT_EQ(HiddenFiles().size(), 1u);
}

TEST_F(RootkitScannerTest, HiddenEntriesAreFoundAtAnyDepthWithFewDescriptors) {
    // A comb deeper than the kernel resolves a path in one call and than the walk holds folders open: each level
    // holds the next and a side folder. Hidden entries lie in side folders near the top, in the middle and at the
    // bottom; which of a level's two folders the walk takes first is the file system's order, so returning to a
    // level whose folder was let go happens on the way back.
    const boost::filesystem::path top = folder_.Path() / "comb";
    boost::filesystem::create_directories(top);
    constexpr int Levels = 500;
    const std::string level = "levelname";
    int folder = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    std::string path = top.string();
    std::vector<std::u16string> expected;
    for (int depth = 0; depth < Levels; ++depth) {
        ASSERT_EQ(::mkdirat(folder, "side", 0755), 0);
        if (depth == 1 || depth == 150 || depth == 300 || depth == Levels - 1) {
            const int side = ::openat(folder, "side", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(side, 0);
            const int file = ::openat(side, "hidden", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE(file, 0);
            ::close(file);
            ::close(side);
            hider_.HideEntry(path + "/side/hidden");
            expected.push_back(Text(path + "/side/hidden"));
        }
        ASSERT_EQ(::mkdirat(folder, level.c_str(), 0755), 0);
        const int next = ::openat(folder, level.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        folder = next;
        ASSERT_GE(folder, 0);
        path += "/" + level;
    }
    ::close(folder);
    ASSERT_GT(path.size(), 5000u);
    UseHider();
    // Fewer descriptors than levels: a walk that held one per level would run out.
    struct rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const struct rlimit lowered { 256, limit.rlim_max };
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    Scan(RKAPI_SCAN_OPTION_STANDARD | RKAPI_SCAN_OPTION_FILES, {top});
    ::setrlimit(RLIMIT_NOFILE, &limit);

    std::vector<std::u16string> found;
    for (const auto& file : HiddenFiles()) found.push_back(file.first);
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    EXPECT_GE(Statistics().foldersScanned, 2u * Levels);
}

TEST_F(RootkitScannerTest, TheRealViewsShowNothingHidden) {
    // Threads answer probes but are never listed; a busy process starts and ends threads all the time.
    std::atomic<bool> done{false};
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&] {
            while (!done) std::thread([] {}).join();
        });
    const boost::filesystem::path tree = folder_.Path() / "real";
    for (int i = 0; i < 50; ++i) WriteFile(tree / ("d" + std::to_string(i % 5)) / ("f" + std::to_string(i)), "x");
    boost::filesystem::create_symlink(tree / "d0" / "f0", tree / "d1" / "link");

    Scan(RKAPI_SCAN_OPTION_STANDARD | RKAPI_SCAN_OPTION_FILES | RKAPI_SCAN_OPTION_PROCESSES, {tree});
    done = true;
    for (std::thread& worker : workers) worker.join();

    EXPECT_TRUE(HiddenFiles().empty());
    const std::vector<HiddenProcess> processes = HiddenProcesses();
    EXPECT_TRUE(processes.empty()) << processes.size() << " processes, the first " << processes.front().pid;
}

}  // namespace

}  // namespace RootkitScannerTests
