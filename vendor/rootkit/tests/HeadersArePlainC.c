/* The scanner's interface header is C: a C translation unit must compile it unchanged. */

#include "VendorSdk/RootkitScanner.h"

/* Referenced so the unit is not empty and the types are used as a C caller would. */
int RootkitHeadersArePlainC(rkAPI_GetNextHiddenFile_t next, const RKAPI_SCAN_STATISTICS* statistics) {
    RKAPI_HIDDEN_PROCESS_DATA process = {0};
    return next != 0 && statistics != 0 && sizeof(RKAPI_SCAN_STATISTICS) == 4120 && sizeof(process) == 32 &&
           sizeof(RKAPI_HIDDEN_FILE_DATA) == 24;
}
