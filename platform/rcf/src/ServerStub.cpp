/*
 * Sets up the context of one served call and raises the error for method ids that an interface
 * lacks.
 */
#include "RCF/ServerStub.h"

#include "RCF/Exception.h"

namespace RCF::Detail {

// The reply may be null: replyArchive_ then writes into discarded_, so it has a target either way.
ServerCall::ServerCall(SF::Archive& arguments, std::string* reply, RcfSession& session,
                       const std::string& interfaceName, std::int32_t methodId)
    : arguments_(arguments),
      reply_(reply),
      replyArchive_(reply ? *reply : discarded_),
      session_(session),
      interfaceName_(interfaceName),
      methodId_(methodId) {}

void ThrowUnknownMethod(const std::string& interfaceName, std::int32_t methodId) {
    throw Exception(RcfError_UnknownFunction,
                    "unknown method id " + std::to_string(methodId) + " of interface \"" + interfaceName + "\"");
}

}  // namespace RCF::Detail
