/* The engine's interface header is C: a C translation unit must compile it unchanged. */

#include "VendorSdk/Antispam.h"

/* Referenced so the unit is not empty and the types are used as a C caller would. */
int AntispamHeadersArePlainC(BDAntispamSDK_ScanBuffer_t scan, const _ExtrUrlsInfo* urls) {
    _ScanParams params = {0};
    params.size = (uint64_t)sizeof(params);
    params.mode = 2;
    return scan != 0 && urls != 0 && params.size == 2096 && BDANTISPAM_ERROR_FILE_ACCESS != 0;
}
