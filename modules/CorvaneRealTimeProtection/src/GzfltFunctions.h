#pragma once

#include "VendorSdk/Minifilter.h"

#include <memory>

namespace CorvaneRealTimeProtection {
namespace Detail {

// The minifilter library's function table. The library owns it (until module_cleanup), so the director's strong
// holder frees nothing; the options object keeps only a weak reference and self-protection a strong copy.
using GzfltFunctionsPtr = std::shared_ptr<_GZFLT_FUNCTIONS>;
using GzfltFunctionsWeakPtr = std::weak_ptr<_GZFLT_FUNCTIONS>;

// A strong reference for the time of one call. Throws ExceptionHelper::Exception "Couldn't get gzfl functions from
// weak ptr" when the table is no longer held.
GzfltFunctionsPtr SharedFromWeak(const GzfltFunctionsWeakPtr& functions);

}  // namespace Detail
}  // namespace CorvaneRealTimeProtection
