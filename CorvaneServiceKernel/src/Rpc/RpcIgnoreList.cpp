#include "Rpc/RpcIgnoreList.h"

#include "Rpc/StandInServant.h"

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcIgnoreListImplData>;

RpcIgnoreList::RpcIgnoreList() = default;

RpcIgnoreList::~RpcIgnoreList() = default;

void RpcIgnoreList::AttachSignals() {}

void RpcIgnoreList::InvokeRaw(RCF::Detail::ServerCall& call) { Detail::ServeAsStandIn<IRpcIgnoreList>(*this, call); }

}  // namespace CorvaneServiceKernel
