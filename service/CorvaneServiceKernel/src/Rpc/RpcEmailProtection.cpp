#include "Rpc/RpcEmailProtection.h"

#include "Rpc/StandInServant.h"

#include <utility>

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcEmailProtectionImplData>;

RpcEmailProtection::RpcEmailProtection() = default;

RpcEmailProtection::~RpcEmailProtection() = default;

void RpcEmailProtection::AttachSignals() {}

void RpcEmailProtection::SetModules(boost::shared_ptr<Modules> modules) {
    this->modules = std::move(modules);
    AttachSignals();
    EmitSignalIf([](RcfClient<IRpcEmailProtectionSignal>& client) { client.Initialized(RCF::Oneway, false); });
}

void RpcEmailProtection::InvokeRaw(RCF::Detail::ServerCall& call) {
    Detail::ServeAsStandIn<IRpcEmailProtection>(*this, call);
}

}  // namespace CorvaneServiceKernel
