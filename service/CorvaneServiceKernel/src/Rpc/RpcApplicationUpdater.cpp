#include "Rpc/RpcApplicationUpdater.h"

#include "Rpc/StandInServant.h"

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcApplicationUpdaterImplData>;

RpcApplicationUpdater::RpcApplicationUpdater() = default;

RpcApplicationUpdater::~RpcApplicationUpdater() = default;

void RpcApplicationUpdater::AttachSignals() {}

void RpcApplicationUpdater::InvokeRaw(RCF::Detail::ServerCall& call) {
    Detail::ServeAsStandIn<IRpcApplicationUpdater>(*this, call);
}

}  // namespace CorvaneServiceKernel
