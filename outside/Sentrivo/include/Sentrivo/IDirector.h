#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"
#include "Sentrivo/IProduct.h"

#include <boost/intrusive_ptr.hpp>

namespace Sentrivo {

// The security-center bridge. The products it hands out may be used from several threads at once.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    virtual boost::intrusive_ptr<IProduct> Firewall() = 0;
    virtual boost::intrusive_ptr<IProduct> Antivirus() = 0;
    virtual boost::intrusive_ptr<IProduct> Antispyware() = 0;
    virtual bool RegisterAll() = 0;
    virtual bool UnregisterAll() = 0;
};

}  // namespace Sentrivo
