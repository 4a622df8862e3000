// No open waits without bound on the real library: module calls that open files themselves, a verdict that comes
// too late, a service that dies or cleans up while opens wait. Root only, each in a namespace and on a tmpfs of
// its own (OnAccessSupport.h).

#include "OnAccessSupport.h"

#include "CorvaneTestSupport/Wait.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace GzfltTests {
namespace {

using Clock = std::chrono::steady_clock;

// What the callbacks of one test saw; a test runs in a process of its own, so plain globals serve.
std::mutex lock;
std::condition_variable changed;
int inside = 0;            // scan-object calls running now
int mostInside = 0;        // the most that ran at once
int ownOpensFailed = 0;    // the callbacks' own opens of watched files that failed
int released = 0;          // set by the test: the callbacks waiting for it return
std::uint32_t wanted = 0;  // the callbacks wait until this many run at once (or 3 s pass)
std::string folderInUse;
std::atomic<int> timeouts{0};
std::atomic<int> fileCloses{0};
std::string timedOutName;

void CountTimeout(const GzScanTimeoutInfo* info, void*) {
    std::lock_guard<std::mutex> guard(lock);
    timedOutName =
        Narrow(reinterpret_cast<const char16_t*>(reinterpret_cast<const char*>(info) + info->FileNameOffset));
    ++timeouts;
}

void CountFileClose(const GzFileCloseInfo*, void*) { ++fileCloses; }

bool SetCounters(Watching& watching) {
    return watching.Started() &&
           watching.Table()->SetCallback(GZFLT_CALLBACK_SCAN_TIMEOUT, reinterpret_cast<void*>(&CountTimeout),
                                         nullptr) == 0 &&
           watching.Table()->SetCallback(GZFLT_CALLBACK_FILE_CLOSE, reinterpret_cast<void*>(&CountFileClose),
                                         nullptr) == 0;
}

void Enter() {
    std::lock_guard<std::mutex> guard(lock);
    mostInside = std::max(mostInside, ++inside);
    changed.notify_all();
}

void Leave() {
    std::lock_guard<std::mutex> guard(lock);
    --inside;
}

// Waits until `count` scans run at once; false after `timeoutMs`.
bool WaitInside(int count, int timeoutMs) {
    std::unique_lock<std::mutex> guard(lock);
    return changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [count] { return inside >= count; });
}

// ---- Every worker inside a module call that opens a file ------------------------------------------------------

// As the module does for a detection (the signature file beside it) or when the engine unpacks: an open of a
// watched file from inside the call, while every other worker is inside a call too.
std::int32_t OpenBesideOnceAllAreInside(const GzScanRequest*, std::uint32_t threadId, std::int32_t, void*) {
    Enter();
    {
        std::unique_lock<std::mutex> guard(lock);
        // Once all were inside, the first to leave must not hold back the others.
        changed.wait_for(guard, std::chrono::seconds(3), [] { return mostInside >= static_cast<int>(wanted); });
    }
    const std::string beside = folderInUse + "/beside" + std::to_string(threadId);
    const int descriptor = ::open(beside.c_str(), O_RDONLY | O_CLOEXEC);
    char byte;
    const bool read = descriptor >= 0 && ::read(descriptor, &byte, 1) == 1;
    if (descriptor >= 0) ::close(descriptor);
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!read) ++ownOpensFailed;
    }
    Leave();
    return GZFLT_VERDICT_ALLOW;
}

int EveryWorkerOpensAFile(const std::string& folder) {
    folderInUse = folder;
    Watching watching(&OpenBesideOnceAllAreInside);
    if (!SetCounters(watching)) return 10;
    {
        // Under the lock the calls read it with: the workers already run.
        std::lock_guard<std::mutex> guard(lock);
        wanted = watching.NormalThreads();
    }
    if (wanted < 2) return 11;
    for (std::uint32_t id = 0; id < wanted; ++id) Write(folder + "/beside" + std::to_string(id), "signature");
    std::vector<pid_t> openers;
    for (std::uint32_t k = 0; k < wanted; ++k) {
        Write(folder + "/opened" + std::to_string(k), "content");
        openers.push_back(StartOpener(folder + "/opened" + std::to_string(k)));
    }
    int result = 0;
    for (pid_t opener : openers)
        if (WaitOpener(opener) != 0) result = 20;
    if (result) return result;
    std::lock_guard<std::mutex> guard(lock);
    if (mostInside != static_cast<int>(wanted)) return 21;  // every worker was inside a call at once
    if (ownOpensFailed != 0) return 22;
    if (timeouts != 0) return 23;  // the own opens were answered at once, not by the watchdog
    return 0;
}

TEST(OnAccessWaitTest, ModuleCallsOnEveryWorkerAtOnceOpenWatchedFilesWithoutWaitingForThemselves) {
    GZFLT_EXPECT_ISOLATED(RunIsolated(&EveryWorkerOpensAFile, "5000"));
}

// ---- A verdict that comes too late -----------------------------------------------------------------------------

