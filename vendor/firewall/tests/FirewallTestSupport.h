#pragma once

#include "VendorSdk/Firewall.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace FirewallTests {

// The traffic of the last unmatched-traffic callback, read during the callback.
struct TrafficRecord {
    std::string path;
    _FwDirection direction = 0;
    uint32_t protocol = 0;
    uint16_t localPort = 0;
    uint16_t remotePort = 0;
};

// What the engine called back, as text: "created <name>", "changed <old> <new>", "removed <name>", "adapters".
class CallbackJournal {
  public:
    std::vector<std::string> Entries() const;
    // Waits until an entry satisfies the predicate; false after the time.
    bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& done, int milliseconds) const;
    void Add(const std::string& entry);
    void SetLastTraffic(const TrafficRecord& traffic);
    TrafficRecord LastTraffic() const;
    // Called with every adapter-difference callback, on the engine's thread (for tests that call back in). Set
    // while the engine runs, so kept under the journal's lock and called outside it.
    void OnDifference(std::function<void(const void* old, const void* now)> hook);
    std::function<void(const void* old, const void* now)> DifferenceHook() const;
    // Called with every unmatched-traffic callback, on the engine's thread; kept the same way.
    void OnUnmatched(std::function<void()> hook);
    std::function<void()> UnmatchedHook() const;
    // Whether unmatched-traffic callbacks are entered (for tests that count the engine's own memory).
    std::atomic<bool> recordUnmatched{true};

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> entries_;
    TrafficRecord lastTraffic_;
    std::function<void(const void* old, const void* now)> onDifference_;
    std::function<void()> onUnmatched_;
};

// A core made with the journal's callbacks; destroyed with the object.
class TestCore {
  public:
    explicit TestCore(bool initialize = true);
    ~TestCore();
    TestCore(const TestCore&) = delete;
    TestCore& operator=(const TestCore&) = delete;

    void* Handle() const { return core_; }
    CallbackJournal& Journal() { return journal_; }
    // Destroys the core now.
    void Destroy();
    // The engine's last failure message.
    std::string LastErrorMessage() const;

    // A new rule in the core's list, filled by `fill`.
    void AddRule(const std::function<void(void* rule)>& fill);
    // A new profile for the adapter in the core's list, filled by `fill`.
    void AddProfile(const std::string& adapter, const std::function<void(void* profile)>& fill);

  private:
    CallbackJournal journal_;
    void* core_ = nullptr;
};

std::string AdapterName(const void* adapter);
_FwNetwork Network(const char* address, uint32_t prefixLength);
_FwPortRange Ports(uint16_t first, uint16_t last);
_FwZone Zone(const char* address, uint32_t prefixLength, _FwAction action);

}  // namespace FirewallTests
