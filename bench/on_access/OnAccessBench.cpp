// The cost of on-access scanning per open, against the same opens unwatched in the same run. Root only: it makes
// a private mount namespace with its own memory file system, and the library watches only that.
//
// The opens come from a process forked before the library starts (the library lets its own process's opens
// through); the parent drives it through a pipe, one phase at a time.

#include "VendorSdk/Minifilter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/fanotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Reopens = 20000;
constexpr int Threads = 8;
constexpr int Distinct = 2000;
constexpr int Rounds = 7;

std::string root;

std::int32_t Allow(const GzScanRequest*, std::uint32_t, std::int32_t, void*) { return GZFLT_VERDICT_ALLOW; }

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void OpenReadClose(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    char byte;
    if (::read(descriptor, &byte, 1) != 1) {
        std::perror(path.c_str());
        std::exit(1);
    }
    ::close(descriptor);
}

void WriteFile(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0 || ::write(descriptor, "content of a small file\n", 24) != 24) {
        std::perror(path.c_str());
        std::exit(1);
    }
    ::close(descriptor);
}

// One phase in the opening process; the figure is seconds, or opens per second for (b).
double RunPhase(char phase, int round) {
    const auto start = std::chrono::steady_clock::now();
    switch (phase) {
        case 'a':
            for (int i = 0; i < Reopens; ++i) OpenReadClose(root + "/one");
            return Seconds(start);
        case 'b': {
            std::vector<std::thread> threads;
            for (int t = 0; t < Threads; ++t)
                threads.emplace_back([t] {
                    const std::string path = root + "/own" + std::to_string(t);
                    for (int i = 0; i < Reopens; ++i) OpenReadClose(path);
                });
            for (std::thread& thread : threads) thread.join();
            return Threads * Reopens / Seconds(start);
        }
        case 'c':
            for (int i = 0; i < Distinct; ++i)
                OpenReadClose(root + "/first" + std::to_string(round) + "/" + std::to_string(i));
            return Seconds(start);
        case 'd':
            for (int i = 0; i < Distinct; ++i)
                WriteFile(root + "/written" + std::to_string(round) + "/" + std::to_string(i));
            return Seconds(start);
    }
    return 0;
}

struct Library {
    void* handle = nullptr;
    GzfltModuleCleanup_t cleanup = nullptr;
    _GZFLT_FUNCTIONS* table = nullptr;

    explicit Library(bool kernelCache) {
        ::setenv("CORVANE_ON_ACCESS_KERNEL_CACHE", kernelCache ? "1" : "0", 1);
        // Another build of the library (CORVANE_BENCH_LIBRARY) can be measured in its place, to set two side by side.
        const char* other = std::getenv("CORVANE_BENCH_LIBRARY");
        handle = ::dlopen(other && *other ? other : GZFLT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!handle) std::exit(3);
        auto init = reinterpret_cast<GzfltModuleInit_t>(::dlsym(handle, "module_init"));
        cleanup = reinterpret_cast<GzfltModuleCleanup_t>(::dlsym(handle, "module_cleanup"));
        if (!init || !cleanup || init(&table) != 0) std::exit(3);
        for (std::uint32_t feature : {GZFLT_FEATURE_FILES, GZFLT_FEATURE_ASYNC, GZFLT_FEATURE_SETOPT})
            if (table->InitFeature(feature) != 0 || table->StartFeature(feature) != 0) std::exit(3);
        if (table->SetCallback(GZFLT_CALLBACK_SCAN_OBJECT, reinterpret_cast<void*>(&Allow), nullptr) != 0 ||
            table->SetOption(GZFLT_OPTION_START_REQUEST_THREADS, 1) != 0 ||
            table->SetOption(GZFLT_OPTION_START_WORKER_THREADS, 1) != 0 ||
            table->SetOption(GZFLT_OPTION_SCAN_FILES, 1) != 0)
            std::exit(3);
    }
    ~Library() {
        cleanup();
        ::dlclose(handle);
    }
    void Watch(bool on) {
        if (table->SetOption(GZFLT_OPTION_SCAN_FILES, on ? 1 : 0) != 0) std::exit(3);
    }
};

