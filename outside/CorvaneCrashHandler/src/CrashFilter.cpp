#include "CorvaneCrashHandler/CrashFilter.h"

#include "CorvaneCrashHandler/PostBug.h"
#include "DllHelper/Dll.h"
#include "PlatformHelpers/ProcessHelper/Process.h"

#include <boost/make_shared.hpp>

#include <dlfcn.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <exception>

namespace CorvaneCrashHandler {

namespace {

const int FatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS};

// The handler's whole state: written before the handlers are installed, read only by the handler.
std::atomic<PostBugFunction*> postBug{nullptr};
const std::wstring* applicationId = nullptr;
std::atomic<bool> reportTaken{false};
std::atomic<bool> reportWritten{false};
std::atomic<long> reportingThread{0};
std::atomic<bool> filterInstalled{false};

static_assert(std::atomic<PostBugFunction*>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
                  std::atomic<long>::is_always_lock_free,
              "the crash handler must not take a lock");

// How long a thread that fails during the report lets the report be finished before it ends the process.
constexpr int WaitSteps = 1000;
constexpr long WaitStepNanoseconds = 10 * 1000 * 1000;

[[noreturn]] void EndWithDefaultAction(int signal) {
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    ::sigaction(signal, &defaultAction, nullptr);
    // The signal stays blocked while its handler runs: unblock it so the default action happens right here,
    // whether the signal came from a fault or was sent.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

void Handler(int signal, siginfo_t* information, void* context) {
    const long self = ::syscall(SYS_gettid);
    bool expected = false;
    if (reportTaken.compare_exchange_strong(expected, true)) {
        reportingThread = self;
        if (PostBugFunction* post = postBug.load()) {
            ExceptionPointers pointers;
            pointers.signalNumber = signal;
            pointers.signalInformation = information;
            pointers.context = context;
            post(*applicationId, &pointers);
        }
        reportWritten = true;
    } else if (reportingThread.load() != self) {
        // Another thread is writing the report: ending the process now would cut it short.
        for (int step = 0; step < WaitSteps && !reportWritten.load(); ++step) {
            timespec pause{0, WaitStepNanoseconds};
            ::nanosleep(&pause, nullptr);
        }
    }
    // A fault inside the report itself comes here on the reporting thread and ends the process at once.
    EndWithDefaultAction(signal);
}

}  // namespace

CrashFilter::CrashFilter(const std::wstring& applicationId) : applicationId_(applicationId) {
    bool expected = false;
    if (!filterInstalled.compare_exchange_strong(expected, true)) return;
    try {
        library_ = boost::make_shared<DllHelper::Dll>(ProcessHelper::Process::ExecutablePath().parent_path() /
                                                      DllHelper::LibraryFileName("CorvaneCrashHandler.dll"));
    } catch (const std::exception&) {
        filterInstalled = false;
        return;
    }
    // The handler calls the entry point through an atomic pointer, so it is bound here as a plain address.
    PostBugFunction* const entry = reinterpret_cast<PostBugFunction*>(::dlsym(library_->Handle(), "PostBug"));
    if (!entry) {
        library_.reset();
        filterInstalled = false;
        return;
    }
    postBug = entry;
    CorvaneCrashHandler::applicationId = &applicationId_;

    // A thread that overflowed its stack can only run the handler on another one; this covers the thread that
    // installs the filter (the main thread).
    alternateStack_.resize(64 * 1024);
    stack_t stack{};
    stack.ss_sp = alternateStack_.data();
    stack.ss_size = alternateStack_.size();
    stackInstalled_ = ::sigaltstack(&stack, &previousStack_) == 0;

    struct sigaction action {};
    action.sa_sigaction = Handler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : FatalSignals) sigaddset(&action.sa_mask, signal);
    for (int index = 0; index < SignalCount; ++index) ::sigaction(FatalSignals[index], &action, &previous_[index]);
    installed_ = true;
}

CrashFilter::~CrashFilter() {
    if (!installed_) return;
    for (int index = 0; index < SignalCount; ++index) ::sigaction(FatalSignals[index], &previous_[index], nullptr);
    if (stackInstalled_) ::sigaltstack(&previousStack_, nullptr);
    postBug = nullptr;
    // A report still being written on another thread needs the library until the process ends.
    if (reportTaken.load()) new boost::shared_ptr<DllHelper::Dll>(library_);
    library_.reset();
    filterInstalled = false;
}

}  // namespace CorvaneCrashHandler
