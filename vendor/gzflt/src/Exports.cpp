// The entry points of the minifilter's user library that the real-time protection module binds by name.

#include "FanotifySource.h"
#include "GzfltCore.h"

#include "CorvaneCommon/Visibility.h"
#include "VendorSdk/Minifilter.h"

#include <memory>
#include <mutex>

namespace {

std::mutex lock;
std::unique_ptr<Gzflt::GzfltCore> core;

}  // namespace

CORVANE_EXPORT std::int32_t module_init(_GZFLT_FUNCTIONS** table) {
    if (!table) return GZFLT_STATUS_INVALID_ARGUMENT;
    std::lock_guard<std::mutex> guard(lock);
    if (!core) core = std::make_unique<Gzflt::GzfltCore>(std::make_unique<Gzflt::FanotifySource>());
    *table = core->Table();
    return GZFLT_STATUS_DONE;
}

CORVANE_EXPORT void module_cleanup() {
    std::lock_guard<std::mutex> guard(lock);
    core.reset();
}
