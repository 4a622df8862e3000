#pragma once

#include "Connection.h"
#include "SF/Archive.h"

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

// What one call's decoded arguments and its reply hold, taken from the account of the connection it came on (the
// same account its frame is counted in) and given back when the call ends. A charge the account refuses fails the
// call with the error of an oversized frame before the memory is taken. Bytes are taken in steps, so that a call
// of many small values does not take the budget's lock for each.
//
// Threads: used by the thread that serves the call.
class CallMemory final : public SF::DecodeBudget {
  public:
    // Without an account (a callback connection a client serves) nothing is counted.
    explicit CallMemory(BufferAccount* account) : account_(account) {}
    ~CallMemory();
    CallMemory(const CallMemory&) = delete;
    CallMemory& operator=(const CallMemory&) = delete;

    void Charge(std::size_t bytes) override;
    // Gives back what the call holds and counts nothing more (before the account goes elsewhere).
    void Release();
    std::size_t Taken() const { return taken_; }

  private:
    static constexpr std::size_t Step = 64 * 1024;

    BufferAccount* account_;
    std::size_t taken_ = 0;
    std::size_t used_ = 0;
};

}  // namespace RCF::Detail
