#include "Rpc/RpcApplication.h"

#include "Rpc/StandInServant.h"

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcApplicationImplData>;

RpcApplication::RpcApplication() = default;

RpcApplication::~RpcApplication() {
    try {
        EmitSignalIf([](RcfClient<IRpcApplicationSignal>& client) { client.Close(RCF::Oneway); });
    } catch (...) {
        // Going away must not fail; a program that missed Close finds its connection closed.
    }
}

void RpcApplication::InvokeRaw(RCF::Detail::ServerCall& call) { Detail::ServeAsStandIn<IRpcApplication>(*this, call); }

}  // namespace CorvaneServiceKernel
