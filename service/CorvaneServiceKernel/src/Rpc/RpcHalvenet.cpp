#include "Rpc/RpcHalvenet.h"

#include "Rpc/StandInServant.h"

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcHalvenetImplData>;

RpcHalvenet::RpcHalvenet() = default;

RpcHalvenet::~RpcHalvenet() = default;

void RpcHalvenet::AttachSignals() {}

void RpcHalvenet::InvokeRaw(RCF::Detail::ServerCall& call) { Detail::ServeAsStandIn<IRpcHalvenet>(*this, call); }

}  // namespace CorvaneServiceKernel
