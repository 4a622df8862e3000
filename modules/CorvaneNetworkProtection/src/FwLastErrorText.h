#pragma once

#include "FwFunctions.h"

#include <boost/shared_ptr.hpp>

#include <string>

namespace CorvaneNetworkProtection {
namespace Detail {

// The name of the firewall library's last error ("CORE_NOT_INITIALIZED"), or its code as a signed decimal number
// when it has none. Asks the library once.
std::string FwLastErrorText(boost::shared_ptr<FwFunctions> functions);

}  // namespace Detail
}  // namespace CorvaneNetworkProtection
