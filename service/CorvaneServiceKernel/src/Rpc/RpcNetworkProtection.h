#pragma once

#include "CorvaneNetworkProtection/IDirector.h"
#include "CorvaneServiceKernel/IRpcNetworkProtection.h"
#include "Rpc/MethodGuard.h"
#include "Rpc/ModuleRequired.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcNetworkProtectionImplData>;

// The server object of IRpcNetworkProtection: the firewall's switches and default action, adapters with their
// profiles, rules, and the questions about programs whose traffic matched no rule. Reads go to the module on every
// call, rules and profiles converted field by field; every change waits for the PIN lock, and a change that lowers
// protection (any change of rules, profiles or the default action among them) is refused to a caller outside the
// administrators first. The module's nine signals go to every recorded program.
//
// Threads: the methods run on the interface server's threads, queued changes on the PIN lock's action worker, the
// relays on whichever thread raised the signal (the PIN lock's worker, the firewall core's own threads). The
// connections change only in AttachSignals (before the object serves).
class RpcNetworkProtection final : public Detail::SignalsEmiterImpl<RpcNetworkProtectionImplData>,
                                   public RpcNetworkProtectionImplData,
                                   public boost::enable_shared_from_this<RpcNetworkProtection> {
  public:
    RpcNetworkProtection();
    ~RpcNetworkProtection();

    // Connects the module's signals to the callbacks, each replacing its earlier connection; nothing without the
    // module.
    void AttachSignals();

    // Whether the firewall engine is installed; the module plays no part.
    bool Installed();
    bool Initialized();
    // The settings' setters and getters, made from the module's table (CorvaneNetworkProtection/Settings.h) over
    // ReadSetting and WriteSetting. Every change of the default action, the profiles and the rules can open or close
    // the firewall for every user, so all of them are kept to administrators, whatever they change to (the rows).
    CORVANE_NETWORKPROTECTION_SETTINGS(CORVANE_SETTING_BODIES, _)
    // The lists and the profile are appended to (the profile's first three fields overwritten) and go back as they
    // came without the module.
    void QueryAdapters(std::int32_t first, std::int32_t limit, std::vector<Adapter>& adapters);
    void SetProfile(const Profile& profile);
    void GetProfile(const std::string& adapterName, Profile& profile);
    void QueryRules(std::int32_t first, std::int32_t limit, std::vector<Rule>& rules);
    void AddRule(const Rule& rule);
    bool GetPendingRule(std::wstring& path);
    void SetPendingRuleAction(const std::wstring& path, bool allow);
    void EditRule(std::int32_t index, const Rule& rule);
    void RemoveRule(std::int32_t index);

    // The rows' checks of what the firewall cannot take (error 38 with its reason), before a change is queued:
    // queued, it would be dropped in the module after the call had answered success.
    void CheckProfile(const Profile& profile);
    void CheckRule(const Rule& rule);
    void CheckEditedRule(std::int32_t index, const Rule& rule);

  private:
    // The module's profile object filled from the record; none without the module.
    boost::intrusive_ptr<CorvaneNetworkProtection::IProfile> ProfileObject(const Profile& profile) const;
    boost::intrusive_ptr<CorvaneNetworkProtection::IDirector> Director() const;
    // The settings' reads through the module's director, and their changes, or "feature not available" (39)
    // without it.
    CORVANE_SETTINGS_THROUGH(Director(), "network protection")

    // One a setting of the table, in row order: each carries its new value on to its callback.
    std::vector<boost::signals2::scoped_connection> settingChanges_;
    boost::signals2::scoped_connection adapterChanged_;
    boost::signals2::scoped_connection profileChanged_;
    boost::signals2::scoped_connection rulesChanged_;
    boost::signals2::scoped_connection pendingVerdictRuleAvailable_;
};

}  // namespace CorvaneServiceKernel

CORVANE_METHOD_GUARD_RULES(NetworkProtection)
