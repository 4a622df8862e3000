#pragma once

#include "CorvaneServiceKernel/IRpcIncompatibles.h"
#include "RCF/ServerStub.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcIncompatiblesImplData>;

// Stands in for the server object of IRpcIncompatibles until the object that serves its module takes its place:
// programs identify and open their callback connections as they will then, and every other call is refused
// as not available in this build.
class RpcIncompatibles final : public Detail::SignalsEmiterImpl<RpcIncompatiblesImplData>,
                               public RpcIncompatiblesImplData,
                               public RCF::Detail::RawServant {
  public:
    RpcIncompatibles();
    ~RpcIncompatibles();

    void InvokeRaw(RCF::Detail::ServerCall& call) override;
};

}  // namespace CorvaneServiceKernel
