#pragma once

#include "VendorSdk/Pop3Proxy.h"

namespace CorvaneEmailProtection {

// A message body in the POP3 proxy's own layout, as its library hands it over.
using ::BdpMessageBody;

}  // namespace CorvaneEmailProtection
