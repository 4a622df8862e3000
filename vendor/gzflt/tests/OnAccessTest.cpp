// The real library over fanotify, as root, in a private mount namespace of the test's own with its own memory
// file system: no mount of the machine is watched. The opens under test come from other processes, because the
// library lets its own process's opens through.

#include "OnAccessSupport.h"

#include "CorvaneTestSupport/Wait.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/loop.h>
#include <sched.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace GzfltTests {
namespace {

// Set once the watch has started, and read by its workers meanwhile: an event may come before it is set.
std::atomic<_GZFLT_FUNCTIONS*> table{nullptr};

std::int32_t DenyInfected(const GzScanRequest* request, std::uint32_t, std::int32_t, void*) {
    _GZFLT_FUNCTIONS* const functions = table.load();
    if (!functions) return GZFLT_VERDICT_NONE;
    const std::string name = DosName(functions, request);
    if (name.empty()) return GZFLT_VERDICT_NONE;
    return name.find("infected") != std::string::npos ? GZFLT_VERDICT_DENY : GZFLT_VERDICT_ALLOW;
}

// The group's marks as the kernel shows them: the lines of its fdinfo that name a file system mark.
std::string FileSystemMarks() {
    std::string marks;
    for (int descriptor = 3; descriptor < 1024; ++descriptor) {
        char link[64] = {};
        const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
        if (::readlink(path.c_str(), link, sizeof(link) - 1) <= 0 || std::string(link) != "anon_inode:[fanotify]")
            continue;
        std::ifstream info("/proc/self/fdinfo/" + std::to_string(descriptor));
        std::string line;
        while (std::getline(info, line))
            if (line.find("sdev:") != std::string::npos) marks += line + "\n";
    }
    return marks;
}

// exec of a copy of a program: 0 when it ran, else the errno of execve.
int ExecElsewhere(const std::string& program) {
    const pid_t child = ::fork();
    if (child == 0) {
        char* const arguments[] = {const_cast<char*>(program.c_str()), nullptr};
        ::execv(program.c_str(), arguments);
        ::_exit(errno);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Copy(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream(to, std::ios::binary) << in.rdbuf();
    ::chmod(to.c_str(), 0755);
}

// A file system mounted below the watched folder while the library runs is watched too.
bool RefusedOnceMounted(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0755) != 0 || ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m") != 0)
        return false;
    Write(folder + "/infected", "bad");
    const bool refused = CorvaneTestSupport::PollUntil([&] { return OpenElsewhere(folder + "/infected") == EPERM; },
                                                       std::chrono::seconds(5));
    ::umount(folder.c_str());
    return refused;
}

int InfectedFileCannotBeOpened(const std::string& folder) {
    const std::string clean = folder + "/clean";
    const std::string infected = folder + "/infected";
    Write(clean, "clean");
    Write(infected, "bad");
    Copy("/bin/true", folder + "/infected-program");
    Copy("/bin/true", folder + "/program");

    void* library = ::dlopen(GZFLT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library || ::dlsym(library, "GzfltInjector_Submit")) return 11;
    Watching watching(&DenyInfected);
    if (!watching.Started()) return 12;
    table = watching.Table();

    // File system marks with the three event bits: open and exec in the permission group, close-write in the other.
    const std::string marks = FileSystemMarks();
    if (marks.find("sdev:") == std::string::npos || marks.find("mask:50000") == std::string::npos ||
        marks.find("mask:8 ") == std::string::npos)
        return 30;

    int result = 0;
    if (ExecElsewhere(folder + "/program") != 0)
        result = 31;
    else if (ExecElsewhere(folder + "/infected-program") != EPERM)
        result = 32;
    else if (OpenElsewhere(clean) != 0)
        result = 20;
    else if (OpenElsewhere(infected) != EPERM)
        result = 21;
    else if (OpenElsewhere(infected) != EPERM)
        result = 22;  // refused again, from the cache
    else if (::open(infected.c_str(), O_RDONLY | O_CLOEXEC) < 0)
        result = 23;  // the service's own open
    else if (!RefusedOnceMounted(folder + "/later"))
        result = 26;
    else if (table.load()->SetOption(GZFLT_OPTION_SCAN_FILES, 0) != 0 || OpenElsewhere(infected) != 0)
        result = 24;
    else if (!FileSystemMarks().empty())
        result = 33;
    watching.Cleanup();
    if (result == 0 && OpenElsewhere(infected) != 0) result = 25;
    ::dlclose(library);
    return result;
}

TEST(OnAccessTest, AnInfectedFileCannotBeOpenedWhileWatched) {
    GZFLT_EXPECT_ISOLATED(RunIsolated(&InfectedFileCannotBeOpened));
}

// ---- An opener in another mount namespace ----------------------------------------------------------------------

// What the scans were handed: the name each showed, and whether it came flagged as another namespace's.
std::mutex namedLock;
std::vector<std::pair<std::string, bool>> named;

std::int32_t RecordNames(const GzScanRequest* request, std::uint32_t, std::int32_t, void*) {
    _GZFLT_FUNCTIONS* const functions = table.load();
    if (!functions) return GZFLT_VERDICT_NONE;
    const std::string name = DosName(functions, request);
    {
        std::lock_guard<std::mutex> guard(namedLock);
        named.emplace_back(name, (request->ScanAttributes & GZFLT_SCAN_ATTRIBUTE_OTHER_NAMESPACE) != 0);
    }
    return name.find("infected") != std::string::npos ? GZFLT_VERDICT_DENY : GZFLT_VERDICT_ALLOW;
}

// An opener that first leaves for a mount namespace of its own and binds `own` at `at` there, as a user does in a
// user namespace of its own, then opens `at`/`name`: exit code 0, the errno of its open, or 150 + the step that
// failed.
int OpenThroughABindElsewhere(const std::string& own, const std::string& at, const std::string& name) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0) ::_exit(151);
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(152);
        if (::mount(own.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) != 0) ::_exit(153);
        const int descriptor = ::open((at + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) ::_exit(errno);
        char byte;
        ::_exit(::read(descriptor, &byte, 1) >= 0 ? 0 : 200);
    }
    return WaitOpener(child);
}

