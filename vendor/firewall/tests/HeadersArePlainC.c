/* The firewall library's interface header is C: a C translation unit must compile it unchanged. */

#include "VendorSdk/Firewall.h"

/* Referenced so the unit is not empty and the types are used as a C caller would. */
int FirewallHeadersArePlainC(const _FwCallbacks2* callbacks, const _FwZone* zone) {
    _FwPortRange range = {0};
    return callbacks != 0 && zone != 0 && sizeof(range) == 8 && sizeof(_FwCallbacks2) == 60 &&
           FW_ERROR_CORE_NOT_INITIALIZED < 0;
}
