#pragma once

#include <cstdint>
#include <set>
#include <utility>

namespace CorvaneCommon {

// Who a module's event is for, carried with the event from its cause (the requests it answers) to the kernel's
// relay, which sends it to those programs only. A relay never works out the audience from what it saw of the
// requests itself: two requests merged into one event would leave it with the second one's users, or with none.
// Every program is a choice the event's cause makes and says (the service's own request); an empty set of users is
// no one, never everyone.
struct Recipients {
    bool everyone = false;
    std::set<std::uint32_t> users;

    static Recipients Everyone() {
        Recipients all;
        all.everyone = true;
        return all;
    }
    static Recipients User(std::uint32_t uid) {
        Recipients one;
        one.users.insert(uid);
        return one;
    }

    bool None() const { return !everyone && users.empty(); }
    bool Includes(std::uint32_t uid) const { return everyone || users.count(uid) != 0; }
    // Whether everyone `other` is for is among these already.
    bool Covers(const Recipients& other) const {
        if (everyone) return true;
        if (other.everyone) return false;
        for (const std::uint32_t uid : other.users)
            if (users.count(uid) == 0) return false;
        return true;
    }
    void Add(const Recipients& other) {
        everyone = everyone || other.everyone;
        users.insert(other.users.begin(), other.users.end());
    }
    // These, leaving none behind.
    Recipients Take() { return std::exchange(*this, Recipients()); }
};

}  // namespace CorvaneCommon
