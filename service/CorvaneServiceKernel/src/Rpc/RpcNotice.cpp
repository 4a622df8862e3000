#include "Rpc/RpcNotice.h"

#include "Rpc/StandInServant.h"

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcNoticeImplData>;

RpcNotice::RpcNotice() = default;

RpcNotice::~RpcNotice() = default;

void RpcNotice::AttachSignals() {}

void RpcNotice::InvokeRaw(RCF::Detail::ServerCall& call) { Detail::ServeAsStandIn<IRpcNotice>(*this, call); }

}  // namespace CorvaneServiceKernel
