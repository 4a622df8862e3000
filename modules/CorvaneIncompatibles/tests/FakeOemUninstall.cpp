// A vendor library that misbehaves as the test asks, built once per FAKE_OEM_<behaviour>:
//   NULL_TEXTS   one product whose three text pointers are null, number 7
//   FAILING_NEXT one product ("Kept"), then error 9 from the next-product entry
//   ENDLESS      products ("Again") for ever
//   INCOMPLETE   oemuninstall_init succeeds but leaves the close entry empty
// fake_oem_closed() tells how often an enumeration was closed, fake_oem_opened() how often one was opened.

#include "VendorSdk/OemUninstall.h"

namespace {

int opened = 0;
int closed = 0;
int delivered = 0;
OemProduct product{};

int32_t Open(const oem_char16_t*, void** enumeration) {
    ++opened;
    delivered = 0;
    *enumeration = &product;
    return OEM_UNINSTALL_OK;
}

int32_t Next(void*, OemProduct** next) {
#if defined(FAKE_OEM_NULL_TEXTS)
    if (delivered++ > 0) return OEM_UNINSTALL_NO_MORE;
    product = OemProduct{nullptr, nullptr, nullptr, 7};
#elif defined(FAKE_OEM_FAILING_NEXT)
    if (delivered++ > 0) return 9;
    product = OemProduct{u"Kept", u"1", u"", 1};
#else
    ++delivered;
    product = OemProduct{u"Again", u"", u"", 0};
#endif
    *next = &product;
    return OEM_UNINSTALL_OK;
}

int32_t Free(OemProduct*) { return OEM_UNINSTALL_OK; }

#if !defined(FAKE_OEM_INCOMPLETE)
int32_t Close(void*) {
    ++closed;
    return OEM_UNINSTALL_OK;
}
#endif

}  // namespace

extern "C" __attribute__((visibility("default"))) int fake_oem_opened() { return opened; }
extern "C" __attribute__((visibility("default"))) int fake_oem_closed() { return closed; }

extern "C" __attribute__((visibility("default"))) int32_t oemuninstall_init(const oem_char16_t*, OemUninstallApi* api) {
    api->openEnumeration = &Open;
    api->nextProduct = &Next;
    api->freeProduct = &Free;
#if !defined(FAKE_OEM_INCOMPLETE)
    api->closeEnumeration = &Close;
#endif
    return OEM_UNINSTALL_OK;
}
