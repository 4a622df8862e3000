#include "Rpc/RpcDefinitionsUpdater.h"

#include "Rpc/StandInServant.h"

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcDefinitionsUpdaterImplData>;

RpcDefinitionsUpdater::RpcDefinitionsUpdater() = default;

RpcDefinitionsUpdater::~RpcDefinitionsUpdater() = default;

void RpcDefinitionsUpdater::AttachSignals() {}

void RpcDefinitionsUpdater::InvokeRaw(RCF::Detail::ServerCall& call) {
    Detail::ServeAsStandIn<IRpcDefinitionsUpdater>(*this, call);
}

}  // namespace CorvaneServiceKernel
