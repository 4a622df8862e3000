#include "Rpc/RpcAvcEngine.h"

#include "Rpc/StandInServant.h"

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcAvcEngineImplData>;

RpcAvcEngine::RpcAvcEngine() = default;

RpcAvcEngine::~RpcAvcEngine() = default;

void RpcAvcEngine::AttachSignals() {}

void RpcAvcEngine::InvokeRaw(RCF::Detail::ServerCall& call) { Detail::ServeAsStandIn<IRpcAvcEngine>(*this, call); }

}  // namespace CorvaneServiceKernel
