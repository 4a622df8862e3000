/*
 * Reaches the threat-sharing module through the module set for the remote interface, both for the
 * switch's options and for the relay of its changes. The director is looked up afresh on each call
 * and never kept.
 */
#include "Rpc/RpcHalvenet.h"

#include "Modules.h"
#include "Rpc/CallerIdentity.h"
#include "Rpc/ModuleRequired.h"
#include "Rpc/ProtectedChange.h"
#include "Rpc/SettingRelays.h"

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcHalvenetImplData>;

RpcHalvenet::RpcHalvenet() = default;

RpcHalvenet::~RpcHalvenet() = default;

boost::intrusive_ptr<CorvaneHalvenet::IOptions> RpcHalvenet::Options() const {
    const auto director = modules ? modules->Halvenet() : nullptr;
    return director ? director->Options() : nullptr;
}

void RpcHalvenet::AttachSignals() {
    const auto director = modules ? modules->Halvenet() : nullptr;
    if (!director) return;
    const boost::intrusive_ptr<CorvaneHalvenet::ISignals> signals = director->Signals();
    // Without signals the earlier connections in settingChanges_ stay as they are; only the relay
    // call below is handed that vector.
    if (!signals) return;
    // The switch's change, with its new state, to its callback (the table's Announce) in every program.
    Detail::RelaySettingChanges<CorvaneHalvenet::Setting::All>(*this, *signals, settingChanges_);
}

}  // namespace CorvaneServiceKernel
