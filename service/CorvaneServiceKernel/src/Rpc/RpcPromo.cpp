#include "Rpc/RpcPromo.h"

#include "Rpc/StandInServant.h"

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcPromoImplData>;

RpcPromo::RpcPromo() = default;

RpcPromo::~RpcPromo() = default;

void RpcPromo::AttachSignals() {}

void RpcPromo::InvokeRaw(RCF::Detail::ServerCall& call) { Detail::ServeAsStandIn<IRpcPromo>(*this, call); }

}  // namespace CorvaneServiceKernel
