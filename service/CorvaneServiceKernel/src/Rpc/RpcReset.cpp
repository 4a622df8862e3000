#include "Rpc/RpcReset.h"

#include "Modules.h"
#include "Rpc/CallerIdentity.h"
#include "Rpc/ModuleRequired.h"
#include "Rpc/ProtectedChange.h"

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcResetImplData>;

namespace {
typedef RcfClient<IRpcResetSignal> Client;
}

RpcReset::RpcReset() = default;

RpcReset::~RpcReset() = default;

boost::intrusive_ptr<CorvaneReset::IDirector> RpcReset::Coordinator() const {
    return modules ? modules->Reset() : nullptr;
}

void RpcReset::AttachSignals() {
    const boost::intrusive_ptr<CorvaneReset::IDirector> coordinator = Coordinator();
    if (!coordinator) return;
    const boost::intrusive_ptr<CorvaneReset::ISignals> signals = coordinator->Signals();
    if (!signals) return;
    resetStarted_ = signals->ResetStarted(Detail::Relay(*this, [](RpcReset& self) {
        self.Emit<IRpcResetSignal::Method::ResetStarted>([](Client& client) { client.ResetStarted(RCF::Oneway); });
    }));
    resetting_ = signals->Resetting(Detail::Relay(*this, [](RpcReset& self) {
        self.Emit<IRpcResetSignal::Method::Resetting>([](Client& client) { client.Resetting(RCF::Oneway); });
    }));
    resetFinished_ = signals->ResetFinished(Detail::Relay(*this, [](RpcReset& self) {
        self.Emit<IRpcResetSignal::Method::ResetFinished>([](Client& client) { client.ResetFinished(RCF::Oneway); });
    }));
}

// The reset clears every protection setting, the quarantine and the reports, the PIN lock's own included. It runs
// here, on the PIN lock's action runner, so that a part that could not be reset (a full disk) reaches the
// requester as a failed change.
void RpcReset::Reset() { Detail::Required(Coordinator(), "the reset")->ResetNow(); }

}  // namespace CorvaneServiceKernel
