#pragma once

#include "FwFunctions.h"

#include <boost/shared_ptr.hpp>

namespace CorvaneNetworkProtection {
namespace Detail {

// One of the firewall library's lock pairs, held for the length of a scope: locked when made, unlocked exactly
// once when the scope ends, however it ends. It keeps the core and the entry points alive while it is held, so
// neither can go before the unlock. A local object of one operation: never copied or stored.
template <class Pair>
class FwScopedLock {
  public:
    FwScopedLock(boost::shared_ptr<void> core, boost::shared_ptr<FwFunctions> functions)
        : core_(std::move(core)), functions_(std::move(functions)) {
        (*(functions_.get()->*Pair::Lock()))(core_.get());
    }
    ~FwScopedLock() {
        (*(functions_.get()->*Pair::Unlock()))(core_.get());
        functions_.reset();
        core_.reset();
    }
    FwScopedLock(const FwScopedLock&) = delete;
    FwScopedLock& operator=(const FwScopedLock&) = delete;

  private:
    boost::shared_ptr<void> core_;
    boost::shared_ptr<FwFunctions> functions_;
};

#define CORVANE_FW_LOCK_PAIR(Name)                                                   \
    struct Name##Pair {                                                              \
        static constexpr auto Lock() { return &FwFunctions::FwCore_Lock##Name; }     \
        static constexpr auto Unlock() { return &FwFunctions::FwCore_Unlock##Name; } \
    };

CORVANE_FW_LOCK_PAIR(Settings)
CORVANE_FW_LOCK_PAIR(Adapters)
CORVANE_FW_LOCK_PAIR(Profiles)
CORVANE_FW_LOCK_PAIR(Rules)
#undef CORVANE_FW_LOCK_PAIR

typedef FwScopedLock<SettingsPair> SettingsLock;
typedef FwScopedLock<AdaptersPair> AdaptersLock;
typedef FwScopedLock<ProfilesPair> ProfilesLock;
typedef FwScopedLock<RulesPair> RulesLock;

}  // namespace Detail
}  // namespace CorvaneNetworkProtection
