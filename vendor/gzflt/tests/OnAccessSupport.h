#pragma once

// The real library over fanotify, for the root-only tests: each test runs in a forked child with a mount namespace
// of its own and a fresh memory file system that the library is told to watch, so no mount of the machine is
// ever watched and every test starts with a library loaded afresh.

#include "VendorSdk/Minifilter.h"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <functional>
#include <string>

namespace GzfltTests {

constexpr int Skipped = 77;

// Runs `check` in a forked child: its own mount namespace, a tmpfs on a new folder below the test run's root,
// CORVANE_ON_ACCESS_MOUNTS naming only that folder and CORVANE_ON_ACCESS_TIMEOUT_MS set to `timeoutMs`. The child's
// exit code: 0 when every check held, Skipped when the machine cannot run it (not root, no private namespace, no
// permission events), else the number of the check that failed (or 100 + a signal that ended the child).
int RunIsolated(const std::function<int(const std::string& folder)>& check, const char* timeoutMs = "5000");

// The library loaded from the engine folder and started as the module starts it: the three features, the
// scan-object callback, both kinds of threads, and the marks (option 14).
class Watching {
  public:
    explicit Watching(GzScanObjectCallback scan, void* context = nullptr);
    ~Watching();
    Watching(const Watching&) = delete;
    Watching& operator=(const Watching&) = delete;

    bool Started() const { return table_ != nullptr; }
    _GZFLT_FUNCTIONS* Table() const { return table_; }
    std::uint32_t NormalThreads() const;
    // module_cleanup now (the destructor then only unloads).
    void Cleanup();

  private:
    void* library_ = nullptr;
    GzfltModuleCleanup_t cleanup_ = nullptr;
    _GZFLT_FUNCTIONS* table_ = nullptr;
    bool cleaned_ = false;
};

// A forked child that first closes every inherited descriptor (so it never keeps the library's group alive),
// then opens the file for reading and reads a byte; its pid. Exit code 0, or the errno of the open.
pid_t StartOpener(const std::string& path);
// The opener's result: its exit code, or -1 when it did not end within `timeoutMs` (then it is killed).
int WaitOpener(pid_t opener, int timeoutMs = 10000);
// Both at once: errno of an open by another process (the library's own process is always let through).
int OpenElsewhere(const std::string& path);
// Whether the process has not ended yet.
bool StillRunning(pid_t process);

void Write(const std::string& path, const std::string& text);
// The request's file name through the query-DOS-name entry, empty when it has none.
std::string DosName(_GZFLT_FUNCTIONS* table, const GzScanRequest* request);
std::string Narrow(const char16_t* text);

}  // namespace GzfltTests

// The test passes when the isolated child passed, and is skipped when the machine could not run it.
#define GZFLT_EXPECT_ISOLATED(run)                                                               \
    do {                                                                                         \
        const int result_ = (run);                                                               \
        if (result_ == ::GzfltTests::Skipped)                                                    \
            GTEST_SKIP() << "needs root, a private mount namespace and permission events";       \
        EXPECT_EQ(result_, 0) << "the check that failed (100 + n: the child ended by signal n)"; \
    } while (0)
