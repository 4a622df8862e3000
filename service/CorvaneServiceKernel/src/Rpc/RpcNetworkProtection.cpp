#include "Rpc/RpcNetworkProtection.h"

#include "Rpc/StandInServant.h"

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcNetworkProtectionImplData>;

RpcNetworkProtection::RpcNetworkProtection() = default;

RpcNetworkProtection::~RpcNetworkProtection() = default;

void RpcNetworkProtection::AttachSignals() {}

void RpcNetworkProtection::InvokeRaw(RCF::Detail::ServerCall& call) {
    Detail::ServeAsStandIn<IRpcNetworkProtection>(*this, call);
}

}  // namespace CorvaneServiceKernel
