#pragma once

#include "RCF/Exception.h"
#include "RCF/Interface.h"
#include "RCF/ScriptedServant.h"
#include "RCF/ServerStub.h"

#include <cstdint>
#include <string>
#include <utility>

namespace CorvaneServiceKernel {
namespace Detail {

// How a stand-in server object serves its interface until the object that serves its module takes its place:
// method 0 (Identify) goes to the object, so programs identify and open their callback connections as they
// will later; every other declared method is refused with the "feature not available" error, so that no
// program takes a request that nothing carried out for done. An id the interface does not declare fails as on
// any server (unknown method).
template <class Interface, class Object>
void ServeAsStandIn(Object& object, RCF::Detail::ServerCall& call) {
    typedef typename Interface::RcfClientT Client;
    static const RCF::Detail::DefaultReplyFunction* const declared =
        RCF::Detail::MakeDefaultReplies<Client>(std::make_index_sequence<RCF::Detail::MaxMethodId + 1>());
    const std::int32_t methodId = call.MethodId();
    if (methodId == 0) {
        Client::rcfInvoke(RCF::Detail::MethodId<0>(), object, call);
    } else if (methodId > 0 && methodId <= RCF::Detail::MaxMethodId && declared[methodId]) {
        throw RCF::Exception(RCF::RcfError_FeatureNotAvailable, "method " + std::to_string(methodId) + " of \"" +
                                                                    call.InterfaceName() +
                                                                    "\" is not available in this build");
    } else {
        RCF::Detail::ThrowUnknownMethod(call.InterfaceName(), methodId);
    }
}

}  // namespace Detail
}  // namespace CorvaneServiceKernel
