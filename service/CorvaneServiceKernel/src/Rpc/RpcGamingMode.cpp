#include "Rpc/RpcGamingMode.h"

#include "Modules.h"
#include "Rpc/CallerIdentity.h"
#include "Rpc/ModuleRequired.h"
#include "Rpc/ProtectedChange.h"

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcGamingModeImplData>;

RpcGamingMode::RpcGamingMode() = default;

RpcGamingMode::~RpcGamingMode() = default;

boost::intrusive_ptr<CorvaneGamingMode::IDirector> RpcGamingMode::GamingMode() const {
    return modules ? modules->GamingMode() : nullptr;
}

void RpcGamingMode::AttachSignals() {
    const boost::intrusive_ptr<CorvaneGamingMode::IDirector> gamingMode = GamingMode();
    if (!gamingMode) return;
    const boost::intrusive_ptr<CorvaneGamingMode::ISignals> signals = gamingMode->Signals();
    if (!signals) return;
    enabled_ = signals->Enabled(Detail::Relay(*this, [](RpcGamingMode& self, bool enabled) {
        self.Emit<IRpcGamingModeSignal::Method::Enabled>(
            [enabled](RcfClient<IRpcGamingModeSignal>& client) { client.Enabled(RCF::Oneway, enabled); });
    }));
}

bool RpcGamingMode::Initialized() { return !!GamingMode(); }

bool RpcGamingMode::Enabled() {
    const boost::intrusive_ptr<CorvaneGamingMode::IDirector> gamingMode = GamingMode();
    if (!gamingMode) return false;
    const boost::intrusive_ptr<CorvaneGamingMode::IOptions> options = gamingMode->Options();
    return options && options->Enabled();
}

// Gaming mode holds back every user's notifications, threat warnings included: only an administrator switches it on.
void RpcGamingMode::Enable(bool enable) {
    const auto gamingMode = Detail::Required(GamingMode(), "gaming mode");
    Detail::Required(gamingMode->Options(), "gaming mode")->Enable(enable);
}

}  // namespace CorvaneServiceKernel
