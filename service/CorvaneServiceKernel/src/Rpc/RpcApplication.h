#pragma once

#include "CorvaneServiceKernel/IRpcApplication.h"
#include "RCF/ServerStub.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcApplicationImplData>;

// Stands in for the server object of IRpcApplication until the object that serves its module takes its place:
// programs identify and open their callback connections as they will then, and every other call is refused
// as not available in this build.
// Going away, it tells every connected program that the service closes (`Close`), over the callback connections
// that its server leaves open when it stops.
class RpcApplication final : public Detail::SignalsEmiterImpl<RpcApplicationImplData>,
                             public RpcApplicationImplData,
                             public RCF::Detail::RawServant {
  public:
    RpcApplication();
    ~RpcApplication();

    void InvokeRaw(RCF::Detail::ServerCall& call) override;
};

}  // namespace CorvaneServiceKernel