// A process in a mount namespace of its own binds its own folder at the path of another's, which the settings
// exclude, and opens its infected file there. The library hands the file to the module all the same, flagged as
// another namespace's, under the name the opener used (the service's own namespace holds another file there); an
// excluded path still excludes the service's own namespace's file, and that namespace's openers come unflagged.
int AnOpenerElsewhereIsFlaggedAndItsNameExcludesNothing(const std::string& folder) {
    const std::string own = folder + "/own";
    const std::string closed = folder + "/closed";
    if (::mkdir(own.c_str(), 0755) != 0 || ::mkdir(closed.c_str(), 0700) != 0) return 10;
    Write(own + "/infected", "the opener's own");
    Write(closed + "/infected", "the closed folder's own");
    Write(own + "/infected-here", "opened where it is");
    Watching watching(&RecordNames);
    if (!watching.Started()) return 11;
    table = watching.Table();
    const std::u16string excluded(closed.begin(), closed.end());
    if (table.load()->SetOptionData(GZFLT_OPTION_ADD_EXCLUDE_PATH, excluded.c_str(),
                                    static_cast<std::uint32_t>((excluded.size() + 1) * 2)) != 0)
        return 12;

    if (OpenElsewhere(closed + "/infected") != 0) return 20;  // excluded, in the service's own namespace
    if (OpenThroughABindElsewhere(own, closed, "infected") != EPERM) return 21;
    if (OpenElsewhere(own + "/infected-here") != EPERM) return 22;
    std::lock_guard<std::mutex> guard(namedLock);
    const std::vector<std::pair<std::string, bool>> expected = {{closed + "/infected", true},
                                                                {own + "/infected-here", false}};
    return named == expected ? 0 : 23;
}

TEST(OnAccessTest, AnOpenerInAnotherMountNamespaceIsFlaggedAndTheNameItUsesExcludesNothing) {
    GZFLT_EXPECT_ISOLATED(RunIsolated(&AnOpenerElsewhereIsFlaggedAndItsNameExcludesNothing));
}

// ---- The caches ------------------------------------------------------------------------------------------------

std::atomic<int> openScans{0};
std::atomic<int> closeWriteScans{0};

std::int32_t CountScans(const GzScanRequest* request, std::uint32_t, std::int32_t, void*) {
    if (request->ScanReason == GZFLT_REASON_OPEN) ++openScans;
    if (request->ScanReason == GZFLT_REASON_CLOSE_WRITE) ++closeWriteScans;
    return GZFLT_VERDICT_ALLOW;
}

int Reopen(const std::string& path, int times) {
    const pid_t child = ::fork();
    if (child == 0) {
        for (int i = 0; i < times; ++i) {
            const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            char byte;
            if (descriptor < 0 || ::read(descriptor, &byte, 1) != 1) ::_exit(1);
            ::close(descriptor);
        }
        ::_exit(0);
    }
    return WaitOpener(child, 30000);
}

