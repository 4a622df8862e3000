#include "Rpc/RpcHalvenet.h"

#include "Modules.h"
#include "Rpc/CallerIdentity.h"
#include "Rpc/ModuleRequired.h"
#include "Rpc/ProtectedChange.h"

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
    if (!signals) return;
    enabled_ = signals->Enabled(Detail::Relay(*this, [](RpcHalvenet& self, bool enabled) {
        self.Emit<IRpcHalvenetSignal::Method::Enabled>(
            [enabled](RcfClient<IRpcHalvenetSignal>& client) { client.Enabled(RCF::Oneway, enabled); });
    }));
}

bool RpcHalvenet::Enabled() {
    const auto options = Options();
    return options && options->Enabled();
}

void RpcHalvenet::Enable(bool enable) { Detail::Required(Options(), "threat sharing")->Enable(enable); }

}  // namespace CorvaneServiceKernel
