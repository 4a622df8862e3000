#include "Rpc/RpcWebProtection.h"

#include "Rpc/StandInServant.h"

#include <utility>

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcWebProtectionImplData>;

RpcWebProtection::RpcWebProtection() = default;

RpcWebProtection::~RpcWebProtection() = default;

void RpcWebProtection::AttachSignals() {}

void RpcWebProtection::SetModules(boost::shared_ptr<Modules> modules) {
    this->modules = std::move(modules);
    AttachSignals();
    EmitSignalIf([](RcfClient<IRpcWebProtectionSignal>& client) { client.Initialized(RCF::Oneway, false); });
}

void RpcWebProtection::InvokeRaw(RCF::Detail::ServerCall& call) {
    Detail::ServeAsStandIn<IRpcWebProtection>(*this, call);
}

}  // namespace CorvaneServiceKernel
