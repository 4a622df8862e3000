#include "Rpc/RpcScanner.h"

#include "Rpc/StandInServant.h"

#include <utility>

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcScannerImplData>;

RpcScanner::RpcScanner() = default;

RpcScanner::~RpcScanner() = default;

void RpcScanner::AttachSignals() {}

void RpcScanner::SetModules(boost::shared_ptr<Modules> modules) {
    this->modules = std::move(modules);
    AttachSignals();
    // One-way, so the servant does not wait for a client's reply.
    EmitSignalIf([](RcfClient<IRpcScannerSignal>& client) { client.Initialized(RCF::Oneway, false); });
}

void RpcScanner::InvokeRaw(RCF::Detail::ServerCall& call) { Detail::ServeAsStandIn<IRpcScanner>(*this, call); }

}  // namespace CorvaneServiceKernel
