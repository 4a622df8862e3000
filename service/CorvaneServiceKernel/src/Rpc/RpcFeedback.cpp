#include "Rpc/RpcFeedback.h"

#include "Rpc/StandInServant.h"

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcFeedbackImplData>;

RpcFeedback::RpcFeedback() = default;

RpcFeedback::~RpcFeedback() = default;

void RpcFeedback::AttachSignals() {}

void RpcFeedback::InvokeRaw(RCF::Detail::ServerCall& call) { Detail::ServeAsStandIn<IRpcFeedback>(*this, call); }

}  // namespace CorvaneServiceKernel
