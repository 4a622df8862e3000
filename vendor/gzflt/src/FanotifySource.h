#pragma once

#include "EventSource.h"

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Gzflt {

// The kernel's permission events of the watched file systems (fanotify, FAN_CLASS_CONTENT), and in a second group
// (FAN_CLASS_NOTIF) their close-write events. Which file systems:
// $CORVANE_ON_ACCESS_MOUNTS, colon-separated mount points (mounts at or below them; empty: none); unset, every
// local block-device file system and the memory file systems at /tmp, /var/tmp, /dev/shm and /run/user/<uid>.
// File systems served by a user-space program (FUSE) are never watched, and a mount the setting names that cannot
// be watched is logged once. Only /proc, the event descriptors and memory are read here, never a watched file
// system, so the library never waits on itself.
// Read and answered from every thread of the core; marksLock_ guards the marks made and the network devices.
class FanotifySource final : public EventSource {
  public:
    FanotifySource();
    ~FanotifySource() override;

    std::int32_t Open() override;
    int Read(Event* event, int timeoutMs) override;
    bool Ready(int timeoutMs) override;
    int ReadCloseWrite(Event* event, int timeoutMs) override;
    void Answer(const Event& event, bool allow) override;
    void Mark(bool on, bool network) override;
    std::vector<std::string> MarkNewMounts() override;
    bool Ignore(int descriptor) override;
    void RemoveIgnore(int descriptor) override;
    void FlushIgnores() override;
    bool KernelCache() override { return kernelCache_; }
    void Close() override;
    std::string DosName(const Event& event) override;
    bool OtherNamespace(const Event& event) override;
    std::string NtPath(const Event& event) override;
    std::string Program(pid_t pid) override;
    bool NetworkDevice(dev_t device) override;

  private:
    struct Marked {
        std::string point;
        bool filesystem;
    };

    // Marks the matching mounts not seen before; the block devices among them go to newDevices when given.
    void MarkMounts(std::vector<std::string>* newDevices);

    // Reads one event of the group: 1, or 0 when none came within timeoutMs.
    static int ReadGroup(int group, Event* event, int timeoutMs);

    int group_ = -1;       // permission events (open, exec) and the kernel's cache of clean files
    int closeGroup_ = -1;  // notifications of files closed after writing
    // Close-write events read but not yet handed out: they are read many at a time, since no one waits for them.
    // Only the one thread that reads close-writes touches it.
    std::vector<Event> closeWrites_;
    std::size_t nextCloseWrite_ = 0;
    bool kernelCache_ = true;
    std::mutex marksLock_;
    std::vector<Marked> marks_;
    std::set<std::pair<unsigned, unsigned>> markedFileSystems_;
    std::set<unsigned> seenMounts_;
    std::set<std::string> reportedPoints_;  // named by the setting, logged as watching nothing
    std::set<dev_t> networkDevices_;
    std::atomic<bool> anyNetwork_{false};  // spares every event the lock while no network file system is marked
    bool marking_ = false;
    bool network_ = false;
    // The ids of this namespace's mounts, read again whenever the mount table changed since the last look (the
    // kernel flags the open table with POLLPRI once for each change): ownMountsLock_ guards both.
    std::mutex ownMountsLock_;
    std::set<unsigned> ownMounts_;
    int ownMountTable_ = -1;
};

}  // namespace Gzflt
