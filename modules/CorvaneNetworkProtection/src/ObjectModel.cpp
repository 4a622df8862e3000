/*
 * Makes the module's value objects and hands them out as interface pointers, so callers need only
 * the interfaces and not the implementing classes. The constructors that need other value objects
 * are defined here too and go through the same makers: one MakeRule call also makes a network and
 * a process.
 */
#include "ObjectModel.h"

#include "AdapterImpl.h"
#include "NetworkImpl.h"
#include "PortImpl.h"
#include "ProcessImpl.h"
#include "ProfileImpl.h"
#include "RuleImpl.h"
#include "ZoneImpl.h"

#include "DllHelper/DllObject.h"

namespace CorvaneNetworkProtection {
namespace Detail {

boost::intrusive_ptr<IRule> MakeRule() { return DllHelper::Create<RuleImpl>(); }
boost::intrusive_ptr<IPortRange> MakePortRange() { return DllHelper::Create<PortImpl>(); }
boost::intrusive_ptr<INetwork> MakeNetwork() { return DllHelper::Create<NetworkImpl>(); }
boost::intrusive_ptr<IZone> MakeZone() { return DllHelper::Create<ZoneImpl>(); }
boost::intrusive_ptr<IProcess> MakeProcess() { return DllHelper::Create<ProcessImpl>(); }
// The name is passed on as given, with no check that an adapter of that name exists or already has
// a profile.
boost::intrusive_ptr<IProfile> MakeProfile(const std::string& adapterName) {
    return DllHelper::Create<ProfileImpl>(adapterName);
}
// The texts are taken by value and moved along, so a caller that passes temporaries pays for no
// extra copy here.
boost::intrusive_ptr<IAdapter> MakeAdapter(std::string name, std::wstring friendlyName, std::wstring description) {
    return DllHelper::Create<AdapterImpl>(std::move(name), std::move(friendlyName), std::move(description));
}

// Each rule starts with a local network and a process of its own, so neither pointer is null after
// construction and changing one rule's objects does not touch another's.
RuleImpl::RuleImpl() : localNetwork_(MakeNetwork()), process_(MakeProcess()) {}

// As with a rule, the network is made per zone and is there from the start, not shared between
// zones.
ZoneImpl::ZoneImpl() : network_(MakeNetwork()) {}

// Only makes the zone: this call does not add it to the profile, so dropping the result leaves the
// profile unchanged.
boost::intrusive_ptr<IZone> ProfileImpl::NewZone() { return MakeZone(); }

}  // namespace Detail
}  // namespace CorvaneNetworkProtection
