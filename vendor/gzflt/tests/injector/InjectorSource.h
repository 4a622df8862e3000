#pragma once

#include "EventSource.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Gzflt {

// Events a test submits in-process, with the answers the core gives them, for the module's unit tests. Used by
// the test's thread and every thread of the core: lock_ guards all members.
class InjectorSource final : public EventSource {
  public:
    // Queues an event on an open of the file; the token names it in Wait.
    std::uint64_t Submit(Event::Kind kind, const std::string& path, pid_t pid, const std::string& program,
                         bool network);
    // The same, the file at path shown under another name: `shown`, as an opener in another mount namespace
    // (otherNamespace) names it there.
    std::uint64_t SubmitNamed(Event::Kind kind, const std::string& path, const std::string& shown, bool otherNamespace,
                              pid_t pid, const std::string& program, bool network);
    // 1 allowed, 0 refused, -1 not answered within timeoutMs.
    int Wait(std::uint64_t token, int timeoutMs);
    // How often the marks were added, removed, and the kernel cache used (ignore, remove, flush).
    std::uint32_t Count(int what);

    std::int32_t Open() override;
    int Read(Event* event, int timeoutMs) override;
    bool Ready(int timeoutMs) override;
    int ReadCloseWrite(Event* event, int timeoutMs) override;
    void Answer(const Event& event, bool allow) override;
    void Mark(bool on, bool network) override;
    std::vector<std::string> MarkNewMounts() override;
    // A block device mounted now, which the next look at the mount table finds.
    void AddMount(const std::string& device);
    // While held, looking up an opener's program waits (a test before a scan that hangs, as on a stuck file
    // system).
    void HoldProgramLookups(bool hold);
    bool Ignore(int descriptor) override;
    void RemoveIgnore(int descriptor) override;
    void FlushIgnores() override;
    bool KernelCache() override { return true; }
    void Close() override;
    std::string DosName(const Event& event) override;
    bool OtherNamespace(const Event& event) override;
    std::string NtPath(const Event& event) override;
    std::string Program(pid_t pid) override;
    bool NetworkDevice(dev_t) override { return false; }  // a submitted event says it itself

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Event> events_;  // permission events
    std::deque<Event> closeWrites_;
    std::vector<std::string> newMounts_;
    bool marked_ = false;
    std::map<std::uint64_t, std::string> paths_;
    std::set<std::uint64_t> otherNamespace_;
    std::map<std::uint64_t, int> answers_;
    std::map<pid_t, std::string> programs_;
    std::map<int, std::uint32_t> counts_;
    std::uint64_t nextToken_ = 0;
    bool open_ = false;
    bool holdPrograms_ = false;
};

}  // namespace Gzflt
