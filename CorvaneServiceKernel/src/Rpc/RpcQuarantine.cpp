#include "Rpc/RpcQuarantine.h"

#include "Rpc/StandInServant.h"

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcQuarantineImplData>;

RpcQuarantine::RpcQuarantine() = default;

RpcQuarantine::~RpcQuarantine() = default;

void RpcQuarantine::AttachSignals() {}

void RpcQuarantine::InvokeRaw(RCF::Detail::ServerCall& call) { Detail::ServeAsStandIn<IRpcQuarantine>(*this, call); }

}  // namespace CorvaneServiceKernel
