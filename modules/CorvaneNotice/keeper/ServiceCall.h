#pragma once

#include "Logger/Log.h"
#include "PlatformSoap/Soap.h"
#include "StringHelper/StringHelper.h"

#include <memory>

namespace CorvaneNotice {
namespace Detail {

// Runs one call of a generated proxy through the web-service layer: the context on the heap (it is large),
// prepared for the settings entry `service`, destroyed however the call ends. `exchange(proxy, call)` sends the
// request and copies what it needs from the answer while the context's memory lives. A call that cannot be made
// is logged here with `failure` (at 2000 when the service is not configured, else at 4000) and runs no exchange.
template <class Proxy, class Exchange>
void RunCall(const wchar_t* component, const char* function, const char* service, const wchar_t* failure,
             const std::shared_ptr<Platform::Soap::Canceller>& canceller, Exchange exchange) {
    const auto proxy = std::make_unique<Proxy>();
    struct Cleanup {
        Proxy& proxy;
        ~Cleanup() { proxy.destroy(); }
    } cleanup{*proxy};

    Platform::Soap::Call call(proxy.get(), service, canceller);
    if (!call.SettingsProblem().empty())
        CORVANE_LOG_FUNCTION(component, function, Logger::LevelError, StringHelper::ToWide(call.SettingsProblem()));
    if (!call.Ready()) {
        CORVANE_LOG_FUNCTION(component, function,
                             call.Error() == Platform::Soap::NotConfigured ? Logger::LevelInfo : Logger::LevelError,
                             failure << StringHelper::ToWide(call.Failure()));
        return;
    }
    exchange(*proxy, call);
}

}  // namespace Detail
}  // namespace CorvaneNotice
