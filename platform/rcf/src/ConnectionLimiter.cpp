/*
 * Counts connections by user and hands out each place as a shared_ptr whose deleter calls Release,
 * so dropping the last copy gives the place back. TryAcquire checks and counts under one hold of
 * mutex_, so two threads can't both get the last place.
 */
#include "ConnectionLimiter.h"

#include <sys/resource.h>
#include <unistd.h>

namespace RCF::Detail {

ConnectionLimiter& ConnectionLimiter::Instance() {
    static ConnectionLimiter* limiter = new ConnectionLimiter(::geteuid());
    return *limiter;
}

ConnectionLimiter::ConnectionLimiter(std::uint32_t ownUser) : ownUser_(ownUser) {}

std::size_t ConnectionLimiter::DescriptorLimit() const {
    if (const std::size_t set = descriptorLimit_) return set;
    rlimit limit{};
    // SIZE_MAX stands for no limit.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
    return static_cast<std::size_t>(limit.rlim_cur);
}

std::shared_ptr<void> ConnectionLimiter::TryAcquire(std::uint32_t uid, std::string& refusal) {
    const bool privileged = IsPrivileged(uid);
    const std::size_t descriptors = privileged ? 0 : DescriptorLimit();
    std::lock_guard<std::mutex> lock(mutex_);
    // Adds a zero entry for a new user; the refusals below erase it again, so refused users don't
    // pile up in the map.
    std::size_t& count = counts_[uid];
    if (count >= limitPerUser_) {
        refusal = "user " + std::to_string(uid) + " already holds " + std::to_string(count) +
                  " connections, the most allowed";
        if (count == 0) counts_.erase(uid);
        return nullptr;
    }
    if (!privileged) {
        const std::size_t reserve = reserve_;
        // Keeps the unsigned subtraction from wrapping: 1024 descriptors with a reserve of 256
        // allow 768, while 200 allow none.
        const std::size_t allowed = descriptors > reserve ? descriptors - reserve : 0;
        if (others_ >= allowed) {
            refusal = "the users other than root and the service's own hold " + std::to_string(others_) +
                      " connections, the most allowed beside the " + std::to_string(reserve) +
                      " descriptors kept for those two";
            if (count == 0) counts_.erase(uid);
            return nullptr;
        }
        ++others_;
    }
    ++count;
    // The pointer owns no memory, only the duty to call Release, so the limiter must outlive its
    // tokens.
    return std::shared_ptr<void>(this, [this, uid](void*) { Release(uid); });
}

void ConnectionLimiter::Release(std::uint32_t uid) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = counts_.find(uid);
    if (found == counts_.end()) return;
    if (!IsPrivileged(uid)) --others_;
    if (--found->second == 0) counts_.erase(found);
}

}  // namespace RCF::Detail
