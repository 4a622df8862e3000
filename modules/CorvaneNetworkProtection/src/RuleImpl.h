#pragma once

#include "CorvaneNetworkProtection/IRule.h"

namespace CorvaneNetworkProtection {
namespace Detail {

// An application rule: allow, any protocol, both IP versions and directions, no address, port or program when
// new. Its local network and process are its own and never replaced; the lists share their objects with any
// other holder. Not locked: one thread changes it at a time.
class RuleImpl : public IRule {
  public:
    typedef std::vector<boost::intrusive_ptr<INetwork>> Networks;
    typedef std::vector<boost::intrusive_ptr<IPortRange>> PortRanges;

    RuleImpl();
    CorvaneNetworkProtection::Action::Enum Action() override { return action_; }
    void Action(CorvaneNetworkProtection::Action::Enum action) override { action_ = action; }
    std::uint32_t Protocol() override { return protocol_; }
    void Protocol(std::uint32_t protocol) override { protocol_ = protocol; }
    CorvaneNetworkProtection::IpVersion::Enum IpVersion() override { return ipVersion_; }
    void IpVersion(CorvaneNetworkProtection::IpVersion::Enum version) override { ipVersion_ = version; }
    CorvaneNetworkProtection::Direction::Enum Direction() override { return direction_; }
    void Direction(CorvaneNetworkProtection::Direction::Enum direction) override { direction_ = direction; }
    boost::intrusive_ptr<INetwork> LocalNetwork() override { return localNetwork_; }
    Networks RemoteNetworks() override { return remoteNetworks_; }
    void RemoteNetworks(const Networks& networks) override { Replace(remoteNetworks_, networks); }
    PortRanges LocalPorts() override { return localPorts_; }
    void LocalPorts(const PortRanges& ports) override { Replace(localPorts_, ports); }
    PortRanges RemotePorts() override { return remotePorts_; }
    void RemotePorts(const PortRanges& ports) override { Replace(remotePorts_, ports); }
    boost::intrusive_ptr<IProcess> Process() override { return process_; }

  private:
    // The list's own elements given back leave it as it is.
    template <class List>
    static void Replace(List& list, const List& with) {
        if (&list != &with) list = with;
    }

    CorvaneNetworkProtection::Action::Enum action_ = CorvaneNetworkProtection::Action::Allow;
    std::uint32_t protocol_ = 0;
    CorvaneNetworkProtection::IpVersion::Enum ipVersion_ = CorvaneNetworkProtection::IpVersion::NewRule;
    CorvaneNetworkProtection::Direction::Enum direction_ = CorvaneNetworkProtection::Direction::NewRule;
    boost::intrusive_ptr<INetwork> localNetwork_;
    Networks remoteNetworks_;
    PortRanges localPorts_;
    PortRanges remotePorts_;
    boost::intrusive_ptr<IProcess> process_;
};

}  // namespace Detail
}  // namespace CorvaneNetworkProtection
