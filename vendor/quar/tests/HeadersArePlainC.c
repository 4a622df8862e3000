/* The store's interface headers are C: a C translation unit must compile them unchanged. */

#include "VendorSdk/Quarantine.h"

/* Referenced so the unit is not empty and the types are used as a C caller would. */
int QuarantineHeadersArePlainC(QuarAddFile_t add, const QuarData* data) {
    QuarCaller caller = {0};
    caller.size = (uint32_t)sizeof(caller);
    return add != 0 && data != 0 && sizeof(QuarData) == 72 && caller.size == 24;
}
