// The crash-handler library: one text report per crashed process, named "<UTC time>PID<process id>_<application
// id>.txt" like the logs, readable by its owner only (it holds the process's memory map): a user's program's in the
// CrashDumps folder of the user's own state folder (CorvaneCommon::UserStateFolder), whose disk and quota hold it, the
// service's in the data folder's CrashDumps, the service's own.

#include "CorvaneCrashHandler/PostBug.h"

#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "ReportText.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <exception>
#include <string>
#include <type_traits>

namespace {

using CorvaneCrashHandler::Detail::ReportText;

// What a report needs that cannot be had inside a signal handler, made when the library is loaded: the folders its
// report may go to. A program of the service's reports into the data folder's CrashDumps, the service's own (its
// tree made it); a user's program into the user's own state folder, whose missing levels the report makes (0700, as
// the XDG rules make a user's state folders) only when there is a report, so that no program that never crashes, the
// service least of all, makes folders in its user's home.
struct ReportPlan {
    char service[PATH_MAX] = {};
    char user[PATH_MAX] = {};
    // Where each level of `user` ends, from its first one on.
    std::size_t levels[64] = {};
    std::size_t levelCount = 0;

    ReportPlan() {
        try {
            Copy((CorvaneCommon::DataFolder() / "CrashDumps").string(), service);
            const boost::filesystem::path state = CorvaneCommon::UserStateFolder();
            if (!state.empty() && Copy((state / "CrashDumps").string(), user))
                for (std::size_t at = 1; user[at] != '\0' && levelCount + 1 < sizeof levels / sizeof levels[0]; ++at)
                    if (user[at] == '/') levels[levelCount++] = at;
            if (user[0] != '\0') levels[levelCount++] = std::strlen(user);
        } catch (const std::exception&) {
            service[0] = user[0] = '\0';
        }
        // The unwinder is loaded and set up on the first backtrace, which allocates; do it now.
        void* frames[2];
        ::backtrace(frames, 2);
    }

    static bool Copy(const std::string& text, char (&to)[PATH_MAX]) {
        if (text.empty() || text[0] != '/' || text.size() >= sizeof to) return false;
        std::memcpy(to, text.c_str(), text.size() + 1);
        return true;
    }
};

// The programs of the service's, by the application id their filter names.
bool IsServicesApplication(const std::wstring& applicationId) { return applicationId == L"Corvane11Service"; }

// Makes the missing levels of the user's folder, each 0700, with system calls alone (a signal handler's), into
// `scratch`; false when the folder is not there at the end.
bool MakeUsersFolder(char (&scratch)[PATH_MAX], const ReportPlan& plan) {
    std::memcpy(scratch, plan.user, sizeof scratch);
    for (std::size_t level = 0; level < plan.levelCount; ++level) {
        const char kept = scratch[plan.levels[level]];
        scratch[plan.levels[level]] = '\0';
        if (::mkdir(scratch, 0700) != 0 && errno != EEXIST) return false;
        scratch[plan.levels[level]] = kept;
    }
    return true;
}

const ReportPlan plan;

// Buffers at namespace scope, initialised before any code runs: a function-local static would take a guard
// lock on first use, and a thread's own stack may be small. Only one report is ever made per process.
ReportText path;
ReportText text;

const char* SignalName(int signal) {
    switch (signal) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGILL:
            return "SIGILL";
        case SIGFPE:
            return "SIGFPE";
        case SIGABRT:
            return "SIGABRT";
        case SIGSYS:
            return "SIGSYS";
        case SIGTRAP:
            return "SIGTRAP";
        default:
            return "signal";
    }
}

bool IsFault(int signal) { return signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE; }

std::uintptr_t InstructionAddress(const void* context) {
    if (!context) return 0;
    const ucontext_t* thread = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(thread->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(thread->uc_mcontext.pc);
#else
    (void)thread;
    return 0;
#endif
}

// Copies a file through the buffer, a chunk at a time.
void CopyFile(const char* path, int target, ReportText& buffer) {
    const int source = ::open(path, O_RDONLY | O_CLOEXEC);
    if (source < 0) return;
    char chunk[1024];
    for (;;) {
        const ssize_t got = ::read(source, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        buffer.Clear();
        buffer.Append(chunk, static_cast<std::size_t>(got)).WriteTo(target);
    }
    ::close(source);
}

}  // namespace

CORVANE_EXPORT bool PostBug(const std::wstring& applicationId,
                            CorvaneCrashHandler::ExceptionPointers* exceptionPointers);
static_assert(std::is_same_v<decltype(PostBug), CorvaneCrashHandler::PostBugFunction>);

CORVANE_EXPORT bool PostBug(const std::wstring& applicationId,
                            CorvaneCrashHandler::ExceptionPointers* exceptionPointers) {
    const int savedErrno = errno;
    const char* folder = plan.service;
    if (!IsServicesApplication(applicationId)) {
        static char made[PATH_MAX];
        folder = plan.user[0] != '\0' && MakeUsersFolder(made, plan) ? plan.user : "";
    }
    if (folder[0] == '\0') {
        errno = savedErrno;
        return false;
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const pid_t process = ::getpid();

    path.Clear();
    path.Append(folder)
        .Append("/")
        .AppendTime(now.tv_sec)
        .Append("PID")
        .AppendDecimal(static_cast<std::uint64_t>(process));
    path.Append("_").AppendFileNamePart(applicationId).Append(".txt");
    if (path.Full()) return false;
    // Never follow a link, never write into a file that is there already.
    const int report = ::open(path.Text(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (report < 0) {
        errno = savedErrno;
        return false;
    }

    text.Clear();
    text.Append("Crash report\nApplication: ").AppendFileNamePart(applicationId).Append("\n");
    char program[PATH_MAX];
    const ssize_t programLength = ::readlink("/proc/self/exe", program, sizeof program - 1);
    text.Append("Program: ").Append(program, programLength > 0 ? static_cast<std::size_t>(programLength) : 0);
    text.Append("\nProcess: ").AppendDecimal(static_cast<std::uint64_t>(process));
    text.Append("\nThread: ").AppendDecimal(static_cast<std::uint64_t>(::syscall(SYS_gettid)));
    text.Append("\nTime: ").AppendTime(now.tv_sec).Append(" UTC\n");
    if (exceptionPointers) {
        const int signal = exceptionPointers->signalNumber;
        text.Append("Signal: ").AppendSignedDecimal(signal).Append(" ").Append(SignalName(signal)).Append("\n");
        if (const siginfo_t* information = exceptionPointers->signalInformation) {
            text.Append("Code: ").AppendSignedDecimal(information->si_code).Append("\n");
            if (IsFault(signal))
                text.Append("Address: ")
                    .AppendHexadecimal(reinterpret_cast<std::uintptr_t>(information->si_addr))
                    .Append("\n");
            else if (information->si_code <= 0)
                text.Append("Sent by process: ").AppendSignedDecimal(information->si_pid).Append("\n");
        }
        if (const std::uintptr_t instruction = InstructionAddress(exceptionPointers->context))
            text.Append("Instruction: ").AppendHexadecimal(instruction).Append("\n");
    }
    text.Append("\nBacktrace:\n");
    text.WriteTo(report);

    void* frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, report);

    text.Clear();
    text.Append("\nMemory map:\n").WriteTo(report);
    CopyFile("/proc/self/maps", report, text);
    text.Clear();
    text.Append("End of report\n").WriteTo(report);
    ::close(report);
    errno = savedErrno;
    return true;
}
