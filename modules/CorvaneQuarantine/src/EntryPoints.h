#pragma once

#include "DllHelper/Dll.h"
#include "VendorSdk/Quarantine.h"

#include <boost/shared_ptr.hpp>

namespace CorvaneQuarantine {
namespace Detail {

// The store's entry points, each bound by name to the type the store's interface gives it.
template <class Pointer>
using EntryPoint = DllHelper::Detail::DllFunction<Pointer, 1>;

typedef EntryPoint<QuarCreate_t> QuarCreateFunction;
typedef EntryPoint<QuarDelete_t> QuarDeleteFunction;
typedef EntryPoint<QuarSetStringOption_t> QuarSetStringOptionFunction;
typedef EntryPoint<QuarEnumCreate_t> QuarEnumCreateFunction;
typedef EntryPoint<QuarEnumDelete_t> QuarEnumDeleteFunction;
typedef EntryPoint<QuarEnumNext_t> QuarEnumNextFunction;
typedef EntryPoint<QuarReleaseData_t> QuarReleaseDataFunction;
typedef EntryPoint<QuarRestoreFile_t> QuarRestoreFileFunction;
typedef EntryPoint<QuarDeleteAllItems_t> QuarDeleteAllItemsFunction;
typedef EntryPoint<QuarAddFile_t> QuarAddFileFunction;

typedef boost::shared_ptr<DllHelper::Dll> LibraryPtr;

}  // namespace Detail
}  // namespace CorvaneQuarantine