std::int32_t DenyAfterASecond(const GzScanRequest*, std::uint32_t, std::int32_t, void*) {
    Enter();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Leave();
    return GZFLT_VERDICT_DENY;
}

int LateVerdictIsDropped(const std::string& folder) {
    Write(folder + "/slow", "content");
    Watching watching(&DenyAfterASecond);
    if (!SetCounters(watching)) return 10;
    const auto start = Clock::now();
    if (OpenElsewhere(folder + "/slow") != 0) return 20;  // allowed by the time-out; the late refusal is dropped
    if (Clock::now() - start > std::chrono::milliseconds(900)) return 21;
    // The watchdog answers first and reports after.
    CorvaneTestSupport::PollUntil([] { return timeouts != 0; }, std::chrono::milliseconds(500));
    if (timeouts != 1) return 22;
    {
        std::lock_guard<std::mutex> guard(lock);
        const std::string prefix = "/dev/block/";
        if (timedOutName.compare(0, prefix.size(), prefix) != 0 || timedOutName.size() < 5 ||
            timedOutName.substr(timedOutName.size() - 5) != "/slow")
            return 23;
    }
    // The module's call ends; its refusal reaches no one, but still ends with the file-close call, so the module
    // lets go of the detection it kept for it.
    CorvaneTestSupport::PollUntil([] { return fileCloses != 0; }, std::chrono::seconds(10));
    if (fileCloses != 1 || timeouts != 1) return 24;
    return 0;
}

TEST(OnAccessWaitTest, AnOpenWhoseVerdictTakesLongerThanTheTimeOutGoesThroughAndTheTimeOutIsReported) {
    GZFLT_EXPECT_ISOLATED(RunIsolated(&LateVerdictIsDropped, "200"));
}

// ---- More opens than the hand-over queue holds, while slow module calls hold every worker ----------------------

using Milliseconds = std::chrono::milliseconds;
std::atomic<long> slowestOwnOpenMs{0};
std::atomic<int> slowCallsDone{0};
std::atomic<bool> holdCalls{true};

// As a slow engine on a large file does: the call opens a watched file of its own (a signature file beside the
// scanned one), then holds its worker far longer than the time-out.
std::int32_t OpenBesideThenHold(const GzScanRequest*, std::uint32_t threadId, std::int32_t lowThread, void*) {
    Enter();
    if (!lowThread && holdCalls) {
        const auto start = Clock::now();
        const int descriptor =
            ::open((folderInUse + "/beside" + std::to_string(threadId)).c_str(), O_RDONLY | O_CLOEXEC);
        const long took = std::chrono::duration_cast<Milliseconds>(Clock::now() - start).count();
        long slowest = slowestOwnOpenMs.load();
        while (took > slowest && !slowestOwnOpenMs.compare_exchange_weak(slowest, took)) {
        }
        if (descriptor >= 0)
            ::close(descriptor);
        else {
            std::lock_guard<std::mutex> guard(lock);
            ++ownOpensFailed;
        }
        std::this_thread::sleep_for(std::chrono::seconds(8));
    }
    ++slowCallsDone;
    Leave();
    return GZFLT_VERDICT_ALLOW;
}

int FullQueueNeverHoldsAnOpen(const std::string& folder) {
    folderInUse = folder;
    // Written before the library watches, so no close-write call runs meanwhile (there are at most 8 workers).
    for (std::uint32_t id = 0; id < 8; ++id) Write(folder + "/beside" + std::to_string(id), "signature");
    // Fifty-six openers at once, far more than four per worker.
    const std::size_t count = 56;
    for (std::size_t k = 0; k < count; ++k) Write(folder + "/small" + std::to_string(k), "content");
    Watching watching(&OpenBesideThenHold);
    if (!SetCounters(watching)) return 10;
    const std::uint32_t workers = watching.NormalThreads();
    std::vector<pid_t> openers;
    for (std::size_t k = 0; k < count; ++k) openers.push_back(StartOpener(folder + "/small" + std::to_string(k)));
    int result = 0;
    // The bound: the time-out (1 s) with a wide margin for a loaded machine (starting 56 processes there takes
    // seconds); the slow calls hold their workers for 8 s, and every open must return before they end.
    for (pid_t opener : openers)
        if (WaitOpener(opener, 6000) != 0 && result == 0) result = 20;
    if (result) return result;
    if (slowCallsDone != 0) return 22;  // the opens returned while the slow calls still held their workers
    {
        std::lock_guard<std::mutex> guard(lock);
        if (inside != static_cast<int>(workers)) return 23;
        if (ownOpensFailed != 0) return 24;
    }
    // The service's own opens never waited for a worker (the slow calls hold theirs for 8 s) nor for the watchdog:
    // they are answered as the reader reaches them. The kernel hands events over in order, so on a loaded machine
    // one may wait while the reader takes the user opens before it: the bound is generous.
    if (slowestOwnOpenMs >= 3000) return 25;
    // A later open of a clean file returns too, while the workers are still held.
    if (WaitOpener(StartOpener(folder + "/small0"), 6000) != 0 || slowCallsDone != 0) return 26;
    // Once the slow calls end, no open is left waiting: a new one is judged by a worker as usual.
    if (!CorvaneTestSupport::PollUntil(
            [] {
                std::lock_guard<std::mutex> guard(lock);
                return inside == 0;
            },
            std::chrono::seconds(15)))
        return 27;
    holdCalls = false;
    Write(folder + "/after", "content");
    if (WaitOpener(StartOpener(folder + "/after"), 10000) != 0) return 28;
    return 0;
}

