/*
 * Ties the gaming mode module to its remote interface. Each lookup walks from the module set to
 * the director and on to its options or signals, and stops with an empty pointer at the first
 * missing link. AttachSignals uses that walk to relay switch changes outward.
 */
#include "Rpc/RpcGamingMode.h"

#include "Modules.h"
#include "Rpc/CallerIdentity.h"
#include "Rpc/ModuleRequired.h"
#include "Rpc/ProtectedChange.h"
#include "Rpc/SettingRelays.h"

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcGamingModeImplData>;

RpcGamingMode::RpcGamingMode() = default;

RpcGamingMode::~RpcGamingMode() = default;

boost::intrusive_ptr<CorvaneGamingMode::IDirector> RpcGamingMode::GamingMode() const {
    return modules ? modules->GamingMode() : nullptr;
}

void RpcGamingMode::AttachSignals() {
    const boost::intrusive_ptr<CorvaneGamingMode::IDirector> gamingMode = GamingMode();
    // Returning here or below leaves settingChanges_ untouched, so connections made by an earlier
    // call stay in place.
    if (!gamingMode) return;
    const boost::intrusive_ptr<CorvaneGamingMode::ISignals> signals = gamingMode->Signals();
    if (!signals) return;
    // The switch's change, with its new state, to its callback (the table's Announce) in every program.
    Detail::RelaySettingChanges<CorvaneGamingMode::Setting::All>(*this, *signals, settingChanges_);
}

boost::intrusive_ptr<CorvaneGamingMode::IOptions> RpcGamingMode::Options() const {
    const boost::intrusive_ptr<CorvaneGamingMode::IDirector> gamingMode = GamingMode();
    return gamingMode ? gamingMode->Options() : nullptr;
}

// True once the director exists, even with the switch off.
bool RpcGamingMode::Initialized() { return !!GamingMode(); }

}  // namespace CorvaneServiceKernel
