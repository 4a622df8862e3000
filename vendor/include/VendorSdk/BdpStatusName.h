#pragma once

#include <cstdint>

namespace VendorSdk {

// The name of a status the proxy libraries answer (the HTTP and the POP3 proxy number their statuses alike), or
// null for success and for a number neither knows.
inline const char* BdpStatusName(std::uint32_t status) {
    switch (status) {
        case 1:
            return "BDP_NOT_SUPPORTED";
        case 2:
            return "BDP_NOT_FOUND";
        case 3:
            return "BDP_ACCESS_DENIED";
        case 4:
            return "BDP_INVALID_REQUEST";
        case 5:
            return "BDP_NOT_ENOUGH_MEMORY";
        case 6:
            return "BDP_UNKNOWN_ERROR";
        case 7:
            return "BDP_INVALID_PARAMETER";
        default:
            return nullptr;
    }
}

}  // namespace VendorSdk
