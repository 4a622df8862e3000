/*
 * Passes reads, changes and change signals of the definitions update schedule through to the
 * scheduler module. Options looks the module up on every call, and the setters and getters
 * generated in the header work on what it returns, so they have to cope with null. AttachSignals
 * fills settingChanges_ with the relays, and returns before touching it when the module or its
 * signals are missing.
 */
#include "Rpc/RpcDefinitionsUpdaterScheduler.h"

#include "Modules.h"
#include "Rpc/CallerIdentity.h"
#include "Rpc/ModuleRequired.h"
#include "Rpc/ProtectedChange.h"
#include "Rpc/SettingRelays.h"

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcDefinitionsUpdaterSchedulerImplData>;

RpcDefinitionsUpdaterScheduler::RpcDefinitionsUpdaterScheduler() = default;

RpcDefinitionsUpdaterScheduler::~RpcDefinitionsUpdaterScheduler() = default;

boost::intrusive_ptr<CorvaneDefinitionsUpdaterScheduler::IOptions> RpcDefinitionsUpdaterScheduler::Options() const {
    const boost::intrusive_ptr<CorvaneDefinitionsUpdaterScheduler::IDirector> scheduler =
        modules ? modules->DefinitionsUpdaterScheduler() : nullptr;
    return scheduler ? scheduler->Options() : nullptr;
}

void RpcDefinitionsUpdaterScheduler::AttachSignals() {
    const boost::intrusive_ptr<CorvaneDefinitionsUpdaterScheduler::IDirector> scheduler =
        modules ? modules->DefinitionsUpdaterScheduler() : nullptr;
    if (!scheduler) return;
    const boost::intrusive_ptr<CorvaneDefinitionsUpdaterScheduler::ISignals> signals = scheduler->Signals();
    if (!signals) return;
    // Each setting's change, with its new value, to its callback (the table's Announce) in every program.
    Detail::RelaySettingChanges<CorvaneDefinitionsUpdaterScheduler::Setting::All>(*this, *signals, settingChanges_);
}

// Asks only for the director, so true does not promise that Options returns something.
bool RpcDefinitionsUpdaterScheduler::Initialized() { return modules && modules->DefinitionsUpdaterScheduler(); }

// A longer interval updates less often.
bool RpcDefinitionsUpdaterScheduler::LengthensInterval(std::uint64_t hours) { return hours > Interval(); }

}  // namespace CorvaneServiceKernel
