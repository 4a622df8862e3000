#include "Rpc/RpcReset.h"

#include "Rpc/StandInServant.h"

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcResetImplData>;

RpcReset::RpcReset() = default;

RpcReset::~RpcReset() = default;

void RpcReset::AttachSignals() {}

void RpcReset::InvokeRaw(RCF::Detail::ServerCall& call) { Detail::ServeAsStandIn<IRpcReset>(*this, call); }

}  // namespace CorvaneServiceKernel
