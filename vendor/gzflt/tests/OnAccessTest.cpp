// The real library over fanotify, as root, in a private mount namespace of the test's own with its own memory
// file system: no mount of the machine is watched.

#include "VendorSdk/Minifilter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/fanotify.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Skipped = 77;
_GZFLT_FUNCTIONS* table = nullptr;

std::int32_t DenyInfected(const GzScanRequest* request, std::uint32_t, std::int32_t, void*) {
    char16_t* name = nullptr;
    if (table->QueryDosName(request->FileReference, &name) != 0) return GZFLT_VERDICT_NONE;
    std::string narrow;
    for (const char16_t* c = name; *c; ++c) narrow += static_cast<char>(*c);
    table->FreeBuffer(name);
    return narrow.find("infected") != std::string::npos ? GZFLT_VERDICT_DENY : GZFLT_VERDICT_ALLOW;
}

// errno of an open by another process (the service's own opens are always let through).
int OpenElsewhere(const std::string& path) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ::_exit(descriptor >= 0 ? 0 : errno);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Write(const std::string& path, const char* text) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor >= 0) {
        (void)::write(descriptor, text, std::strlen(text));
        ::close(descriptor);
    }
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
    bool refused = false;
    for (int i = 0; i < 100 && !refused; ++i) {
        refused = OpenElsewhere(folder + "/infected") == EPERM;
        if (!refused) ::usleep(50000);
    }
    ::umount(folder.c_str());
    return refused;
}

// Runs in a child process: its own mount namespace, a tmpfs, the library watching only that. Exit code 0 when
// every check held, 77 when the machine cannot run it, else the number of the failed check.
int RunInPrivateNamespace() {
    if (::unshare(CLONE_NEWNS) != 0) return Skipped;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return Skipped;
    char folder[] = "/tmp/corvane-on-access-XXXXXX";
    if (!::mkdtemp(folder)) return Skipped;
    if (::mount("tmpfs", folder, "tmpfs", 0, "size=4m") != 0) return Skipped;
    const int probe = ::fanotify_init(FAN_CLASS_CONTENT, O_RDONLY);
    if (probe < 0) return Skipped;
    ::close(probe);

    const std::string clean = std::string(folder) + "/clean";
    const std::string infected = std::string(folder) + "/infected";
    Write(clean, "clean");
    Write(infected, "bad");
    Copy("/bin/true", std::string(folder) + "/infected-program");
    Copy("/bin/true", std::string(folder) + "/program");
    ::setenv("CORVANE_ON_ACCESS_MOUNTS", folder, 1);
    ::setenv("CORVANE_ON_ACCESS_TIMEOUT_MS", "5000", 1);

    void* library = ::dlopen(GZFLT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) return 10;
    auto init = reinterpret_cast<GzfltModuleInit_t>(::dlsym(library, "module_init"));
    auto cleanup = reinterpret_cast<GzfltModuleCleanup_t>(::dlsym(library, "module_cleanup"));
    if (!init || !cleanup || ::dlsym(library, "GzfltInjector_Submit")) return 11;
    if (init(&table) != 0) return 12;
    if (table->InitFeature(GZFLT_FEATURE_FILES) != 0 || table->StartFeature(GZFLT_FEATURE_FILES) != 0 ||
        table->InitFeature(GZFLT_FEATURE_ASYNC) != 0 || table->StartFeature(GZFLT_FEATURE_ASYNC) != 0 ||
        table->InitFeature(GZFLT_FEATURE_SETOPT) != 0 || table->StartFeature(GZFLT_FEATURE_SETOPT) != 0)
        return 13;
    if (table->SetCallback(GZFLT_CALLBACK_SCAN_OBJECT, reinterpret_cast<void*>(&DenyInfected), nullptr) != 0) return 14;
    if (table->SetOption(GZFLT_OPTION_START_REQUEST_THREADS, 1) != 0 ||
        table->SetOption(GZFLT_OPTION_START_WORKER_THREADS, 1) != 0 ||
        table->SetOption(GZFLT_OPTION_SCAN_FILES, 1) != 0)
        return 15;

    // A file system mark with the three event bits (open, exec and close-write).
    const std::string marks = FileSystemMarks();
    if (marks.find("sdev:") == std::string::npos || marks.find("mask:50008") == std::string::npos) return 30;

    int result = 0;
    if (ExecElsewhere(std::string(folder) + "/program") != 0)
        result = 31;
    else if (ExecElsewhere(std::string(folder) + "/infected-program") != EPERM)
        result = 32;
    else if (OpenElsewhere(clean) != 0)
        result = 20;
    else if (OpenElsewhere(infected) != EPERM)
        result = 21;
    else if (OpenElsewhere(infected) != EPERM)
        result = 22;  // refused again, from the cache
    else if (::open(infected.c_str(), O_RDONLY | O_CLOEXEC) < 0)
        result = 23;  // the service's own open
    else if (!RefusedOnceMounted(std::string(folder) + "/later"))
        result = 26;
    else if (table->SetOption(GZFLT_OPTION_SCAN_FILES, 0) != 0 || OpenElsewhere(infected) != 0)
        result = 24;
    else if (!FileSystemMarks().empty())
        result = 33;
    cleanup();
    if (result == 0 && OpenElsewhere(infected) != 0) result = 25;
    ::umount(folder);
    ::rmdir(folder);
    return result;
}

TEST(OnAccessTest, AnInfectedFileCannotBeOpenedWhileWatched) {
    if (::geteuid() != 0) GTEST_SKIP() << "fanotify permission events need root";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(60);
        ::_exit(RunInPrivateNamespace());
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == Skipped) GTEST_SKIP() << "no private mount namespace or permission events here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the check that failed";
}

}  // namespace
