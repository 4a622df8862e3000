// The folder libclamav extracts into: made again when it was removed, a scan that could not extract is a scan
// error (never clean), and what an ended process left in the temporary root goes at the next process's start.

#include "CorvaneTestSupport/Wait.h"
#include "ScanEngineTestSupport.h"

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace ScanEngineTests {
namespace {

// LogRecorder::Holds takes a level and also counts lines above it, so a search at Warning finds a
// line logged at Error too.
constexpr std::uint32_t Warning = 3000;
constexpr std::uint32_t Error = 4000;
// A child's exit code when the system does not let it make a mount namespace of its own.
constexpr int NoNamespace = 77;

// SetUp only names root_ and does not create it, so each test decides what the engine finds there.
// The zip holds a sample that loc1 detects by hash, so an infected verdict shows that the member
// really was extracted and scanned.
class ScanEngineTemporaryFolderTest : public ScanEngineTest {
  protected:
    void SetUp() override {
        ScanEngineTest::SetUp();
        root_ = folder_.Path() / "engine-temp";
        archive_ = Write("sample.zip", ZipArchive({{"eicar.com", Eicar()}}));
    }

    // The extraction folder the running engine made below the root.
    boost::filesystem::path EngineFolder() const {
        // The rfind call with position 0 is a prefix test. Directory order is unspecified, so the
        // answer is only definite while a single "engine-" folder exists; with none, the path is
        // empty.
        for (const auto& entry : boost::filesystem::directory_iterator(root_))
            if (entry.path().filename().string().rfind("engine-", 0) == 0) return entry.path();
        return boost::filesystem::path();
    }

    std::vector<std::string> RootEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : boost::filesystem::directory_iterator(root_))
            names.push_back(entry.path().filename().string());
        // Directory order is unspecified; sorting makes the lists stable when a failure prints
        // them.
        std::sort(names.begin(), names.end());
        return names;
    }

    boost::filesystem::path root_;
    boost::filesystem::path archive_;
};

TEST_F(ScanEngineTemporaryFolderTest, ExtractionGoesBelowTheRootTheHostNames) {
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Start(firstDefinitions_, nullptr, root_));
    const boost::filesystem::path engineFolder = EngineFolder();
    ASSERT_FALSE(engineFolder.empty());
    struct stat status {};
    ASSERT_EQ(0, ::lstat(root_.c_str(), &status));
    // The mask drops the file type but keeps the setuid, setgid and sticky bits, so the root must
    // be exactly 0700 with none of those set.
    EXPECT_EQ(0700u, status.st_mode & 07777);

    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, Scan(archive_).status);
    // A relative root is refused with a status of its own, even though the same definitions
    // started the engine above.
    EXPECT_EQ(THREAT_SCANNER_TMP_PATH, Start(firstDefinitions_, nullptr, "relative/folder"));
}

TEST_F(ScanEngineTemporaryFolderTest, RemovedFolderIsMadeAgainBeforeTheScan) {
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Start(firstDefinitions_, nullptr, root_));
    // The whole root goes, not just the engine's folder, so both levels have to be made again
    // before the archive can be extracted.
    boost::filesystem::remove_all(root_);

    const ScanResult scan = Scan(archive_);

    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, scan.status) << log_.All();
    EXPECT_TRUE(log_.Holds(Warning, "made again")) << log_.All();
    EXPECT_FALSE(EngineFolder().empty());
}

