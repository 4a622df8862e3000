// The library's two entry points, bound by name by the definitions updater. No exception crosses them.

#include "Service.h"

#include <new>

extern "C" {

__attribute__((visibility("default"))) void* BDUpdSdkCreate() {
    try {
        return static_cast<BDUpdateServiceInterface*>(new UpdateService::Service());
    } catch (...) {
        return nullptr;
    }
}

__attribute__((visibility("default"))) std::int32_t BDUpdSdkDestroy(BDUpdateServiceInterface* service) {
    if (!service) return -1;
    delete static_cast<UpdateService::Service*>(service);
    return 0;
}
}
