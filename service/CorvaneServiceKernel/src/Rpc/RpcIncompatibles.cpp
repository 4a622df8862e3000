#include "Rpc/RpcIncompatibles.h"

#include "Rpc/StandInServant.h"

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcIncompatiblesImplData>;

RpcIncompatibles::RpcIncompatibles() = default;

RpcIncompatibles::~RpcIncompatibles() = default;

void RpcIncompatibles::InvokeRaw(RCF::Detail::ServerCall& call) {
    Detail::ServeAsStandIn<IRpcIncompatibles>(*this, call);
}

}  // namespace CorvaneServiceKernel
