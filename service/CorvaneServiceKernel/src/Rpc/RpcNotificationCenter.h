#pragma once

#include "CorvaneServiceKernel/IRpcNotificationCenter.h"
#include "RCF/ServerStub.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

#include <boost/shared_ptr.hpp>

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcNotificationCenterImplData>;

// Stands in for the server object of IRpcNotificationCenter until the object that serves its module takes its place:
// programs identify and open their callback connections as they will then, and every other call is refused
// as not available in this build.
class RpcNotificationCenter final : public Detail::SignalsEmiterImpl<RpcNotificationCenterImplData>,
                                    public RpcNotificationCenterImplData,
                                    public RCF::Detail::RawServant {
  public:
    RpcNotificationCenter();
    ~RpcNotificationCenter();

    // Takes the module set; the notification center that lives on it comes with the object that serves it.
    void SetModules(boost::shared_ptr<Modules> modules);

    void InvokeRaw(RCF::Detail::ServerCall& call) override;
};

}  // namespace CorvaneServiceKernel
