/* The engine's interface headers are C: a C translation unit must compile them unchanged. */

#include "VendorSdk/QuarantineStoreHandle.h"
#include "VendorSdk/ThreatScanner.h"

/* Referenced so the unit is not empty and the types are used as a C caller would. */
int ScanEngineHeadersArePlainC(ThreatScanner_ScanObject_t scan, const QuarantineStoreHandle* store) {
    _ScanCbkParams params = {0};
    params.size = (int32_t)sizeof(params);
    return scan != 0 && store != 0 && params.size == 104 && THREAT_SCANNER_CONTAINER_SEPARATOR[0] == u'=';
}
