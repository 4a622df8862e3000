#include "Rpc/RpcGamingMode.h"

#include "Rpc/StandInServant.h"

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcGamingModeImplData>;

RpcGamingMode::RpcGamingMode() = default;

RpcGamingMode::~RpcGamingMode() = default;

void RpcGamingMode::AttachSignals() {}

void RpcGamingMode::InvokeRaw(RCF::Detail::ServerCall& call) { Detail::ServeAsStandIn<IRpcGamingMode>(*this, call); }

}  // namespace CorvaneServiceKernel