int AppendElsewhere(const std::string& path) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (descriptor < 0 || ::write(descriptor, "more", 4) != 4) ::_exit(1);
        ::_exit(::close(descriptor) == 0 ? 0 : 1);
    }
    return WaitOpener(child);
}

int CleanVerdictsAreKept(const std::string& folder) {
    const std::string first = folder + "/first";
    const std::string second = folder + "/second";
    Write(first, "clean content");
    Write(second, "clean content too");
    // A verdict on a file changed less than two seconds before its scan is not kept.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    Watching watching(&CountScans);
    if (!watching.Started()) return 10;

    if (Reopen(first, 1000) != 0) return 20;
    if (openScans != 1) return 21;  // one scan, then the kernel's ignore mark and the library's cache
    if (Reopen(second, 1) != 0 || Reopen(second, 10) != 0 || openScans != 2) return 22;

    // A write drops both caches for that file: its next open is judged again.
    if (AppendElsewhere(first) != 0) return 30;
    if (openScans != 2) return 31;  // the writer's own open still found the clean verdict
    if (Reopen(first, 1) != 0 || openScans != 3) return 32;
    CorvaneTestSupport::PollUntil([] { return closeWriteScans != 0; }, std::chrono::seconds(2));
    if (closeWriteScans != 1) return 33;

    // Option 4 (new definitions): every file is judged again.
    if (watching.Table()->SetOption(GZFLT_OPTION_CLEAR_SCAN_CACHE, 1) != 0) return 40;
    if (Reopen(second, 5) != 0 || openScans != 4) return 41;
    return 0;
}

TEST(OnAccessTest, ACleanVerdictServesRepeatedOpensUntilTheFileOrTheDefinitionsChange) {
    GZFLT_EXPECT_ISOLATED(RunIsolated(&CleanVerdictsAreKept));
}

// A write that lands while the file is being scanned, by a writer that has closed the file again before the
// verdict comes (the kernel adds no ignore mark while a writer holds the file open) and whose close-write has been
// handled already: the clean verdict is about the content before the write.
std::string changingFile;

std::int32_t WriteDuringTheFirstScan(const GzScanRequest* request, std::uint32_t, std::int32_t, void*) {
    if (request->ScanReason != GZFLT_REASON_OPEN || openScans++ != 0) return GZFLT_VERDICT_ALLOW;
    const int writer = ::open(changingFile.c_str(), O_WRONLY | O_CLOEXEC);
    if (writer < 0 || ::pwrite(writer, "infected", 8, 0) != 8) std::abort();
    ::close(writer);
    // The verdict comes a moment after the write, as from a slower engine: the pace the test sets.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return GZFLT_VERDICT_ALLOW;
}

int AWriteDuringTheScanIsNotCoveredByTheVerdict(const std::string& folder) {
    changingFile = folder + "/changing";
    Write(changingFile, "clean content of some length");
    // The change time the rule reads is the file system's own clock, not one the test can move.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    Watching watching(&WriteDuringTheFirstScan);
    if (!watching.Started()) return 10;
    if (Reopen(changingFile, 1) != 0 || openScans != 1) return 20;
    // The changed content is judged, not let through on the verdict about the old one.
    if (Reopen(changingFile, 1) != 0 || openScans != 2) return 21;
    return 0;
}

TEST(OnAccessTest, AWriteDuringTheScanKeepsTheFileFromBeingCached) {
    GZFLT_EXPECT_ISOLATED(RunIsolated(&AWriteDuringTheScanIsNotCoveredByTheVerdict));
}

// ---- Boot sectors of new disks ---------------------------------------------------------------------------------

std::mutex devicesLock;
std::set<std::string> bootSectorDevices;

std::int32_t RecordBootSectors(const GzScanRequest* request, std::uint32_t, std::int32_t lowThread, void*) {
    if (request->ScanReason == GZFLT_REASON_BOOT_SECTOR && lowThread == 1) {
        std::lock_guard<std::mutex> guard(devicesLock);
        bootSectorDevices.insert(Narrow(request->DeviceName));
    }
    return GZFLT_VERDICT_ALLOW;
}