TEST(OnAccessWaitTest, MoreOpensThanTheQueueHoldsAllReturnWhileSlowModuleCallsHoldEveryWorker) {
    GZFLT_EXPECT_ISOLATED(RunIsolated(&FullQueueNeverHoldsAnOpen, "1000"));
}

// ---- The service dies or cleans up while opens wait -----------------------------------------------------------

int enteredPipe = -1;

// Tells the test it is inside, then waits until the test releases it (at most 20 s).
std::int32_t WaitForRelease(const GzScanRequest*, std::uint32_t, std::int32_t, void*) {
    Enter();
    if (enteredPipe >= 0) {
        const char byte = 1;
        if (::write(enteredPipe, &byte, 1) != 1) std::abort();
    }
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait_for(guard, std::chrono::seconds(20), [] { return released != 0; });
    }
    Leave();
    return GZFLT_VERDICT_DENY;
}

// The next byte from the pipe, 0 when none came within timeoutMs.
char WaitByte(int descriptor, int timeoutMs) {
    pollfd poll{descriptor, POLLIN, 0};
    char byte = 0;
    if (::poll(&poll, 1, timeoutMs) != 1 || ::read(descriptor, &byte, 1) != 1) return 0;
    return byte;
}

int KilledServiceReleasesTheOpen(const std::string& folder) {
    Write(folder + "/waiting", "content");
    int entered[2], ready[2];
    if (::pipe(entered) != 0 || ::pipe(ready) != 0) return 10;
    // The service: the library in a process of its own, which the test kills.
    const pid_t service = ::fork();
    if (service == 0) {
        enteredPipe = entered[1];
        Watching watching(&WaitForRelease);
        const char byte = watching.Started() ? 1 : 0;
        if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
        for (;;) ::pause();
    }
    if (WaitByte(ready[0], 10000) != 1) return 11;
    const pid_t opener = StartOpener(folder + "/waiting");
    int result = 0;
    if (!WaitByte(entered[0], 10000))
        result = 20;  // the open never reached the module
    else if (!StillRunning(opener))
        result = 21;
    ::kill(service, SIGKILL);
    ::waitpid(service, nullptr, 0);
    // The last descriptor of the group is gone with the service: the kernel lets the open through.
    if (WaitOpener(opener, 5000) != 0 && result == 0) result = 22;
    return result;
}

TEST(OnAccessWaitTest, AKilledServiceLetsAWaitingOpenThrough) {
    GZFLT_EXPECT_ISOLATED(RunIsolated(&KilledServiceReleasesTheOpen, "60000"));
}

int CleanupReleasesTheOpens(const std::string& folder) {
    Watching watching(&WaitForRelease);
    if (!SetCounters(watching)) return 10;
    const std::uint32_t workers = watching.NormalThreads();
    // One opener per worker, each held inside a module call, and one more, which waits for a free worker.
    std::vector<pid_t> held;
    for (std::uint32_t k = 0; k < workers; ++k) {
        Write(folder + "/held" + std::to_string(k), "content");
        held.push_back(StartOpener(folder + "/held" + std::to_string(k)));
    }
    if (!WaitInside(static_cast<int>(workers), 10000)) return 20;
    Write(folder + "/queued", "content");
    const pid_t queued = StartOpener(folder + "/queued");
    // That the queued open stays blocked can only be seen after a while: no event tells of an open not let through.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (!StillRunning(queued)) return 21;

    std::atomic<bool> cleanedUp{false};
    std::thread cleanup([&] {
        watching.Cleanup();
        cleanedUp = true;
    });
    // Cleanup lets the calls in progress finish first.
    // That the cleanup is still waiting can only be seen after a while: nothing tells of a wait that goes on.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const bool waitedForCalls = !cleanedUp;
    {
        std::lock_guard<std::mutex> guard(lock);
        released = 1;
        changed.notify_all();
    }
    cleanup.join();
    int result = 0;
    if (!waitedForCalls) result = 22;
    // The module's refusals were answered; the open no worker judged goes through.
    for (pid_t opener : held)
        if (WaitOpener(opener, 5000) != EPERM && result == 0) result = 23;
    if (WaitOpener(queued, 5000) != 0 && result == 0) result = 24;
    if (timeouts != 0 && result == 0) result = 25;
    return result;
}

TEST(OnAccessWaitTest, CleanupLetsTheModuleCallsFinishAndAnOpenNoWorkerJudgedThrough) {
    GZFLT_EXPECT_ISOLATED(RunIsolated(&CleanupReleasesTheOpens, "60000"));
}

}  // namespace
}  // namespace GzfltTests
