#include "Rpc/RpcTime.h"

#include "Rpc/StandInServant.h"

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcTimeImplData>;

RpcTime::RpcTime() = default;

RpcTime::~RpcTime() = default;

void RpcTime::AttachSignals() {}

void RpcTime::InvokeRaw(RCF::Detail::ServerCall& call) { Detail::ServeAsStandIn<IRpcTime>(*this, call); }

}  // namespace CorvaneServiceKernel
