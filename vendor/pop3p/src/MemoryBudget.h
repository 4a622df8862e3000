#pragma once

#include <atomic>
#include <cstdint>

namespace Pop3Proxy {

// The bytes of messages that all sessions together hold in memory. A message that cannot reserve its next bytes
// goes to its file instead, so many sessions at once never hold more than the budget. The message files together
// have a budget of this kind too.
//
// Threads: any thread; the count is atomic.
class MemoryBudget {
  public:
    explicit MemoryBudget(std::uint64_t limit) : limit_(limit) {}

    bool TryReserve(std::uint64_t bytes);
    void Release(std::uint64_t bytes) { used_.fetch_sub(bytes); }
    std::uint64_t Used() const { return used_.load(); }
    std::uint64_t Limit() const { return limit_; }

  private:
    const std::uint64_t limit_;
    std::atomic<std::uint64_t> used_{0};
};

}  // namespace Pop3Proxy
