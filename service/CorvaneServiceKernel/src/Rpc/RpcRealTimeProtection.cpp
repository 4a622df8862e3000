#include "Rpc/RpcRealTimeProtection.h"

#include "Rpc/StandInServant.h"

#include <utility>

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcRealTimeProtectionImplData>;

RpcRealTimeProtection::RpcRealTimeProtection() = default;

RpcRealTimeProtection::~RpcRealTimeProtection() = default;

void RpcRealTimeProtection::AttachSignals() {}

void RpcRealTimeProtection::SetModules(boost::shared_ptr<Modules> modules) {
    this->modules = std::move(modules);
    AttachSignals();
    EmitSignalIf([](RcfClient<IRpcRealTimeProtectionSignal>& client) { client.Initialized(RCF::Oneway, false); });
}

void RpcRealTimeProtection::InvokeRaw(RCF::Detail::ServerCall& call) {
    Detail::ServeAsStandIn<IRpcRealTimeProtection>(*this, call);
}

}  // namespace CorvaneServiceKernel
