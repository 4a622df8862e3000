#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneNetworkProtection/Action.h"
#include "CorvaneNetworkProtection/Direction.h"
#include "CorvaneNetworkProtection/INetwork.h"
#include "CorvaneNetworkProtection/IPortRange.h"
#include "CorvaneNetworkProtection/IProcess.h"
#include "CorvaneNetworkProtection/IpVersion.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>
#include <cstdint>
#include <vector>

namespace CorvaneNetworkProtection {

// An application rule of the firewall. A plain holder of values: nothing is checked, stored or applied until
// the director is given the rule. The lists hold shared objects: a list setter copies the pointers.
class CORVANE_VISIBLE IRule : public DllHelper::IDllObject {
  public:
    typedef std::vector<boost::intrusive_ptr<INetwork>> Networks;
    typedef std::vector<boost::intrusive_ptr<IPortRange>> PortRanges;

    virtual CorvaneNetworkProtection::Action::Enum Action() = 0;
    virtual void Action(CorvaneNetworkProtection::Action::Enum action) = 0;
    // The IP protocol number the rule matches (6 TCP, 17 UDP); 0 any.
    virtual std::uint32_t Protocol() = 0;
    virtual void Protocol(std::uint32_t protocol) = 0;
    virtual CorvaneNetworkProtection::IpVersion::Enum IpVersion() = 0;
    virtual void IpVersion(CorvaneNetworkProtection::IpVersion::Enum version) = 0;
    virtual CorvaneNetworkProtection::Direction::Enum Direction() = 0;
    virtual void Direction(CorvaneNetworkProtection::Direction::Enum direction) = 0;
    // The rule's own local network, never null; changed in place.
    virtual boost::intrusive_ptr<INetwork> LocalNetwork() = 0;
    virtual const Networks& RemoteNetworks() = 0;
    virtual void RemoteNetworks(const Networks& networks) = 0;
    virtual const PortRanges& LocalPorts() = 0;
    virtual void LocalPorts(const PortRanges& ports) = 0;
    virtual const PortRanges& RemotePorts() = 0;
    virtual void RemotePorts(const PortRanges& ports) = 0;
    // The rule's own program, never null; changed in place.
    virtual boost::intrusive_ptr<IProcess> Process() = 0;
};

}  // namespace CorvaneNetworkProtection
