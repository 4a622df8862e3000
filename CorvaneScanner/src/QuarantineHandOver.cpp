#include "QuarantineHandOver.h"

#include "VendorSdk/QuarantineStoreHandle.h"

namespace CorvaneScanner {
namespace Detail {

namespace {

// The store's texts are UTF-16; wide strings hold code points. A lone surrogate (a file-name byte that is not
// valid UTF-8, as the suite's lossless conversion carries it) stays as it is, so such a file keeps its name.
std::u16string ToUtf16(const std::wstring& text) {
    std::u16string units;
    units.reserve(text.size());
    for (const wchar_t character : text) {
        const auto code = static_cast<char32_t>(character);
        if (code < 0x10000) {
            units += static_cast<char16_t>(code);
        } else if (code <= 0x10FFFF) {
            units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            units += u'\xFFFD';
        }
    }
    return units;
}

}  // namespace

bool MoveToQuarantine(CorvaneQuarantine::IDirector& quarantine, const HeldObject& object,
                      const std::wstring& originalPath, const std::wstring& threatName, std::int32_t objectStatus) {
    // The handle is the store the quarantine module owns and hands to the scan engine for the same purpose.
    const auto* store = static_cast<const QuarantineStoreHandle*>(quarantine.Handle());
    if (!store || store->size < sizeof(QuarantineStoreHandle) || !store->AddFileAt) return false;
    const std::u16string path = ToUtf16(originalPath);
    const std::u16string threat = ToUtf16(threatName);
    return store->AddFileAt(store->context, object.Folder(), object.Name().c_str(), object.File(), path.c_str(),
                            threat.c_str(), objectStatus) == 0;
}

}  // namespace Detail
}  // namespace CorvaneScanner
