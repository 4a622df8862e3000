#pragma once

#include "CorvaneServiceKernel/IRpcNetworkProtection.h"
#include "RCF/ServerStub.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcNetworkProtectionImplData>;

// Stands in for the server object of IRpcNetworkProtection until the object that serves its module takes its place:
// programs identify and open their callback connections as they will then, and every other call is refused
// as not available in this build.
class RpcNetworkProtection final : public Detail::SignalsEmiterImpl<RpcNetworkProtectionImplData>,
                                   public RpcNetworkProtectionImplData,
                                   public RCF::Detail::RawServant {
  public:
    RpcNetworkProtection();
    ~RpcNetworkProtection();

    // Connects the module's signals to the callbacks; the stand-in serves no module and connects nothing.
    void AttachSignals();

    void InvokeRaw(RCF::Detail::ServerCall& call) override;
};

}  // namespace CorvaneServiceKernel
