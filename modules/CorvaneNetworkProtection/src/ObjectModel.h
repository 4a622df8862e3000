#pragma once

#include "CorvaneNetworkProtection/IAdapter.h"
#include "CorvaneNetworkProtection/INetwork.h"
#include "CorvaneNetworkProtection/IPortRange.h"
#include "CorvaneNetworkProtection/IProcess.h"
#include "CorvaneNetworkProtection/IProfile.h"
#include "CorvaneNetworkProtection/IRule.h"
#include "CorvaneNetworkProtection/IZone.h"

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

namespace CorvaneNetworkProtection {
namespace Detail {

typedef std::vector<boost::intrusive_ptr<INetwork>> NetworkList;
typedef std::vector<boost::intrusive_ptr<IPortRange>> PortRangeList;
typedef std::vector<boost::intrusive_ptr<IZone>> ZoneList;

// The makers of the module's value objects. Each returns a new object in its reference counter, holding one
// reference, with the values a new object of its kind has.
boost::intrusive_ptr<IRule> MakeRule();
boost::intrusive_ptr<IPortRange> MakePortRange();
boost::intrusive_ptr<INetwork> MakeNetwork();
boost::intrusive_ptr<IZone> MakeZone();
boost::intrusive_ptr<IProcess> MakeProcess();
boost::intrusive_ptr<IProfile> MakeProfile(const std::string& adapterName);
boost::intrusive_ptr<IAdapter> MakeAdapter(std::string name, std::wstring friendlyName, std::wstring description);

}  // namespace Detail
}  // namespace CorvaneNetworkProtection
