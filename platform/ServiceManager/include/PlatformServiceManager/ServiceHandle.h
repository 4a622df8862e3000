#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace Platform::ServiceManager {

// One installed service as the manager side drives it. Every operation returns 0 or an errno value.
//
// The state comes from the run-time files: a service runs while a process holds the write lock on its pid file
// (the lock, not the file's text, names the process, so a pid file left by a crashed run means nothing), and
// the state file says how far it got. Threads: the object is immutable; any thread may use it.
class ServiceHandle {
  public:
    ServiceHandle(std::string name, std::string programPath, std::string runtimeFolder);

    const std::string& Name() const { return name_; }
    const std::string& ProgramPath() const { return programPath_; }

    // Stopped when no process holds the pid-file lock; start pending until the holder has reported a state;
    // then the state it reported last, except that a stopped report counts as stop pending until the process
    // has ended, so a new start never meets the old process's lock.
    int QueryState(std::uint32_t& state) const;

    // Starts the service program detached from the caller (a new session, standard streams on /dev/null, the
    // caller's environment without NOTIFY_SOCKET) and waits until the new process holds the pid-file lock: then
    // the service is at least start pending. EALREADY when the service is not stopped; ESRCH when the program
    // ended before it was seen holding the lock (another instance ran, its start failed); ETIMEDOUT when it did
    // not take the lock within StartTimeout; the start's own errno (ENOENT, EACCES, ...) otherwise.
    int Start() const;

    // Sends the stop control (SIGTERM) to the process that holds the pid-file lock, after checking that it runs
    // the installed service program, and gives the state found afterwards. ESRCH when no process holds the lock,
    // or the holder ends meanwhile; EPERM when the holder runs another program.
    int Stop(std::uint32_t& state) const;

    // The process id holding the pid-file lock, 0 when none.
    int ServiceProcessId(std::uint32_t& pid) const;

    // How long Start waits for the program to take its lock.
    static constexpr std::chrono::seconds StartTimeout{30};

  private:
    std::string name_;
    std::string programPath_;
    std::string runtimeFolder_;
};

}  // namespace Platform::ServiceManager
