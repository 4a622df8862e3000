/*
 * Holds rules that wait for a verdict in a bounded list in order of arrival. Add refuses a second
 * rule for the same path and any rule beyond Limit, telling the caller which case it was. Front
 * and Find only look, so a rule stays pending until it is given to Remove.
 */
#include "PendingRules.h"

#include "Log.h"
#include "StringHelper/LoggedPath.h"
#include "TimeHelper/Clock.h"

#include <boost/thread/lock_guard.hpp>

#include <algorithm>

namespace CorvaneNetworkProtection {
namespace Detail {

namespace {
// The mutex must be recursive because Add calls Find while already holding it.
typedef boost::lock_guard<boost::recursive_mutex> PendingLock;
}

PendingRules::Offer PendingRules::Add(const boost::intrusive_ptr<IRule>& rule) {
    PendingLock lock(mutex_);
    // Checked before the limit, so a program already waiting gets AlreadyPending even when the
    // list is full.
    if (Find(rule->Process()->Path())) return Offer::AlreadyPending;
    if (rules_.size() >= Limit) {
        const auto now = TimeHelper::Clock::System()->Steady();
        // The flag lets the first drop be logged whatever the clock reads. Drops at 0, 30 and 61
        // seconds log the first and the third.
        if (!dropLogged_ || now - lastDropLogged_ >= std::chrono::minutes(1)) {
            dropLogged_ = true;
            lastDropLogged_ = now;
            CORVANE_NP_LOG(Logger::LevelWarning, L"Too many rules wait for a verdict ("
                                                     << Limit << L"); further programs are not offered. Path: "
                                                     << StringHelper::LoggedPath(rule->Process()->Path()));
        }
        return Offer::Full;
    }
    rules_.push_back(rule);
    return Offer::Added;
}

boost::intrusive_ptr<IRule> PendingRules::Front() {
    PendingLock lock(mutex_);
    if (rules_.empty()) return nullptr;
    return rules_.front();
}

boost::intrusive_ptr<IRule> PendingRules::Find(const std::wstring& processPath) {
    PendingLock lock(mutex_);
    const auto found = std::find_if(rules_.begin(), rules_.end(), [&](const boost::intrusive_ptr<IRule>& rule) {
        return rule->Process()->Path() == processPath;
    });
    return found == rules_.end() ? nullptr : *found;
}

void PendingRules::Remove(const boost::intrusive_ptr<IRule>& rule) {
    PendingLock lock(mutex_);
    // Pointers are compared, and a rule no longer in the list is ignored.
    const auto found = std::find(rules_.begin(), rules_.end(), rule);
    if (found != rules_.end()) rules_.erase(found);
}

}  // namespace Detail
}  // namespace CorvaneNetworkProtection
