#pragma once

#include "CorvaneServiceKernel/IRpcFeedback.h"
#include "RCF/ServerStub.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcFeedbackImplData>;

// Stands in for the server object of IRpcFeedback until the object that serves its module takes its place:
// programs identify and open their callback connections as they will then, and every other call is refused
// as not available in this build.
class RpcFeedback final : public Detail::SignalsEmiterImpl<RpcFeedbackImplData>,
                          public RpcFeedbackImplData,
                          public RCF::Detail::RawServant {
  public:
    RpcFeedback();
    ~RpcFeedback();

    // Connects the module's signals to the callbacks; the stand-in serves no module and connects nothing.
    void AttachSignals();

    void InvokeRaw(RCF::Detail::ServerCall& call) override;
};

}  // namespace CorvaneServiceKernel
