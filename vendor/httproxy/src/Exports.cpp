// The entry points of the HTTP proxy library. One proxy per process.

#include "Message.h"
#include "Proxy.h"
#include "Settings.h"
#include "VendorSdk/HttpProxy.h"

#include "CorvaneCommon/Visibility.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace {

// lifecycleMutex serialises INIT and CLEANUP; stateMutex guards the running proxy and the options for the short
// moments they are read or changed, so an option set from a callback never waits for a clean-up that waits for
// that callback.
std::mutex lifecycleMutex;
std::mutex stateMutex;
std::shared_ptr<HttpProxy::Proxy> running;  // stateMutex
std::optional<std::uint32_t> maxBodySize;   // stateMutex
std::string lastError;                      // stateMutex

void SetLastError(const std::string& text) {
    std::lock_guard<std::mutex> lock(stateMutex);
    lastError = text;
}

}  // namespace

CORVANE_EXPORT _BdpStatus BDP_PROXY_INIT_C(_BdpMessageInterface* messageInterface, void* context,
                                           const _BdpCallbacks* callbacks, uint32_t* version, const uint16_t* ports,
                                           uint32_t portCount) {
    if (!messageInterface || !callbacks || !version || !ports || portCount == 0) {
        SetLastError("a null argument or an empty port list");
        return BDP_INVALID_PARAMETER;
    }
    std::lock_guard<std::mutex> lifecycle(lifecycleMutex);
    HttpProxy::Settings settings;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        if (running) {
            lastError = "the proxy runs already";
            return BDP_ACCESS_DENIED;
        }
        if (maxBodySize) settings.maxBodySize = *maxBodySize;
    }
    std::string error;
    if (!settings.Read(error)) {
        SetLastError(error);
        return BDP_INVALID_PARAMETER;
    }
    try {
        // The table is filled before the proxy starts: a callback may come at once.
        *messageInterface = HttpProxy::MessageTable();
        auto proxy = std::make_shared<HttpProxy::Proxy>(settings, *callbacks, context,
                                                        std::vector<uint16_t>(ports, ports + portCount));
        if (!proxy->Start(error)) {
            SetLastError(error);
            return BDP_UNKNOWN_ERROR;
        }
        std::lock_guard<std::mutex> lock(stateMutex);
        running = std::move(proxy);
        lastError.clear();
    } catch (const std::bad_alloc&) {
        return BDP_NOT_ENOUGH_MEMORY;
    } catch (const std::exception& failure) {
        SetLastError(failure.what());
        return BDP_UNKNOWN_ERROR;
    }
    *version = BDP_INTERFACE_VERSION;
    return BDP_SUCCESS;
}

CORVANE_EXPORT _BdpStatus BDP_PROXY_SET_OPTION(const char* name, const void* value) {
    if (!name || !value) return BDP_INVALID_PARAMETER;
    if (std::strcmp(name, "max_body_size") != 0) return BDP_NOT_FOUND;
    std::uint32_t size = 0;
    std::memcpy(&size, value, sizeof size);
    std::shared_ptr<HttpProxy::Proxy> proxy;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        maxBodySize = size;
        proxy = running;
    }
    if (proxy) proxy->SetMaxBodySize(size);
    return BDP_SUCCESS;
}

CORVANE_EXPORT void BDP_PROXY_CLEANUP_C(void) {
    std::lock_guard<std::mutex> lifecycle(lifecycleMutex);
    std::shared_ptr<HttpProxy::Proxy> proxy;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        proxy.swap(running);
    }
    if (proxy) proxy->Stop();
}

CORVANE_EXPORT const char* BDP_PROXY_LAST_ERROR(void) {
    thread_local std::string copy;
    std::lock_guard<std::mutex> lock(stateMutex);
    copy = lastError;
    return copy.c_str();
}
