#pragma once

#include "CorvaneServiceKernel/IRpcTime.h"
#include "RCF/ServerStub.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcTimeImplData>;

// Stands in for the server object of IRpcTime until the object that serves its module takes its place:
// programs identify and open their callback connections as they will then, and every other call is refused
// as not available in this build.
class RpcTime final : public Detail::SignalsEmiterImpl<RpcTimeImplData>,
                      public RpcTimeImplData,
                      public RCF::Detail::RawServant {
  public:
    RpcTime();
    ~RpcTime();

    // Connects the module's signals to the callbacks; the stand-in serves no module and connects nothing.
    void AttachSignals();

    void InvokeRaw(RCF::Detail::ServerCall& call) override;
};

}  // namespace CorvaneServiceKernel
