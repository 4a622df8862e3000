#include "Rpc/CallerIdentity.h"

#include "Platform/Processes.h"
#include "RCF/RcfSession.h"

#include <optional>

namespace CorvaneServiceKernel {
namespace Detail {

CallerIdentity CurrentCaller() {
    const RCF::PeerCredentials& peer = RCF::getCurrentRcfSession().getPeerCredentials();
    CallerIdentity caller;
    caller.uid = peer.uid;
    caller.gid = peer.gid;
    if (peer.pid > 0) {
        const std::optional<Platform::Processes::Credentials> process =
            Platform::Processes::ReadCredentials(static_cast<std::uint32_t>(peer.pid));
        if (process && process->uid == peer.uid && process->gid == peer.gid)
            caller.groups.assign(process->groups.begin(), process->groups.end());
    }
    return caller;
}

}  // namespace Detail
}  // namespace CorvaneServiceKernel
