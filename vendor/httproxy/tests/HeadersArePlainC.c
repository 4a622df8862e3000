/* The HTTP proxy library's interface header is C: a C translation unit must compile it, layout checks included. */

#include "VendorSdk/HttpProxy.h"

_Static_assert(sizeof(_BdpBody) == 24, "the body descriptor is 24 bytes");
_Static_assert(offsetof(_BdpConnection, program) == 56, "the program name is at byte offset 56");
_Static_assert(sizeof(_BdpMessageInterface) == 19 * sizeof(void*), "the message table has 19 entries");
_Static_assert(sizeof(_BdpCallbacks) == 8 * sizeof(void*), "the callback table has 8 entries");

int HttpProxyHeadersArePlainC(const _BdpMessageInterface* table, const _BdpCallbacks* callbacks) {
    _BdpBody body = {0};
    return table != 0 && callbacks != 0 && body.kind == BDP_BODY_NONE && BDP_INVALID_PARAMETER == 7;
}
