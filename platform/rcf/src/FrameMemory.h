#pragma once

#include "Connection.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace RCF::Detail {

// The bytes that server connections hold for frames not yet whole, by user. A connection reads small frames in
// the room it always has; what its buffer grows beyond that for a larger frame is counted here for the peer's
// user until the buffer is given back. Each user (root included) may hold the per-user limit; the users other than
// root and the process's own user together hold no more than the total limit, so memory stays bounded however
// many users send half frames, and root and the service keep room of their own.
//
// Threads: every operation may be called from any thread; mutex_ guards the counts.
class FrameMemory {
  public:
    static FrameMemory& Instance();

    explicit FrameMemory(std::uint32_t ownUser);

    // An account of one connection of `uid`; it gives back what it holds when it is destroyed.
    std::unique_ptr<BufferAccount> OpenAccount(std::uint32_t uid);

    void SetLimits(std::size_t perUser, std::size_t total) {
        perUser_ = perUser;
        total_ = total;
    }
    std::size_t PerUserLimit() const { return perUser_; }
    std::size_t TotalLimit() const { return total_; }
    // What `uid` holds now.
    std::size_t Held(std::uint32_t uid);

  private:
    class Account;

    bool Take(std::uint32_t uid, std::size_t bytes, std::string& refusal);
    void Give(std::uint32_t uid, std::size_t bytes);
    bool IsPrivileged(std::uint32_t uid) const { return uid == 0 || uid == ownUser_; }

    const std::uint32_t ownUser_;
    std::mutex mutex_;
    std::map<std::uint32_t, std::size_t> held_;
    std::size_t others_ = 0;  // held by the users that are not privileged
    std::atomic<std::size_t> perUser_{64u * 1024u * 1024u};
    std::atomic<std::size_t> total_{256u * 1024u * 1024u};
};

}  // namespace RCF::Detail