struct Ratios {
    std::vector<double> unwatched, watched, ratios;
    void Add(double without, double with) {
        unwatched.push_back(without);
        watched.push_back(with);
        ratios.push_back(with / without);
    }
    static double Median(std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }
    double Low() const { return *std::min_element(ratios.begin(), ratios.end()); }
    double High() const { return *std::max_element(ratios.begin(), ratios.end()); }
};

// The floor of (d): a permission group that answers every open at once and does nothing else, the least any
// listener on open permission events costs a writer (one round trip per create).
class BareListener {
  public:
    BareListener() {
        group_ = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY | O_CLOEXEC);
        if (group_ < 0) std::exit(3);
        reader_ = std::thread([this] {
            while (!stop_) {
                pollfd poll{group_, POLLIN, 0};
                if (::poll(&poll, 1, 50) <= 0) continue;
                fanotify_event_metadata event{};
                if (::read(group_, &event, sizeof(event)) != sizeof(event) || event.fd < 0) continue;
                const fanotify_response response{event.fd, FAN_ALLOW};
                if (::write(group_, &response, sizeof(response)) != sizeof(response)) std::exit(3);
                ::close(event.fd);
            }
        });
    }
    ~BareListener() {
        stop_ = true;
        reader_.join();
        ::close(group_);
    }
    void Watch(bool on) {
        if (on == marked_) return;
        if (::fanotify_mark(group_, (on ? FAN_MARK_ADD : FAN_MARK_REMOVE) | FAN_MARK_FILESYSTEM, FAN_OPEN_PERM,
                            AT_FDCWD, root.c_str()) != 0)
            std::exit(3);
        marked_ = on;
    }

  private:
    int group_ = -1;
    bool marked_ = false;
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

}  // namespace

