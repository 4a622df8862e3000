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

// An application rule of the firewall. A rule the director lists is a copy: changing it changes nothing until
// it is passed to the director's AddRule or EditRule. Codes travel unchecked, as the firewall library numbers
// them.
class CORVANE_VISIBLE IRule : public DllHelper::IDllObject {
  public:
    virtual CorvaneNetworkProtection::Action::Enum Action() = 0;
    virtual void Action(CorvaneNetworkProtection::Action::Enum action) = 0;
    // IP protocol number: 0 any, 6 TCP, 17 UDP, any other as given.
    virtual std::uint32_t Protocol() = 0;
    virtual void Protocol(std::uint32_t protocol) = 0;
    virtual CorvaneNetworkProtection::IpVersion::Enum IpVersion() = 0;
    virtual void IpVersion(CorvaneNetworkProtection::IpVersion::Enum version) = 0;
    virtual CorvaneNetworkProtection::Direction::Enum Direction() = 0;
    virtual void Direction(CorvaneNetworkProtection::Direction::Enum direction) = 0;
    // The rule's own local address object: writing its address changes the rule.
    virtual boost::intrusive_ptr<INetwork> LocalNetwork() = 0;
    // Lists keep their order; the objects come from the director's NewNetwork and NewPortRange.
    virtual std::vector<boost::intrusive_ptr<INetwork>> RemoteNetworks() = 0;
    virtual void RemoteNetworks(const std::vector<boost::intrusive_ptr<INetwork>>& networks) = 0;
    virtual std::vector<boost::intrusive_ptr<IPortRange>> LocalPorts() = 0;
    virtual void LocalPorts(const std::vector<boost::intrusive_ptr<IPortRange>>& ports) = 0;
    virtual std::vector<boost::intrusive_ptr<IPortRange>> RemotePorts() = 0;
    virtual void RemotePorts(const std::vector<boost::intrusive_ptr<IPortRange>>& ports) = 0;
    // The rule's own program object: writing its path changes the rule.
    virtual boost::intrusive_ptr<IProcess> Process() = 0;
};

}  // namespace CorvaneNetworkProtection
