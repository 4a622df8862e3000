#pragma once

#include "CorvaneNetworkProtection/Action.h"
#include "CorvaneNetworkProtection/Direction.h"
#include "CorvaneNetworkProtection/IpVersion.h"
#include "CorvaneServiceKernel/Network.h"
#include "CorvaneServiceKernel/PortRange.h"
#include "CorvaneServiceKernel/Process.h"
#include "SF/Archive.h"

#include <cstdint>
#include <vector>

namespace CorvaneServiceKernel {

// An application rule of the firewall. It carries no identifier: a rule is addressed by its position in the
// list the kernel returns. Addresses and ports left empty mean the rule names none on that side; several remote
// addresses and port ranges keep the order the user gave them.
struct Rule {
    CorvaneNetworkProtection::Action::Enum Action = CorvaneNetworkProtection::Action::Allow;
    // IP protocol number: 0 any, 6 TCP, 17 UDP, any other as the user typed it.
    std::uint32_t Protocol = 0;
    // A new rule starts with the same codes on every side (kernel, desktop, module).
    CorvaneNetworkProtection::IpVersion::Enum IpVersion = CorvaneNetworkProtection::IpVersion::NewRule;
    CorvaneNetworkProtection::Direction::Enum Direction = CorvaneNetworkProtection::Direction::NewRule;
    CorvaneServiceKernel::Network LocalNetwork;
    std::vector<CorvaneServiceKernel::Network> RemoteNetworks;
    std::vector<PortRange> LocalPorts;
    std::vector<PortRange> RemotePorts;
    CorvaneServiceKernel::Process Process;

    void serialize(SF::Archive& ar) {
        // clang-format off
        ar & Action & Protocol & IpVersion & Direction & LocalNetwork & RemoteNetworks & LocalPorts & RemotePorts &
            Process;
        // clang-format on
    }
};

}  // namespace CorvaneServiceKernel
