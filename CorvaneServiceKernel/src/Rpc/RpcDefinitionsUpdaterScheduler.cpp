#include "Rpc/RpcDefinitionsUpdaterScheduler.h"

#include "Rpc/StandInServant.h"

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcDefinitionsUpdaterSchedulerImplData>;

RpcDefinitionsUpdaterScheduler::RpcDefinitionsUpdaterScheduler() = default;

RpcDefinitionsUpdaterScheduler::~RpcDefinitionsUpdaterScheduler() = default;

void RpcDefinitionsUpdaterScheduler::AttachSignals() {}

void RpcDefinitionsUpdaterScheduler::InvokeRaw(RCF::Detail::ServerCall& call) {
    Detail::ServeAsStandIn<IRpcDefinitionsUpdaterScheduler>(*this, call);
}

}  // namespace CorvaneServiceKernel
