#include "Rpc/RpcScannerScheduler.h"

#include "Rpc/StandInServant.h"

#include <utility>

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcScannerSchedulerImplData>;

RpcScannerScheduler::RpcScannerScheduler() = default;

RpcScannerScheduler::~RpcScannerScheduler() = default;

void RpcScannerScheduler::AttachSignals() {}

void RpcScannerScheduler::SetModules(boost::shared_ptr<Modules> modules) {
    // The modules are stored before AttachSignals and the signal, so both run with the new modules
    // in place.
    this->modules = std::move(modules);
    AttachSignals();
    EmitSignalIf([](RcfClient<IRpcScannerSchedulerSignal>& client) { client.Initialized(RCF::Oneway, false); });
}

void RpcScannerScheduler::InvokeRaw(RCF::Detail::ServerCall& call) {
    Detail::ServeAsStandIn<IRpcScannerScheduler>(*this, call);
}

}  // namespace CorvaneServiceKernel
