#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace RCF::Detail {

// The connections of the whole process by user: every server's accepted connections and the callback connections
// taken over from them count until they are closed.
//
// Two rules. Each user (root included) holds at most the per-user limit. And the users other than root and the
// process's own user together hold no more than the descriptor limit minus a reserve, so that a few users at
// their limits cannot take every descriptor and lock out root and the service itself.
//
// Threads: every operation may be called from any thread; mutex_ guards the counts.
class ConnectionLimiter {
  public:
    // The process's limiter; never destroyed, because a callback stub may give its place back during static
    // destruction.
    static ConnectionLimiter& Instance();

    explicit ConnectionLimiter(std::uint32_t ownUser);

    // A token that holds one place for `uid` until it is released; empty when a rule refuses it, and then
    // `refusal` says which.
    std::shared_ptr<void> TryAcquire(std::uint32_t uid, std::string& refusal);

    void SetLimitPerUser(std::size_t limit) { limitPerUser_ = limit; }
    std::size_t LimitPerUser() const { return limitPerUser_; }
    void SetReserve(std::size_t reserve) { reserve_ = reserve; }
    std::size_t Reserve() const { return reserve_; }
    // 0: the process's soft RLIMIT_NOFILE, read at each acquisition (the service raises it at start).
    void SetDescriptorLimit(std::size_t limit) { descriptorLimit_ = limit; }

    bool IsPrivileged(std::uint32_t uid) const { return uid == 0 || uid == ownUser_; }

  private:
    void Release(std::uint32_t uid);
    std::size_t DescriptorLimit() const;

    const std::uint32_t ownUser_;
    std::mutex mutex_;
    std::map<std::uint32_t, std::size_t> counts_;
    std::size_t others_ = 0;  // the connections of users that are not privileged
    std::atomic<std::size_t> limitPerUser_{512};
    std::atomic<std::size_t> reserve_{256};
    std::atomic<std::size_t> descriptorLimit_{0};
};

}  // namespace RCF::Detail
