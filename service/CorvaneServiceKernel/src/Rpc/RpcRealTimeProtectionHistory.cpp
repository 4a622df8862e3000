#include "Rpc/RpcRealTimeProtectionHistory.h"

#include "Rpc/StandInServant.h"

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcRealTimeProtectionHistoryImplData>;

RpcRealTimeProtectionHistory::RpcRealTimeProtectionHistory() = default;

RpcRealTimeProtectionHistory::~RpcRealTimeProtectionHistory() = default;

void RpcRealTimeProtectionHistory::AttachSignals() {}

void RpcRealTimeProtectionHistory::InvokeRaw(RCF::Detail::ServerCall& call) {
    Detail::ServeAsStandIn<IRpcRealTimeProtectionHistory>(*this, call);
}

}  // namespace CorvaneServiceKernel
