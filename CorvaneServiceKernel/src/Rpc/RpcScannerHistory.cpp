#include "Rpc/RpcScannerHistory.h"

#include "Rpc/StandInServant.h"

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcScannerHistoryImplData>;

RpcScannerHistory::RpcScannerHistory() = default;

RpcScannerHistory::~RpcScannerHistory() = default;

void RpcScannerHistory::AttachSignals() {}

void RpcScannerHistory::InvokeRaw(RCF::Detail::ServerCall& call) {
    Detail::ServeAsStandIn<IRpcScannerHistory>(*this, call);
}

}  // namespace CorvaneServiceKernel
