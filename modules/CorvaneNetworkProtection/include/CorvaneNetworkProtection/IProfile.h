#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneNetworkProtection/IZone.h"
#include "CorvaneNetworkProtection/Stealth.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>
#include <vector>

namespace CorvaneNetworkProtection {

// An adapter's firewall profile. Changing it changes this object only; the director's Profile setter applies
// it.
class CORVANE_VISIBLE IProfile : public DllHelper::IDllObject {
  public:
    virtual void Zones(const std::vector<boost::intrusive_ptr<IZone>>& zones) = 0;
    virtual void Stealth(Stealth::Enum stealth) = 0;
};

}  // namespace CorvaneNetworkProtection
