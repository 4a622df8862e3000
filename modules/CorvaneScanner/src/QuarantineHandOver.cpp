#include "QuarantineHandOver.h"

#include "StringHelper/StringHelper.h"
#include "VendorSdk/QuarantineStoreHandle.h"

namespace CorvaneScanner {
namespace Detail {

bool MoveToQuarantine(CorvaneQuarantine::IDirector& quarantine, const HeldObject& object,
                      const std::wstring& originalPath, const std::wstring& threatName, std::int32_t objectStatus) {
    // The handle is the store the quarantine module owns and hands to the scan engine for the same purpose.
    const auto* store = static_cast<const QuarantineStoreHandle*>(quarantine.Handle());
    if (!store || store->size < sizeof(QuarantineStoreHandle) || !store->AddFileAt) return false;
    // A lone surrogate in the path (a file-name byte that is not valid UTF-8) reaches the store as it is, so such a
    // file keeps its name.
    const std::u16string path = StringHelper::ToUtf16(originalPath);
    const std::u16string threat = StringHelper::ToUtf16(threatName);
    return store->AddFileAt(store->context, object.Folder(), object.Name().c_str(), object.File(), path.c_str(),
                            threat.c_str(), objectStatus) == 0;
}

}  // namespace Detail
}  // namespace CorvaneScanner
