#include "Pop3Callbacks.h"

namespace CorvaneEmailProtection {

_BdpScanResult Pop3Callbacks::ScanMessage(BdpIMessage* message) {
    _BdpScanResult result = BDP_SCAN_RESULT_DELIVER;
    scan(message, &result);
    return result;
}

}  // namespace CorvaneEmailProtection
