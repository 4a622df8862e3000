#pragma once

#include "CorvaneServiceKernel/IRpcRealTimeProtection.h"
#include "RCF/ServerStub.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

#include <boost/shared_ptr.hpp>

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcRealTimeProtectionImplData>;

// Stands in for the server object of IRpcRealTimeProtection until the object that serves its module takes its place:
// programs identify and open their callback connections as they will then, and every other call is refused
// as not available in this build.
class RpcRealTimeProtection final : public Detail::SignalsEmiterImpl<RpcRealTimeProtectionImplData>,
                                    public RpcRealTimeProtectionImplData,
                                    public RCF::Detail::RawServant {
  public:
    RpcRealTimeProtection();
    ~RpcRealTimeProtection();

    // Connects the module's signals to the callbacks; the stand-in serves no module and connects nothing.
    void AttachSignals();
    // Takes the module set, attaches and tells the connected programs whether the module is there; the stand-in
    // reaches no module, so for the programs it is not (`Initialized` false).
    void SetModules(boost::shared_ptr<Modules> modules);

    void InvokeRaw(RCF::Detail::ServerCall& call) override;
};

}  // namespace CorvaneServiceKernel
