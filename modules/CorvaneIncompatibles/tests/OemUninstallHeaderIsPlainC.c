/* The OEM uninstall library's header is C: a C translation unit must compile it unchanged and see the table's
   layout the module relies on. */

#include "VendorSdk/OemUninstall.h"

#include <stddef.h>

int OemUninstallHeaderLayoutFromC(void) {
    return sizeof(OemUninstallApi) == 88 && offsetof(OemUninstallApi, openEnumeration) == 8 &&
           offsetof(OemUninstallApi, nextProduct) == 16 && offsetof(OemUninstallApi, freeProduct) == 40 &&
           offsetof(OemUninstallApi, closeEnumeration) == 48 && offsetof(OemProduct, number) == 24;
}
