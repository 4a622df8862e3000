#pragma once

#include "CorvaneNetworkProtection/IRule.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/thread/recursive_mutex.hpp>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace CorvaneNetworkProtection {
namespace Detail {

// Rules made from unmatched traffic, oldest first, waiting for the user's verdict: at most one per program path
// (compared exactly) and at most Limit in all, since any local user can make programs that send traffic.
//
// Threads: the firewall's callback thread adds, remote-call threads read and remove; mutex_ guards the list and is
// held only inside each operation, never while a firewall lock is taken.
class PendingRules {
  public:
    static constexpr std::size_t Limit = 1000;

    enum class Offer { Added, AlreadyPending, Full };

    // Appends the rule unless its program already has one pending or the list is full (logged at most once a
    // minute).
    Offer Add(const boost::intrusive_ptr<IRule>& rule);
    // The oldest pending rule, or empty.
    boost::intrusive_ptr<IRule> Front();
    boost::intrusive_ptr<IRule> Find(const std::wstring& processPath);
    // Removes this very object, not an equal one.
    void Remove(const boost::intrusive_ptr<IRule>& rule);

  private:
    boost::recursive_mutex mutex_;
    std::vector<boost::intrusive_ptr<IRule>> rules_;
    std::chrono::steady_clock::time_point lastDropLogged_{};
    bool dropLogged_ = false;
};

}  // namespace Detail
}  // namespace CorvaneNetworkProtection
