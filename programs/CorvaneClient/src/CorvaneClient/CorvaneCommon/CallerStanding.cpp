#include "CorvaneClient/CorvaneCommon/CallerStanding.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/RemoteCall.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneClient/CorvaneCommon/Translation.h"

#include <boost/weak_ptr.hpp>

namespace CorvaneCommon {

namespace {

// The answer and the application connection's stub it was given on: a new stub (a reconnection, a restarted
// service with other administrators) is asked again.
struct Answer {
    boost::weak_ptr<void> stub;
    bool administrator = false;
};

std::optional<Answer>& Known() {
    static std::optional<Answer> known;
    return known;
}

}  // namespace

bool CallerStanding::Administrator() {
    const auto client = CorvaneCommon::ApplicationServer::Instance()->Client();
    if (!client) return false;
    const boost::shared_ptr<void> stub = client;
    std::optional<Answer>& known = Known();
    if (known && !known->stub.expired() && !known->stub.owner_before(stub) && !stub.owner_before(known->stub))
        return known->administrator;
    bool administrator = false;
    const bool answered = ContainRemoteFailure("CorvaneCommon::CallerStanding::Administrator",
                                               [&] { administrator = client->CallerIsAdministrator(); });
    if (answered)
        known = Answer{stub, administrator};
    else
        known.reset();
    return administrator;
}

bool CallerStanding::Connected() { return static_cast<bool>(CorvaneCommon::ApplicationServer::Instance()->Client()); }

std::wstring CallerStanding::AdministratorOnlyText() {
    return Translate("Only an administrator of this computer can change this.");
}

std::wstring CallerStanding::OnlyAnAdministratorCan(const std::wstring& what) {
    return Translate("Only an administrator of this computer can") + L" " + what + L".";
}

void CallerStanding::ForgetForTesting() { Known().reset(); }

}  // namespace CorvaneCommon
