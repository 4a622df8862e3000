/*
 * Keeps a budget of bytes for frames and calls, by user and for all users that are not privileged
 * together. An Account passes Take and Give on to the shared FrameMemory, whose mutex_ guards the
 * totals, and tracks its own share. CallMemory draws on such an account for the decoded values of
 * one call.
 */
#include "FrameMemory.h"

#include "RCF/Exception.h"

#include <algorithm>
#include <string>

#include <unistd.h>

namespace RCF::Detail {

// held_ and peak_ have no lock, so one thread at a time may use an account. The FrameMemory must
// outlive it, because the destructor returns what is still held.
class FrameMemory::Account final : public BufferAccount {
  public:
    Account(FrameMemory& memory, std::uint32_t uid) : memory_(memory), uid_(uid) {}
    ~Account() override { memory_.Give(uid_, held_); }

    bool Take(std::size_t bytes, std::string& refusal) override {
        // held_ grows only after a grant, so a refused request is not given back later.
        if (!memory_.Take(uid_, bytes, refusal)) return false;
        held_ += bytes;
        peak_ = std::max(peak_, held_);
        return true;
    }
    void Give(std::size_t bytes) override {
        memory_.Give(uid_, bytes);
        held_ -= bytes;
    }
    std::size_t Peak() const override { return peak_; }

  private:
    FrameMemory& memory_;
    const std::uint32_t uid_;
    std::size_t held_ = 0;
    std::size_t peak_ = 0;
};

FrameMemory& FrameMemory::Instance() {
    // Never destroyed: a callback connection may close during static destruction.
    static FrameMemory* memory = new FrameMemory(::geteuid());
    return *memory;
}

FrameMemory::FrameMemory(std::uint32_t ownUser) : ownUser_(ownUser) {}

std::unique_ptr<BufferAccount> FrameMemory::OpenAccount(std::uint32_t uid) {
    return std::make_unique<Account>(*this, uid);
}

std::size_t FrameMemory::Held(std::uint32_t uid) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = held_.find(uid);
    return found == held_.end() ? 0 : found->second;
}

bool FrameMemory::Take(std::uint32_t uid, std::size_t bytes, std::string& refusal) {
    const bool privileged = IsPrivileged(uid);
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = held_.find(uid);
    const std::size_t held = found == held_.end() ? 0 : found->second;
    const std::size_t perUser = perUser_;
    // Written with a subtraction because held + bytes could overflow; the first test keeps perUser
    // - bytes from wrapping. With a limit of 100 and 60 held, 40 more pass and 41 are refused.
    if (bytes > perUser || held > perUser - bytes) {
        refusal = "user " + std::to_string(uid) + " holds " + std::to_string(held) +
                  " bytes of frames and calls under way; " + std::to_string(bytes) + " more would pass the limit of " +
                  std::to_string(perUser);
        return false;
    }
    const std::size_t total = total_;
    if (!privileged && (bytes > total || others_ > total - bytes)) {
        refusal = "the users other than root and the service's own hold " + std::to_string(others_) +
                  " bytes of frames and calls under way; " + std::to_string(bytes) + " more would pass the limit of " +
                  std::to_string(total);
        return false;
    }
    // Reached only after both checks, so a refusal changes neither total.
    held_[uid] = held + bytes;
    if (!privileged) others_ += bytes;
    return true;
}

void FrameMemory::Give(std::uint32_t uid, std::size_t bytes) {
    if (bytes == 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = held_.find(uid);
    if (found == held_.end()) return;
    // Capped so that the unsigned totals can't wrap below zero.
    found->second -= std::min(bytes, found->second);
    if (!IsPrivileged(uid)) others_ -= std::min(bytes, others_);
    if (found->second == 0) held_.erase(found);
}

CallMemory::~CallMemory() { Release(); }

// Clearing account_ makes a second call do nothing, and a later Charge returns without counting.
void CallMemory::Release() {
    if (account_ && taken_) account_->Give(taken_);
    account_ = nullptr;
    taken_ = used_ = 0;
}

// Takes at least Step from the account at a time, so many small values don't each go through the
// shared lock. With 10 bytes left, a charge of 30 needs 20 more and asks for the larger of 20 and
// Step; the surplus serves later charges. Without an account nothing is counted.
void CallMemory::Charge(std::size_t bytes) {
    if (!account_) return;
    const std::size_t left = taken_ - used_;
    if (bytes > left) {
        const std::size_t needed = bytes - left;
        std::string refusal;
        std::size_t take = std::max(needed, Step);
        if (!account_->Take(take, refusal)) {
            take = needed;
            // Near the limit a full step may be refused while the bare need still fits, so that is
            // tried next. If the need is a step or more, the first attempt already asked for
            // exactly that.
            if (needed >= Step || !account_->Take(take, refusal))
                throw Exception(RcfError_MessageTooLong,
                                "the call's values would take " + std::to_string(used_ + bytes) +
                                    " bytes once decoded, more than its user's room: " + refusal);
        }
        taken_ += take;
    }
    used_ += bytes;
}

}  // namespace RCF::Detail
