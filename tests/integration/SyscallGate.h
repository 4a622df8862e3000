#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

// A change of the file system made at a moment a running program cannot get past: between two of its system calls.
namespace IntegrationTests {

// Holds every thread of a process (and every process and thread it starts from then on) at its system calls through
// ptrace, and makes a change of the file system at the entry of one chosen call, before the kernel resolves its path:
// a swap that lands between a road's start and its open every time, not now and then. The tracer is a process the
// gate forks, which makes system calls alone (the test process has threads), stops at every system call of the
// traced process and lets each go on unchanged but the one it makes the change before. Ending the tracer (the
// gate's end) lets every traced thread go on as it was: the kernel detaches them. The traced process runs slower
// meanwhile, by a round trip to the tracer for every system call.
class SyscallGate {
  public:
    enum class Moment {
        // At the entry of a system call that names the path (a look, an open, a link read), before it runs.
        Naming,
        // At the entry of an open for reading (not O_PATH, not a folder) made by a thread whose last system call that
        // named a path looked at this one, or that names it itself: between the look and the open. An open for
        // reading uses up the look before it.
        OpenAfterLook,
    };
    // One step of a change, made with a system call of the tracer's.
    struct Step {
        enum class Kind { Rename, Link, HardLink, Truncate };
        Kind kind;
        // Rename: from, to. Link: the link's target (from) and its path (to). HardLink: the existing name (from) and
        // the new one (to). Truncate: the file (from; a descriptor's link in /proc grows the descriptor's file) and
        // its new size in bytes (to, in decimal).
        std::string from;
        std::string to;
    };
    // A change and when it is made: at the `occurrence`th moment of the kind given for a path whose last names are
    // `name` (a name, or "folder/name"; "*suffix" for a last name that ends with the suffix). Each trigger makes its
    // change once.
    struct Trigger {
        Moment moment;
        std::string name;
        std::vector<Step> change;
        int occurrence = 1;
    };

    // Starts the tracer on `process` with up to eight triggers, and waits until every thread is held.
    SyscallGate(pid_t process, const std::vector<Trigger>& triggers);
    ~SyscallGate();
    SyscallGate(const SyscallGate&) = delete;
    SyscallGate& operator=(const SyscallGate&) = delete;

    // Whether the tracer holds the process (ptrace may be refused).
    bool Holding() const { return holding_; }
    // Whether the trigger's change was made, waiting for it up to `limit`.
    bool Changed(std::size_t trigger, std::chrono::milliseconds limit);

  private:
    pid_t tracer_ = -1;
    int changed_ = -1;  // the pipe's end the tracer writes the trigger's number to once it has made its change
    bool holding_ = false;
    std::vector<bool> made_;
};

}  // namespace IntegrationTests
