/*
 * Runs a check in a forked child with its own mount namespace and tmpfs, and drives the library
 * there through its C entry points. RunIsolated forks, prepares the folder, sets the environment
 * the library is configured by and only then calls the check, which typically creates a Watching
 * and provokes events with openers in further processes. Results travel as process exit codes all
 * the way up, so failures, skips and signals share one small number range.
 */
#include "OnAccessSupport.h"

#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"
#include "ProcessHelper/ForkedChild.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/fanotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace GzfltTests {

namespace {

// Takes the pattern by value because mkdtemp writes the final name into it. The folder is handed
// out only once the tmpfs is mounted, so a non-empty folder tells the caller there is something to
// unmount.
int Prepare(std::string pattern, std::string* folder) {
    if (::unshare(CLONE_NEWNS) != 0) return Skipped;
    // A new namespace can inherit shared propagation; without this the tmpfs mount could spread
    // back to the machine's namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return Skipped;
    if (!::mkdtemp(&pattern[0])) return Skipped;
    if (::mount("tmpfs", pattern.c_str(), "tmpfs", 0, "size=16m") != 0) {
        ::rmdir(pattern.c_str());
        return Skipped;
    }
    *folder = pattern;
    // Permission events need a content-class group, so a refusal here means the checks cannot run.
    const int probe = ::fanotify_init(FAN_CLASS_CONTENT, O_RDONLY);
    if (probe < 0) return Skipped;
    ::close(probe);
    return 0;
}

}  // namespace

int RunIsolated(const std::function<int(const std::string& folder)>& check, const char* timeoutMs) {
    if (::geteuid() != 0) return Skipped;
    // Below the test run's own folder, which the test main removes even when a child is ended by its alarm.
    const std::string pattern = (CorvaneTestSupport::TestRunRoot() / "on-access-XXXXXX").string();
    const pid_t child = ::fork();
    if (child < 0) return 99;
    if (child == 0) {
        ::alarm(90);
        std::string folder;
        int result = Prepare(pattern, &folder);
        if (result == 0) {
            ::setenv("CORVANE_ON_ACCESS_MOUNTS", folder.c_str(), 1);
            ::setenv("CORVANE_ON_ACCESS_TIMEOUT_MS", timeoutMs, 1);
            result = check(folder);
        }
        if (!folder.empty()) {
            ::umount2(folder.c_str(), MNT_DETACH);
            ::rmdir(folder.c_str());
        }
        ::_exit(result);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by its alarm (SIGALRM, 14) gives 114, and an abort (SIGABRT, 6) gives 106.
    if (WIFSIGNALED(status)) return 100 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

// The table is stored last, so Started() is true only when every step succeeded. The cleanup entry
// is kept earlier, so the destructor also calls it after a start that stopped halfway.
Watching::Watching(GzScanObjectCallback scan, void* context) {
    library_ = ::dlopen(GZFLT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library_) return;
    auto init = reinterpret_cast<GzfltModuleInit_t>(::dlsym(library_, "module_init"));
    cleanup_ = reinterpret_cast<GzfltModuleCleanup_t>(::dlsym(library_, "module_cleanup"));
    _GZFLT_FUNCTIONS* table = nullptr;
    if (!init || !cleanup_ || init(&table) != 0) return;
    for (std::uint32_t feature : {GZFLT_FEATURE_FILES, GZFLT_FEATURE_ASYNC, GZFLT_FEATURE_SETOPT})
        if (table->InitFeature(feature) != 0 || table->StartFeature(feature) != 0) return;
    // The callback is in place before the threads start, and file scanning is switched on last,
    // when both can serve its events.
    if (table->SetCallback(GZFLT_CALLBACK_SCAN_OBJECT, reinterpret_cast<void*>(scan), context) != 0 ||
        table->SetOption(GZFLT_OPTION_START_REQUEST_THREADS, 1) != 0 ||
        table->SetOption(GZFLT_OPTION_START_WORKER_THREADS, 1) != 0 ||
        table->SetOption(GZFLT_OPTION_SCAN_FILES, 1) != 0)
        return;
    table_ = table;
}

Watching::~Watching() {
    Cleanup();
    if (library_) ::dlclose(library_);
}

std::uint32_t Watching::NormalThreads() const {
    std::uint64_t count = 0;
    return table_ && table_->GetOption(GZFLT_OPTION_NORMAL_THREADS, &count) == 0 ? static_cast<std::uint32_t>(count)
                                                                                 : 0;
}

// Runs the library's cleanup at most once, so an explicit call followed by the destructor is fine.
// The table pointer stays set, so Started() still returns true afterwards.
void Watching::Cleanup() {
    if (cleanup_ && !cleaned_) cleanup_();
    cleaned_ = true;
}

pid_t StartOpener(const std::string& path) {
    const pid_t child = ::fork();
    if (child == 0) {
        ProcessHelper::CloseDescriptorsExcept(nullptr, 0);
        const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) ::_exit(errno);
        char byte;
        ::_exit(::read(descriptor, &byte, 1) >= 0 ? 0 : 200);
    }
    return child;
}

// A failed fork (-1) gives -2. An opener that ran out of time is killed and then reaped with a
// blocking wait, so no zombie remains.
int WaitOpener(pid_t opener, int timeoutMs) {
    if (opener <= 0) return -2;
    int status = 0;
    if (!CorvaneTestSupport::PollUntil([&] { return ::waitpid(opener, &status, WNOHANG) == opener; },
                                       std::chrono::milliseconds(timeoutMs))) {
        ::kill(opener, SIGKILL);
        ::waitpid(opener, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int OpenElsewhere(const std::string& path) { return WaitOpener(StartOpener(path)); }

bool StillRunning(pid_t process) {
    // Looked at without reaping it, so WaitOpener still gets its exit code.
    siginfo_t info{};
    // With WNOHANG a process that is still running leaves si_pid at 0.
    return ::waitid(P_PID, static_cast<id_t>(process), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

void Write(const std::string& path, const std::string& text) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) return;
    if (::write(descriptor, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
    ::close(descriptor);
}

std::string Narrow(const char16_t* text) {
    std::string narrow;
    // Keeps the low byte of each unit, which preserves ASCII names; null gives an empty string.
    for (const char16_t* c = text; c && *c; ++c) narrow += static_cast<char>(*c);
    return narrow;
}

std::string DosName(_GZFLT_FUNCTIONS* table, const GzScanRequest* request) {
    char16_t* name = nullptr;
    if (table->QueryDosName(request->FileReference, &name) != 0) return std::string();
    // Copied before the library's buffer is released on the next line.
    const std::string narrow = Narrow(name);
    table->FreeBuffer(name);
    return narrow;
}

}  // namespace GzfltTests
