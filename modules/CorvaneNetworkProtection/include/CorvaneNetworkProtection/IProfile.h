#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneNetworkProtection/IZone.h"
#include "CorvaneNetworkProtection/Stealth.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>
#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneNetworkProtection {

// An adapter's firewall profile. Changing it changes this object only; the director's Profile setter applies
// it.
class CORVANE_VISIBLE IProfile : public DllHelper::IDllObject {
  public:
    typedef std::vector<boost::intrusive_ptr<IZone>> ZoneList;

    // Given when the profile is made, never changed.
    virtual std::string AdapterName() = 0;
    // Bits that belong to the firewall library.
    virtual std::uint32_t Flags() = 0;
    virtual void Flags(std::uint32_t flags) = 0;
    virtual CorvaneNetworkProtection::Stealth::Enum Stealth() = 0;
    virtual void Stealth(CorvaneNetworkProtection::Stealth::Enum stealth) = 0;
    // A new zone (allow, no address); the profile's zones stay as they are.
    virtual boost::intrusive_ptr<IZone> NewZone() = 0;
    virtual void Zones(const ZoneList& zones) = 0;
    virtual const ZoneList& Zones() = 0;
};

}  // namespace CorvaneNetworkProtection