int main() {
    if (::geteuid() != 0) {
        std::fprintf(stderr, "bench_on_access: run as root (it needs fanotify and a private mount namespace)\n");
        return 2;
    }
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        std::perror("private mount namespace");
        return 2;
    }
    char folder[] = "/tmp/corvane-bench-on-access-XXXXXX";
    if (!::mkdtemp(folder) || ::mount("tmpfs", folder, "tmpfs", 0, "size=512m") != 0) {
        std::perror("tmpfs");
        return 2;
    }
    root = folder;
    // A run that fails part-way leaves no folder behind either (the opener's own exit finds it still mounted).
    std::atexit([] {
        ::umount2(root.c_str(), MNT_DETACH);
        ::rmdir(root.c_str());
    });
    ::setenv("CORVANE_ON_ACCESS_MOUNTS", folder, 1);
    WriteFile(root + "/one");
    for (int t = 0; t < Threads; ++t) WriteFile(root + "/own" + std::to_string(t));
    // Fresh folders for every round of (c) and (d): one set per side (unwatched, watched) and per listener.
    for (int round = 0; round < 6 * Rounds; ++round) {
        ::mkdir((root + "/first" + std::to_string(round)).c_str(), 0755);
        ::mkdir((root + "/written" + std::to_string(round)).c_str(), 0755);
        if (round < 2 * Rounds)
            for (int i = 0; i < Distinct; ++i)
                WriteFile(root + "/first" + std::to_string(round) + "/" + std::to_string(i));
    }
    // Verdicts of files changed less than two seconds before their scan are not cached.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));

    int commands[2], results[2];
    if (::pipe(commands) != 0 || ::pipe(results) != 0) return 2;
    const pid_t opener = ::fork();
    if (opener == 0) {
        ::close(commands[1]);
        ::close(results[0]);
        char command[2];
        while (::read(commands[0], command, 2) == 2) {
            const double figure = RunPhase(command[0], command[1]);
            if (::write(results[1], &figure, sizeof(figure)) != sizeof(figure)) break;
        }
        ::_exit(0);
    }
    // An opener that fails ends the run instead of leaving it waiting.
    ::close(commands[0]);
    ::close(results[1]);
    auto run = [&](char phase, int round) {
        const char command[2] = {phase, static_cast<char>(round)};
        double figure = 0;
        if (::write(commands[1], command, 2) != 2 || ::read(results[0], &figure, sizeof(figure)) != sizeof(figure))
            std::exit(4);
        return figure;
    };

    // Each goal alternates an unwatched and a watched round (option 14 off and on), so a change in the machine's
    // load falls on both sides alike; (c) and (d) take fresh folders every round.
    Ratios reopenKernel, parallel, first, written, reopenUser, floor;
    auto alternate = [&](auto& listener, Ratios& ratios, char phase, int folderBase) {
        for (int round = 0; round < Rounds; ++round) {
            listener.Watch(false);
            const double without = run(phase, folderBase + 2 * round);
            listener.Watch(true);
            ratios.Add(without, run(phase, folderBase + 2 * round + 1));
        }
    };
    {
        Library library(true);
        alternate(library, reopenKernel, 'a', 0);
        alternate(library, parallel, 'b', 0);
        alternate(library, first, 'c', 0);
        alternate(library, written, 'd', 0);
    }
    {
        BareListener listener;
        alternate(listener, floor, 'd', 2 * Rounds);
    }
    {
        Library library(false);
        alternate(library, reopenUser, 'a', 0);
    }
    ::close(commands[1]);
    ::waitpid(opener, nullptr, 0);

    std::printf("Medians of %d rounds, each ratio with its range over the rounds.\n", Rounds);
    std::printf("(a) one thread re-opening one file, %d opens: unprotected %.1f us/open\n", Reopens,
                Ratios::Median(reopenKernel.unwatched) * 1e6 / Reopens);
    std::printf("    kernel cache %.1f us/open, ratio %.2f (%.2f-%.2f) (goal <= 1.5)\n",
                Ratios::Median(reopenKernel.watched) * 1e6 / Reopens, Ratios::Median(reopenKernel.ratios),
                reopenKernel.Low(), reopenKernel.High());
    std::printf("    user-space cache alone %.1f us/open, ratio %.2f (%.2f-%.2f) (goal <= 8)\n",
                Ratios::Median(reopenUser.watched) * 1e6 / Reopens, Ratios::Median(reopenUser.ratios), reopenUser.Low(),
                reopenUser.High());
    std::printf(
        "(b) %d threads re-opening their own files: unprotected %.0f opens/s, kernel cache %.0f opens/s, "
        "ratio %.2f (%.2f-%.2f) (goal >= 0.5)\n",
        Threads, Ratios::Median(parallel.unwatched), Ratios::Median(parallel.watched), Ratios::Median(parallel.ratios),
        parallel.Low(), parallel.High());
    std::printf(
        "(c) first opens of %d files: unprotected %.1f ms, protected %.1f ms, ratio %.2f (%.2f-%.2f) (goal <= 8)\n",
        Distinct, Ratios::Median(first.unwatched) * 1e3, Ratios::Median(first.watched) * 1e3,
        Ratios::Median(first.ratios), first.Low(), first.High());
    std::printf(
        "(d) writing %d small files: unprotected %.1f ms, protected %.1f ms, ratio %.2f (%.2f-%.2f) (goal <= 1.3)\n",
        Distinct, Ratios::Median(written.unwatched) * 1e3, Ratios::Median(written.watched) * 1e3,
        Ratios::Median(written.ratios), written.Low(), written.High());
    std::printf("    a bare listener answering each create at once: ratio %.2f (%.2f-%.2f)\n",
                Ratios::Median(floor.ratios), floor.Low(), floor.High());
    return 0;
}
