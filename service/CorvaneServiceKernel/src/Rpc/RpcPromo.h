#pragma once

#include "CorvaneServiceKernel/IRpcPromo.h"
#include "RCF/ServerStub.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcPromoImplData>;

// Stands in for the server object of IRpcPromo until the object that serves its module takes its place:
// programs identify and open their callback connections as they will then, and every other call is refused
// as not available in this build.
class RpcPromo final : public Detail::SignalsEmiterImpl<RpcPromoImplData>,
                       public RpcPromoImplData,
                       public RCF::Detail::RawServant {
  public:
    RpcPromo();
    ~RpcPromo();

    // Connects the module's signals to the callbacks; the stand-in serves no module and connects nothing.
    void AttachSignals();

    void InvokeRaw(RCF::Detail::ServerCall& call) override;
};

}  // namespace CorvaneServiceKernel
