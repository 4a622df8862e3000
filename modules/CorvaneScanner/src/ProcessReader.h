#pragma once

#include "FileAccess.h"

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace CorvaneScanner {
namespace Detail {

// Reads what the kernel gives only behind another process's memory lock (its /proc/<pid>/maps, the links of its
// map_files) in a child process of the service's own: a process faulting on a FUSE or userfaultfd mapping holds
// that lock as long as it likes, and a thread that waits for it cannot be had back, while a child that does not
// answer within the bound is ended (SIGKILL; the kernel's waits there are killable) and the next call starts
// another. The child is forked from the calling thread and makes system calls alone (nothing allocated, no lock
// taken), so the service's other threads cannot hold it; it keeps no descriptor of the service's but its socket,
// and ends with the thread that made it. One thread at a time.
class ProcessReader {
  public:
    static constexpr std::chrono::milliseconds DefaultBound{2000};

    explicit ProcessReader(std::chrono::milliseconds bound = DefaultBound);
    ~ProcessReader();
    ProcessReader(const ProcessReader&) = delete;
    ProcessReader& operator=(const ProcessReader&) = delete;

    // The text of a regular file (looked at before it is opened, as OpenObject does), at most `limit` bytes; none
    // when it could not be read, or was not read within the bound (TimedOut).
    std::optional<std::string> Read(const std::string& path, std::size_t limit);
    // An O_PATH descriptor of what the path leads to, links followed (a /proc link to a process's file); invalid
    // when it could not be opened, or not within the bound (TimedOut).
    UniqueFd Follow(const std::string& path);
    // Whether the last call went unanswered within the bound.
    bool TimedOut() const { return timedOut_; }

    // The children this process has ended and could not reap yet (still in the kernel's wait).
    static std::size_t UnreapedForTesting();
    // Makes the children started afterwards wait for ever before they read a path that starts with this, as a
    // process holding its memory lock makes them wait; empty ends that.
    static void StallForTesting(const std::string& path);

  private:
    bool Start();
    void End();
    // Sends one request and gathers its answer within the bound: its data, or its descriptor, or its error.
    bool Ask(char operation, std::size_t limit, const std::string& path, std::string* data, UniqueFd* descriptor,
             int& error);

    std::chrono::milliseconds bound_;
    pid_t child_ = -1;
    UniqueFd socket_;
    bool timedOut_ = false;
};

}  // namespace Detail
}  // namespace CorvaneScanner