// Workers extracting side by side into one folder waited for its lock on every object: each has its own, and
// what a worker killed in the middle of an archive had extracted goes with it.
TEST_F(ScanEngineTemporaryFolderTest, EachWorkerExtractsIntoAFolderOfItsOwnThatGoesWithIt) {
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Start(firstDefinitions_, nullptr, root_));
    // The first member is clean. Reporting clean members gives the callback a record while the
    // second member is still to come, and that is the moment the test needs.
    SetOption(THREAT_SCANNER_OPTION_REPORT_CLEAN_ARCHIVE_MEMBERS, 1);
    const boost::filesystem::path mixed =
        Write("mixed.zip", ZipArchive({{"first.txt", "the first member of the archive\n"}, {"eicar.com", Eicar()}}));
    const boost::filesystem::path engineFolder = EngineFolder();
    const auto entries = [](const boost::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : boost::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    };
    // Looked at while the worker is held in the middle of the archive, its first member extracted.
    std::vector<std::string> shared;
    std::vector<std::string> own;
    pid_t worker = 0;
    // Only the first record acts. The flag lives in the lambda itself, hence mutable; the other
    // results go to the test's locals, to be checked after the scan returns.
    recorder_.answer = [&, first = true](const Record&) mutable {
        if (first) {
            first = false;
            shared = entries(engineFolder);
            if (shared.size() == 1 && shared.front().rfind("worker-", 0) == 0) {
                own = entries(engineFolder / shared.front());
                // "worker-" is 7 characters long, so atoi starts at the process id and stops at
                // the first character that is not a digit: "worker-1234-x" gives 1234. The check
                // for a positive number matters because kill with 0 would signal the test's own
                // process group.
                worker = static_cast<pid_t>(std::atoi(shared.front().c_str() + 7));
                if (worker > 0) ::kill(worker, SIGKILL);
            }
        }
        return THREAT_SCANNER_ACTION_NONE;
    };

    const ScanResult lost = Scan(mixed);

    // The lambda refers to locals of this test while recorder_ belongs to the fixture. Clearing it
    // also keeps the second scan from killing its worker.
    recorder_.answer = nullptr;
    ASSERT_EQ(1u, shared.size()) << ::testing::PrintToString(shared);
    ASSERT_GT(worker, 0) << shared.front();
    EXPECT_FALSE(own.empty()) << "the archive's scan extracted elsewhere";
    EXPECT_EQ(THREAT_SCANNER_STATUS_SCAN_FAILED, lost.status);
    // The folder may still be there when the scan returns, so the test waits up to five seconds
    // for it to go. The expectation below decides, not the wait.
    CorvaneTestSupport::PollUntil([&] { return !boost::filesystem::exists(engineFolder / shared.front()); },
                                  std::chrono::seconds(5));
    EXPECT_FALSE(boost::filesystem::exists(engineFolder / shared.front())) << "the killed worker's folder stayed";

    const ScanResult again = Scan(mixed);
    EXPECT_EQ(THREAT_SCANNER_STATUS_INFECTED, again.status) << log_.All();
    const std::vector<std::string> after = entries(engineFolder);
    ASSERT_EQ(1u, after.size()) << ::testing::PrintToString(after);
    // The folder name carries the worker's process id, so a different name shows that the killed
    // worker's folder was not taken up again.
    EXPECT_NE(shared.front(), after.front()) << "a new worker, a new folder";
}

TEST_F(ScanEngineTemporaryFolderTest, FolderThatIsNotTheEnginesOwnFailsTheScan) {
    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Start(firstDefinitions_, nullptr, root_));
    const boost::filesystem::path engineFolder = EngineFolder();
    // A plain file takes the exact path of the engine's folder, so the path exists but nothing can
    // be extracted below it.
    boost::filesystem::remove_all(engineFolder);
    CorvaneTestSupport::WriteFile(engineFolder, "not a folder");

    const ScanResult scan = Scan(archive_);

    EXPECT_EQ(THREAT_SCANNER_STATUS_SCAN_FAILED, scan.status);
    // Calling back() on an empty vector is undefined, so this check has to end the test first.
    ASSERT_FALSE(recorder_.records.empty());
    EXPECT_NE(0, recorder_.records.back().scanStatusFlags & THREAT_SCANNER_SCAN_FLAG_READ_FAILED);
    EXPECT_TRUE(log_.Holds(Error, "not the engine's own folder")) << log_.All();
    EXPECT_TRUE(log_.Holds(Warning, "not fully scanned: TmpPath")) << log_.All();
}

// One way of filling the small file system. The options go to the tmpfs mount as they are;
// exhaustInodes makes the child use up the inodes after it has used up the space.
struct FullCase {
    const char* name;
    const char* mountOptions;
    bool exhaustInodes;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const FullCase& sample, std::ostream* out) { *out << sample.name; }

class ScanEngineFullFileSystemTest : public ScanEngineTemporaryFolderTest,
                                     public ::testing::WithParamInterface<FullCase> {};

