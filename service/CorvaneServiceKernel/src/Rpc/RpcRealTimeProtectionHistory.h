#pragma once

#include "CorvaneServiceKernel/IRpcRealTimeProtectionHistory.h"
#include "RCF/ServerStub.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcRealTimeProtectionHistoryImplData>;

// Stands in for the server object of IRpcRealTimeProtectionHistory until the object that serves its module takes its
// place: programs identify and open their callback connections as they will then, and every other call is refused as
// not available in this build.
class RpcRealTimeProtectionHistory final : public Detail::SignalsEmiterImpl<RpcRealTimeProtectionHistoryImplData>,
                                           public RpcRealTimeProtectionHistoryImplData,
                                           public RCF::Detail::RawServant {
  public:
    RpcRealTimeProtectionHistory();
    ~RpcRealTimeProtectionHistory();

    // Connects the module's signals to the callbacks; the stand-in serves no module and connects nothing.
    void AttachSignals();

    void InvokeRaw(RCF::Detail::ServerCall& call) override;
};

}  // namespace CorvaneServiceKernel
