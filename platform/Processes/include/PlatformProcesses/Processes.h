#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Processes and login sessions, read from /proc, and program start. This layer speaks errno and narrow
// (byte) paths; the suite's ProcessHelper turns its results into the suite's exceptions and wide texts.
namespace Platform::Processes {

// Who a process runs as, in which login session, with which environment.
struct Credentials {
    std::uint32_t pid = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;
    std::vector<std::string> environment;  // NAME=value entries
    std::string sessionId;                 // empty when the process belongs to no login session
};

// The ids of all running processes, ascending. Returns false with errno set when /proc cannot be read.
bool ListProcessIds(std::vector<std::uint32_t>& ids);

// The file name (no folder) of a process's executable: from its executable link when readable, else from
// its first argument, else from its command name. Empty when the process is gone.
std::string ExecutableName(std::uint32_t pid);

// The full path of the running program.
std::optional<std::string> OwnExecutablePath();
// The full path of the shared object a dlopen handle stands for.
std::optional<std::string> ModulePath(void* handle);

// The identity of a process. Fails (empty) when the process is gone or when the caller may not inspect it:
// like opening another user's process for all access, reading its environment needs the rights to trace it.
std::optional<Credentials> ReadCredentials(std::uint32_t pid);

// The login session of a process (/proc/<pid>/sessionid); empty when it has none or it cannot be read.
std::string SessionId(std::uint32_t pid);

// When a process started, as microseconds since 1970-01-01 UTC.
std::optional<std::int64_t> StartTimeMicroseconds(std::uint32_t pid);

// Splits a command line into arguments by the rules Windows programs use: blanks separate arguments;
// double quotes group; 2n backslashes before a quote give n backslashes and the quote groups, 2n+1 give n
// backslashes and a literal quote; other backslashes are literal; "" inside quotes is a literal quote.
// The first argument (the program) ends at its closing quote or first blank, without escapes.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// Whether the program (by file name) needs administrator rights: $CORVANE_ADMINISTRATOR_PROGRAMS, a
// colon-separated list of file names, else the suite's programs that were built to run elevated.
bool RequiresAdministrator(const std::string& programPath);

// Sets a variable of this process's environment, or removes it when there is no value; false with errno set
// on failure. The change is made under the lock that a start copies the environment under: the C library's
// environment array may be replaced by a change, and a start must never read a freed one. Every change of
// the environment made while other threads may start programs goes through here.
bool SetEnvironmentVariable(const std::string& name, const std::optional<std::string>& value);

// A copy of this process's environment (NAME=value entries), taken under that lock.
std::vector<std::string> EnvironmentSnapshot();

// A variable of this process's environment, copied under that lock; nothing when it is not set. What getenv points to
// may be freed by a change made meanwhile on another thread, so a setting read while other threads run (on every
// call a server takes) is read here.
std::optional<std::string> EnvironmentVariable(const std::string& name);

namespace Detail {
// The lock that environment changes and copies take.
std::mutex& EnvironmentLockForTesting();
}  // namespace Detail

struct StartRequest {
    std::string program;                 // full path; executed as is, never searched for or handed to a shell
    std::vector<std::string> arguments;  // argv, program name first
    // Run as this user (uid, gid and groups); only root may name another user.
    std::optional<Credentials> user;
    // The environment; a snapshot of the caller's own (EnvironmentSnapshot) when empty.
    std::optional<std::vector<std::string>> environment;
    // Standard input, output and error on /dev/null instead of the caller's.
    bool detachStandardStreams = false;
    // The program is not waited for: it is left to the init process, so it never lingers as a zombie.
    bool detached = false;
    // When not -1, the open file this descriptor stands for is what runs, and `program` only names it: a
    // caller that checked the file's bytes through the descriptor starts exactly that file, whatever is at the
    // path by then. Only a binary can run so (a script's interpreter would reopen it by name).
    int executable = -1;
};

// A started program. Every descriptor of the caller is closed in it; it starts with default signal handling.
class Child {
  public:
    Child() = default;
    Child(Child&& other) noexcept;
    Child& operator=(Child&& other) noexcept;
    ~Child();

    pid_t Pid() const { return pid_; }
    // Waits without limit. The exit code, or 128 plus the signal number for a program killed by a signal.
    // Returns false with errno set when the wait fails.
    bool Wait(int& exitCode);
    // Waits at most the given time; true with the exit code when the program has ended, false with errno
    // ETIMEDOUT (or EAGAIN) when it still runs, or another errno when the wait fails.
    bool WaitFor(std::chrono::milliseconds timeout, int& exitCode);
    // Ends the program at once.
    void Kill();

  private:
    friend bool Start(const StartRequest& request, Child& child);
    friend void Abandon(Child child);
    pid_t pid_ = -1;
    int pidfd_ = -1;
    bool reaped_ = false;
};

// Starts the program. Returns false with errno set when it could not be started (the program is missing or
// not executable, the user cannot be taken on, ...). A detached start leaves `child` holding only the pid.
bool Start(const StartRequest& request, Child& child);

// Gives up a started program that still runs without waiting for it: a thread of its own (detached, holding
// nothing but the child) waits for its end, so it never lingers as a zombie. A child already waited for, or
// one of a detached start, is simply dropped.
void Abandon(Child child);

// Waits without limit for any process to end. Returns true at once when no such process exists; false with
// errno set when it cannot be watched.
bool WaitForExit(std::uint32_t pid);

// Sends SIGKILL; false with errno set on failure.
bool Kill(std::uint32_t pid);

}  // namespace Platform::Processes
