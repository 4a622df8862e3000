#pragma once

#include "VendorSdk/Pop3Proxy.h"

#include <boost/signals2/signal.hpp>

namespace CorvaneEmailProtection {

// What the POP3 proxy library calls for every retrieved message: the message goes out on the scan signal (the
// director's handler). The verdict travels inside the message; the library is answered 1 (deliver) unless the
// handler set 2 (withhold: an infected message that could not be replaced).
//
// Threads: the library's workers, several messages at once; the signal only guards its list of slots.
class Pop3Callbacks : public BdpICallbacks {
  public:
    typedef boost::signals2::signal<void(BdpIMessage*, _BdpScanResult*)> ScanSignal;

    _BdpScanResult ScanMessage(BdpIMessage* message) override;
    ~Pop3Callbacks() override = default;

    ScanSignal scan;
};

}  // namespace CorvaneEmailProtection
