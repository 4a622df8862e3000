#include "Rpc/RpcPinCode.h"

#include "Rpc/StandInServant.h"

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcPinCodeImplData>;

RpcPinCode::RpcPinCode() = default;

RpcPinCode::~RpcPinCode() = default;

void RpcPinCode::AttachSignals() {}

void RpcPinCode::InvokeRaw(RCF::Detail::ServerCall& call) { Detail::ServeAsStandIn<IRpcPinCode>(*this, call); }

}  // namespace CorvaneServiceKernel