// The root is a small tmpfs mounted in a private mount namespace of a child process, filled up once the engine
// has started on it: libclamav can then neither write a member nor make its per-scan folder.
TEST_P(ScanEngineFullFileSystemTest, ScanThatCouldNotExtractIsAScanError) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a file system needs root";
    boost::filesystem::create_directories(root_);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Making the mounts private, recursively, comes before the tmpfs mount: with shared
        // propagation it would also appear in the parent's namespace. The mount goes away with the
        // child, so nothing has to be unmounted.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", root_.c_str(), "tmpfs", 0, GetParam().mountOptions) != 0)
            ::_exit(NoNamespace);
        // The child reports through its exit code: 2 for an engine that did not start, 4 and 8 for
        // the two scans, which can combine to 12. It leaves by _exit, so the test program's exit
        // handlers do not run a second time in the child.
        if (::chmod(root_.c_str(), 0700) != 0 || Start(firstDefinitions_, nullptr, root_) != THREAT_SCANNER_SUCCESS)
            ::_exit(2);
        // The filler grows in blocks of 4096 bytes until a write fails. It is made after the start
        // because the engine needs room to set up its folder first.
        const int filler = ::open((root_ / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const std::string block(4096, 'x');
        while (filler >= 0 && ::write(filler, block.data(), block.size()) > 0) {
        }
        // Folders are made until mkdir fails. With nr_inodes=64 that takes fewer than 64 rounds,
        // since the root, the engine's folder and the filler already hold inodes.
        if (GetParam().exhaustInodes)
            for (int i = 0; ::mkdir((root_ / ("inode-" + std::to_string(i))).c_str(), 0700) == 0; ++i) {
            }
        const ScanResult archive = Scan(archive_);
        const ScanResult plain = Scan(Write("eicar.com", Eicar()));
        // The call itself must succeed; the failure belongs in the object's status and in the log.
        const bool archiveFailed = archive.result == THREAT_SCANNER_SUCCESS &&
                                   archive.status == THREAT_SCANNER_STATUS_SCAN_FAILED &&
                                   log_.Holds(Warning, "not fully scanned");
        // A plain file needs no member extracted, so either a detection or a scan failure is
        // accepted, but not a clean verdict.
        const bool plainNotClean =
            plain.result == THREAT_SCANNER_SUCCESS && plain.status != THREAT_SCANNER_STATUS_CLEAN;
        ::_exit((archiveFailed ? 0 : 4) | (plainNotClean ? 0 : 8));
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    // This has to come before the bit tests: 77 is 64 + 8 + 4 + 1, so it would also read as
    // failures 4 and 8.
    if (WEXITSTATUS(status) == NoNamespace) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(0, WEXITSTATUS(status) & 2) << "the engine did not start on the small file system";
    EXPECT_EQ(0, WEXITSTATUS(status) & 4) << "an archive that could not be extracted was not a scan error";
    EXPECT_EQ(0, WEXITSTATUS(status) & 8) << "a file scanned without a per-scan folder was called clean";
}

INSTANTIATE_TEST_SUITE_P(TemporaryRoot, ScanEngineFullFileSystemTest,
                         ::testing::Values(FullCase{"NoSpaceLeft", "size=1m,mode=0700", false},
                                           FullCase{"NoInodeLeft", "size=1m,nr_inodes=64,mode=0700", true}),
                         [](const ::testing::TestParamInfo<FullCase>& info) { return std::string(info.param.name); });

// A killed engine's folder (even one named after the process that now starts, as after a restart in a fresh pid
// namespace) goes at the next start; a folder a live engine holds stays.
TEST_F(ScanEngineTemporaryFolderTest, AbandonedFoldersGoAtTheFirstStartAndHeldOnesStay) {
    boost::filesystem::create_directories(root_);
    ::chmod(root_.c_str(), 0700);
    const pid_t killed = ::fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
        if (Start(firstDefinitions_, nullptr, root_) != THREAT_SCANNER_SUCCESS) ::_exit(2);
        const boost::filesystem::path folder = EngineFolder();
        // The nested file makes the abandoned folder non-empty, so the next start has to remove a
        // whole tree. SIGKILL then gives the engine no chance to clean up.
        CorvaneTestSupport::WriteFile(folder / "extracted" / "member.bin", std::string(1 << 20, 'k'));
        ::kill(::getpid(), SIGKILL);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(killed, ::waitpid(killed, &status, 0));
    // A child that exited with 2 never started its engine and left nothing to test, so only a
    // death by signal counts.
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string samePid = "engine-" + std::to_string(::getpid()) + "-left";
    CorvaneTestSupport::WriteFile(root_ / samePid / "member.bin", std::string(1 << 20, 'm'));

    // The two pipes keep the processes in step: through ready the holder tells that it has the
    // lock, and release keeps it waiting until the parent closes its end.
    int ready[2];
    ASSERT_EQ(0, ::pipe(ready));
    int release[2];
    ASSERT_EQ(0, ::pipe(release));
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ::close(release[1]);
        ::mkdir((root_ / "engine-held").c_str(), 0700);
        // The flock belongs to this open descriptor and ends with the process, so the holder must
        // stay alive while the engine starts.
        const int folder = ::open((root_ / "engine-held").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const char done = folder >= 0 && ::flock(folder, LOCK_EX) == 0 ? 1 : 0;
        (void)!::write(ready[1], &done, 1);
        // The parent writes nothing: closing its write end makes this read return 0. The holder
        // closed its own copy of that end above, without which the read would never end.
        char ignored;
        (void)!::read(release[0], &ignored, 1);
        ::_exit(0);
    }
    char held = 0;
    ASSERT_EQ(1, ::read(ready[0], &held, 1));
    ASSERT_EQ(1, held);
    const std::vector<std::string> before = RootEntries();
    // The three are the killed engine's folder, the one named after this process, and the held
    // one.
    ASSERT_EQ(3u, before.size());

    ASSERT_EQ(THREAT_SCANNER_SUCCESS, Start(firstDefinitions_, nullptr, root_));

    // Listed before the holder is let go, so the result shows what the start did while the lock
    // was still held.
    const std::vector<std::string> after = RootEntries();
    ::close(release[1]);
    ::close(release[0]);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(holder, ::waitpid(holder, &status, 0));
    // What remains is the held folder and the one the new engine made. The loop then goes through
    // the old names only, so the new folder is not judged there.
    EXPECT_EQ(2u, after.size()) << ::testing::PrintToString(after);
    for (const std::string& name : before) {
        const bool kept = std::find(after.begin(), after.end(), name) != after.end();
        EXPECT_EQ(name == "engine-held", kept) << name;
    }
}

}  // namespace
}  // namespace ScanEngineTests