bool Run(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A loop device over an image file, detached when it is destroyed; Device() is empty when the machine gives none.
class LoopDevice {
  public:
    explicit LoopDevice(const std::string& image) {
        const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
        if (control < 0) return;
        const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
        ::close(control);
        if (number < 0) return;
        const std::string device = "/dev/loop" + std::to_string(number);
        loop_ = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
        const int backing = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
        if (loop_ >= 0 && backing >= 0 && ::ioctl(loop_, LOOP_SET_FD, backing) == 0) device_ = device;
        if (backing >= 0) ::close(backing);
    }
    ~LoopDevice() {
        if (!device_.empty()) ::ioctl(loop_, LOOP_CLR_FD, 0);
        if (loop_ >= 0) ::close(loop_);
    }
    const std::string& Device() const { return device_; }

  private:
    int loop_ = -1;
    std::string device_;
};

int NewDiskGetsItsBootSectorJudged(const std::string& folder) {
    const std::string image = folder + "/disk.img";
    const int file = ::open(image.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0 || ::ftruncate(file, 4 << 20) != 0) return 10;
    ::close(file);
    if (!Run({"/usr/sbin/mkfs.ext2", "-q", "-F", image})) return Skipped;
    LoopDevice loop(image);
    if (loop.Device().empty()) return Skipped;

    Watching watching(&RecordBootSectors);
    if (!watching.Started()) return 11;
    const std::string disk = folder + "/disk";
    if (::mkdir(disk.c_str(), 0755) != 0) return 12;
    if (::mount(loop.Device().c_str(), disk.c_str(), "ext2", 0, nullptr) != 0) return Skipped;
    const bool seen = CorvaneTestSupport::PollUntil(
        [&] {
            std::lock_guard<std::mutex> guard(devicesLock);
            return bootSectorDevices.count(loop.Device()) != 0;
        },
        std::chrono::seconds(5));
    watching.Cleanup();
    ::umount2(disk.c_str(), MNT_DETACH);
    return seen ? 0 : 20;
}

TEST(OnAccessTest, ADiskMountedWhileWatchedGetsABootSectorRequestWithItsDevice) {
    if (::access("/usr/sbin/mkfs.ext2", X_OK) != 0) GTEST_SKIP() << "no mkfs.ext2 to make a disk image";
    GZFLT_EXPECT_ISOLATED(RunIsolated(&NewDiskGetsItsBootSectorJudged));
}

// ---- What the default setting watches ---------------------------------------------------------------------------

// A mount table line for a file system mounted here, at its real device numbers.
std::string MountLine(int id, const std::string& point, const std::string& type) {
    struct stat status {};
    if (::stat(point.c_str(), &status) != 0) return std::string();
    return std::to_string(id) + " 1 " + std::to_string(major(status.st_dev)) + ":" +
           std::to_string(minor(status.st_dev)) + " / " + point + " rw - " + type + " " + type + " rw\n";
}

// Without the setting the library watches each user's runtime folder, and no other memory file system and no
// FUSE mount. The mount table it reads names only the test's own mounts (/run/user hidden under a memory file
// system of this namespace), so nothing of the machine is marked.
int DefaultWatchesPerUserRuntimeFolders(const std::string& folder) {
    if (::mount("tmpfs", "/run/user", "tmpfs", 0, "size=1m") != 0) return Skipped;
    const std::string runtime = "/run/user/4242";
    const std::string other = folder + "/other";
    const std::string user = folder + "/user-space";
    for (const std::string& point : {runtime, other, user})
        if (::mkdir(point.c_str(), 0755) != 0 || ::mount("tmpfs", point.c_str(), "tmpfs", 0, "size=1m") != 0) return 10;
    const std::string lines =
        MountLine(901, runtime, "tmpfs") + MountLine(902, other, "tmpfs") + MountLine(903, user, "fuse.sshfs");
    Write(folder + "/mountinfo", lines);
    ::setenv("CORVANE_MOUNT_TABLE", (folder + "/mountinfo").c_str(), 1);
    ::unsetenv("CORVANE_ON_ACCESS_MOUNTS");
    for (const std::string& point : {runtime, other, user}) Write(point + "/infected", "bad");
    Watching watching(&DenyInfected);
    if (!watching.Started()) return 11;
    table = watching.Table();
    int result = 0;
    if (OpenElsewhere(runtime + "/infected") != EPERM)
        result = 20;
    else if (OpenElsewhere(other + "/infected") != 0)
        result = 21;
    else if (OpenElsewhere(user + "/infected") != 0)
        result = 22;
    watching.Cleanup();
    table = nullptr;
    return result;
}

TEST(OnAccessTest, TheDefaultWatchesEachUsersRuntimeFolderButNeitherOtherMemoryFileSystemsNorFuse) {
    GZFLT_EXPECT_ISOLATED(RunIsolated(&DefaultWatchesPerUserRuntimeFolders));
}

}  // namespace
}  // namespace GzfltTests
