// A stand-in for the HTTP proxy library with scripted answers, for the director's handling of a proxy that
// misbehaves. Every call is appended to the journal file FAKE_HTTPROXY_JOURNAL names; FAKE_HTTPROXY_INIT_STATUS,
// FAKE_HTTPROXY_VERSION and FAKE_HTTPROXY_OPTION_STATUS set its answers.

#include "VendorSdk/HttpProxy.h"

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

void Journal(const std::string& line) {
    if (const char* path = std::getenv("FAKE_HTTPROXY_JOURNAL"); path && *path)
        std::ofstream(path, std::ios::app) << line << "\n";
}

long Setting(const char* name, long fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::strtol(value, nullptr, 10) : fallback;
}

__attribute__((destructor)) void Unloaded() { Journal("unload"); }

}  // namespace

extern "C" {

__attribute__((visibility("default"))) _BdpStatus BDP_PROXY_INIT_C(_BdpMessageInterface*, void* context,
                                                                   const _BdpCallbacks* callbacks, uint32_t* version,
                                                                   const uint16_t* ports, uint32_t portCount) {
    Journal("init version=" + std::to_string(*version) + " port=" + std::to_string(ports[0]) +
            " count=" + std::to_string(portCount) + " context=" + (context ? "set" : "null") +
            " callback=" + (callbacks->on_message ? "set" : "null"));
    // Where the loader found this library.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&BDP_PROXY_INIT_C), &info) && info.dli_fname)
        Journal(std::string("loaded from ") + info.dli_fname);
    const auto status = static_cast<_BdpStatus>(Setting("FAKE_HTTPROXY_INIT_STATUS", BDP_SUCCESS));
    if (status == BDP_SUCCESS)
        *version = static_cast<uint32_t>(Setting("FAKE_HTTPROXY_VERSION", BDP_INTERFACE_VERSION));
    return status;
}

__attribute__((visibility("default"))) _BdpStatus BDP_PROXY_SET_OPTION(const char* name, const void* value) {
    Journal(std::string("option ") + name + "=" + std::to_string(*static_cast<const uint32_t*>(value)));
    return static_cast<_BdpStatus>(Setting("FAKE_HTTPROXY_OPTION_STATUS", BDP_SUCCESS));
}

#ifndef FAKE_HTTPROXY_WITHOUT_CLEANUP
__attribute__((visibility("default"))) void BDP_PROXY_CLEANUP_C(void) { Journal("cleanup"); }
#endif
}
