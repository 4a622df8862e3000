/* The engine's interface header is C: a C translation unit must compile it unchanged. */

#include "VendorSdk/OnlineThreats.h"

/* Referenced so the unit is not empty and the types are used as a C caller would. */
int OnlineThreatsHeadersArePlainC(BDOnlineThreats_ScanBuffer_t scan, const _InitParams* params) {
    _ScanResults results = {0};
    results.size = (uint64_t)sizeof(results);
    return scan != 0 && params != 0 && results.size == 16 && sizeof(_InitParams) == 56;
}
