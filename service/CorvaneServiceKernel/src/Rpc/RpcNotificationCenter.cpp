#include "Rpc/RpcNotificationCenter.h"

#include "Rpc/StandInServant.h"

#include <utility>

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcNotificationCenterImplData>;

RpcNotificationCenter::RpcNotificationCenter() = default;

RpcNotificationCenter::~RpcNotificationCenter() = default;

void RpcNotificationCenter::SetModules(boost::shared_ptr<Modules> modules) { this->modules = std::move(modules); }

void RpcNotificationCenter::InvokeRaw(RCF::Detail::ServerCall& call) {
    Detail::ServeAsStandIn<IRpcNotificationCenter>(*this, call);
}

}  // namespace CorvaneServiceKernel
