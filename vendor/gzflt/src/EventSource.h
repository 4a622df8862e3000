#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Gzflt {

// One event of the source: a permission request (open or exec, someone waits for the answer) or a file that was
// closed after writing (no one waits). The descriptor is open on the file and belongs to the event.
struct Event {
    enum Kind : std::uint32_t { Open = 1, Exec = 2, CloseWrite = 3 };
    Kind kind = Open;
    int descriptor = -1;
    pid_t pid = 0;
    std::uint64_t token = 0;  // the source's own number of the event
    bool network = false;     // on a network file system (the network exclusion list applies)
};

// Where the events come from and where the answers go: fanotify in the library, an in-process queue in the
// injector build the module's tests load. Called from every thread of the core at once.
class EventSource {
  public:
    virtual ~EventSource() = default;

    // Makes the group. 0 or a negative errno value.
    virtual std::int32_t Open() = 0;
    // Waits up to timeoutMs for one permission event: 1 with an event, 0 without.
    virtual int Read(Event* event, int timeoutMs) = 0;
    // Waits up to timeoutMs until a permission event can be read, without reading it.
    virtual bool Ready(int timeoutMs) = 0;
    // The same for files closed after writing. They come apart from the permission events, so the thread that
    // answers waiting opens never spends its time on a close-write (a writer's next create would wait behind it).
    virtual int ReadCloseWrite(Event* event, int timeoutMs) = 0;
    virtual void Answer(const Event& event, bool allow) = 0;
    // Adds or removes the marks of the watched file systems (network ones only when network is set).
    virtual void Mark(bool on, bool network) = 0;
    // While marked: marks the matching mounts made since, and gives the block devices among them.
    virtual std::vector<std::string> MarkNewMounts() = 0;
    // The kernel's own cache of clean files: an ignore mark on the inode of the open descriptor. False when the
    // mark table is full.
    virtual bool Ignore(int descriptor) = 0;
    virtual void RemoveIgnore(int descriptor) = 0;
    virtual void FlushIgnores() = 0;
    // Whether ignore marks are in use.
    virtual bool KernelCache() = 0;
    // Closes the group; waiting opens go through.
    virtual void Close() = 0;

    // The file's path as the descriptor's mount names it; empty when it has none. For a descriptor opened through a
    // mount of another mount namespace (OtherNamespace) it is the opener's name there, which names something else,
    // or nothing, here: a name to show, never one to act on.
    virtual std::string DosName(const Event& event) = 0;
    // Whether the descriptor was opened through a mount of another mount namespace than the library's own (a
    // process in a user and mount namespace of its own): its mount is not in this namespace's mount table.
    virtual bool OtherNamespace(const Event& event) = 0;
    // The file's NT path: its file system's device name and its path within that file system.
    virtual std::string NtPath(const Event& event) = 0;
    // The program the opener runs.
    virtual std::string Program(pid_t pid) = 0;
    // Whether the device is a network file system's the source watches (its events' own flag may say so already).
    virtual bool NetworkDevice(dev_t device) = 0;
};

}  // namespace Gzflt
