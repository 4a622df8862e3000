// The library's C entry point and the entry points of its table. Nothing here throws out of the library: every
// failure is a result number.

#include "Detection.h"
#include "StringHelper/StringHelper.h"
#include "VendorSdk/OemUninstall.h"

#include <cstddef>
#include <exception>
#include <memory>
#include <new>
#include <vector>

namespace {

struct Enumeration {
    std::vector<OemUninstall::Product> products;
    std::size_t next = 0;
};

// A delivered product owns its texts.
struct DeliveredProduct {
    OemProduct record{};
    OemUninstall::Product product;
};

int32_t OpenEnumeration(const oem_char16_t* descriptionFile, void** enumeration) {
    if (!descriptionFile || !enumeration) return OEM_UNINSTALL_BAD_ARGUMENT;
    try {
        const std::string path =
            StringHelper::ToNarrow(StringHelper::FromUtf16(descriptionFile), StringHelper::CodePageUtf8);
        auto opened = std::make_unique<Enumeration>();
        opened->products = OemUninstall::Detect(path);
        *enumeration = opened.release();
        return OEM_UNINSTALL_OK;
    } catch (const OemUninstall::MissingFile&) {
        return OEM_UNINSTALL_NOT_FOUND;
    } catch (const std::bad_alloc&) {
        return OEM_UNINSTALL_OUT_OF_MEMORY;
    } catch (const std::exception&) {
        return OEM_UNINSTALL_BAD_FILE;
    }
}

int32_t NextProduct(void* enumeration, OemProduct** product) {
    if (!enumeration || !product) return OEM_UNINSTALL_BAD_ARGUMENT;
    Enumeration& open = *static_cast<Enumeration*>(enumeration);
    if (open.next >= open.products.size()) return OEM_UNINSTALL_NO_MORE;
    DeliveredProduct* delivered = new (std::nothrow) DeliveredProduct();
    if (!delivered) return OEM_UNINSTALL_OUT_OF_MEMORY;
    try {
        delivered->product = open.products[open.next];
    } catch (const std::bad_alloc&) {
        delete delivered;
        return OEM_UNINSTALL_OUT_OF_MEMORY;
    }
    ++open.next;
    delivered->record.text1 = delivered->product.text1.c_str();
    delivered->record.text2 = delivered->product.text2.c_str();
    delivered->record.text3 = delivered->product.text3.c_str();
    delivered->record.number = delivered->product.number;
    *product = &delivered->record;
    return OEM_UNINSTALL_OK;
}

int32_t FreeProduct(OemProduct* product) {
    // The record is the first member of its delivered product.
    delete reinterpret_cast<DeliveredProduct*>(product);
    return OEM_UNINSTALL_OK;
}

int32_t CloseEnumeration(void* enumeration) {
    delete static_cast<Enumeration*>(enumeration);
    return OEM_UNINSTALL_OK;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t oemuninstall_init(const oem_char16_t* initialisation,
                                                                            OemUninstallApi* api) {
    if (!initialisation || !api || api->version != 1) return OEM_UNINSTALL_BAD_ARGUMENT;
    api->openEnumeration = &OpenEnumeration;
    api->nextProduct = &NextProduct;
    api->freeProduct = &FreeProduct;
    api->closeEnumeration = &CloseEnumeration;
    return OEM_UNINSTALL_OK;
}

static_assert(sizeof(OemUninstallApi) == 88, "the table is 88 bytes");
static_assert(offsetof(OemUninstallApi, freeProduct) == 40, "free product at offset 40");
static_assert(offsetof(OemUninstallApi, closeEnumeration) == 48, "close enumeration at offset 48");
static_assert(offsetof(OemProduct, number) == 24, "the number at offset 24");
