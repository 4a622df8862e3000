// The entry points of "ntdll.dll" that the real-time protection module binds by name.

#include "Views.h"

#include "CorvaneCommon/Visibility.h"
#include "Ntdll/Ntdll.h"

#include <cstdint>

#include <unistd.h>

namespace {

int DescriptorOf(void* handle) {
    const auto value = reinterpret_cast<std::intptr_t>(handle);
    return value >= 0 && value <= INT32_MAX ? static_cast<int>(value) : -1;
}

}  // namespace

CORVANE_EXPORT std::int32_t NtMapViewOfSection(void* sectionHandle, void* /*processHandle*/, void** baseAddress,
                                               std::uint64_t /*zeroBits*/, std::uint64_t /*commitSize*/,
                                               std::int64_t* sectionOffset, std::uint64_t* viewSize,
                                               std::int32_t /*inheritDisposition*/, std::uint32_t /*allocationType*/,
                                               std::uint32_t /*pageProtection*/) {
    if (!baseAddress || !viewSize) return NTDLL_STATUS_INVALID_PARAMETER;
    const int descriptor = DescriptorOf(sectionHandle);
    if (descriptor < 0) return NTDLL_STATUS_INVALID_HANDLE;
    return Ntdll::TheViews().Map(descriptor, sectionOffset ? *sectionOffset : 0, viewSize, baseAddress);
}

CORVANE_EXPORT std::int32_t NtUnmapViewOfSection(void* /*processHandle*/, void* baseAddress) {
    return Ntdll::TheViews().Unmap(baseAddress);
}

CORVANE_EXPORT std::int32_t NtClose(void* handle) {
    const int descriptor = DescriptorOf(handle);
    if (descriptor < 0 || ::close(descriptor) != 0) return NTDLL_STATUS_INVALID_HANDLE;
    return NTDLL_STATUS_SUCCESS;
}
