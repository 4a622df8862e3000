// The library's entry points: one proxy per process, started by INIT and ended by CLEANUP.

#include "Log.h"
#include "Proxy.h"
#include "VendorSdk/Pop3Proxy.h"

#include <cstring>
#include <memory>
#include <mutex>

namespace {

// Guards the proxy and the kept option, and is held through the whole of INIT, so two INITs cannot
// both start a proxy.
std::mutex mutex;
std::unique_ptr<Pop3Proxy::Proxy> proxy;  // mutex
bool parseCrlf = true;                    // mutex: kept across INIT, as the module sets it after INIT

}  // namespace

extern "C" __attribute__((visibility("default"))) _BdpStatus BDP_PROXY_INIT_CPP(BdpICallbacks* callbacks,
                                                                                std::uint32_t* version,
                                                                                const std::uint16_t* ports,
                                                                                std::uint32_t portCount) {
    // A null `ports` is accepted only with a count of 0, which gives an empty list.
    if (!callbacks || !version || (portCount > 0 && !ports)) return BDP_INVALID_PARAMETER;
    try {
        std::lock_guard<std::mutex> lock(mutex);
        if (proxy) return BDP_INVALID_REQUEST;
        Pop3Proxy::Settings settings;
        std::string error;
        if (!settings.Read(error)) {
            Pop3Proxy::Log::Write(error);
            return BDP_INVALID_PARAMETER;
        }
        auto started = std::make_unique<Pop3Proxy::Proxy>(settings, callbacks,
                                                          std::vector<std::uint16_t>(ports, ports + portCount));
        // Set before Start, so the first session already sees the option kept from earlier calls.
        started->SetParseCrlf(parseCrlf);
        if (!started->Start(error)) {
            Pop3Proxy::Log::Write("cannot start: " + error);
            return BDP_ACCESS_DENIED;
        }
        // Stored only once it has started: after a failure `proxy` stays null, `version` is
        // untouched and INIT can be called again.
        proxy = std::move(started);
        *version = BdpInterfaceVersion;
        return BDP_SUCCESS;
    } catch (const std::bad_alloc&) {
        return BDP_NOT_ENOUGH_MEMORY;
    } catch (...) {
        // No exception may pass through the C interface, so each one becomes a status.
        return BDP_UNKNOWN_ERROR;
    }
}

extern "C" __attribute__((visibility("default"))) _BdpStatus BDP_PROXY_SET_OPTION(const char* name, const void* value) {
    if (!name || std::strcmp(name, "PARSE CRLF") != 0) return BDP_NOT_FOUND;
    if (!value) return BDP_INVALID_PARAMETER;
    std::uint32_t on = 0;
    // Reads four bytes by copy, so `value` need not be aligned. Only 0 and 1 are accepted; 2 is
    // refused before anything changes.
    std::memcpy(&on, value, sizeof on);
    if (on > 1) return BDP_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(mutex);
    parseCrlf = on == 1;
    if (proxy) proxy->SetParseCrlf(parseCrlf);
    return BDP_SUCCESS;
}

extern "C" __attribute__((visibility("default"))) void BDP_PROXY_CLEANUP_CPP() {
    std::unique_ptr<Pop3Proxy::Proxy> stopping;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Taken out under the mutex but stopped outside it, so an option call need not wait for
        // the stop. The log is closed last, after Stop can no longer need it.
        stopping = std::move(proxy);
    }
    if (stopping) stopping->Stop();
    Pop3Proxy::Log::Close();
}
