/* The minifilter library's interface header is C: a C translation unit must compile it, layout checks included. */

#include "VendorSdk/Minifilter.h"

int MinifilterHeadersArePlainC(const _GZFLT_FUNCTIONS* table, const GzScanRequest* request) {
    GzSectionInfo section = {0};
    return table != 0 && request != 0 && sizeof(section) == 32 && GZFLT_VERDICT_DENY == 4;
}
