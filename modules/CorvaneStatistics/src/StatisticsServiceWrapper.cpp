#include "StatisticsServiceWrapper.h"

#include "Logger/Log.h"
#include "PlatformSoap/Soap.h"
#include "StringHelper/StringHelper.h"
#include "TrackingServiceTrackingServiceSoapProxy.h"

namespace StatisticsService::Wrapper {

namespace {

constexpr const wchar_t* Component = L"StatisticsService";

}  // namespace

bool TrackActiveUser(const std::wstring& json, const std::shared_ptr<Platform::Soap::Canceller>& canceller,
                     int* status) {
    CORVANE_LOG(Component, Logger::LevelDebug, L"track active user");
    // The context is large: on the heap, not on the worker's stack.
    const auto proxy = std::make_unique<TrackingService::TrackingServiceSoapProxy>();
    struct Cleanup {
        TrackingService::TrackingServiceSoapProxy& proxy;
        ~Cleanup() { proxy.destroy(); }
    } cleanup{*proxy};

    Platform::Soap::Call call(proxy.get(), "tracking", canceller);
    if (!call.SettingsProblem().empty())
        CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(call.SettingsProblem()));
    int result = call.Error();
    if (call.Ready()) {
        TrackingService::_tempuri__TrackActiveUser request;
        TrackingService::_tempuri__TrackActiveUserResponse response;
        request.json = TrackingService::soap_new_std__wstring(proxy.get());
        *request.json = json;
        result = call.Finish(proxy->TrackActiveUser(call.Endpoint(), nullptr, &request, response));
    }
    CORVANE_LOG(Component, Logger::LevelInfo, L"send stats result=" << result);
    if (result != 0)
        CORVANE_LOG(Component, result == Platform::Soap::NotConfigured ? Logger::LevelInfo : Logger::LevelError,
                    L"couldn't send stats. " << StringHelper::ToWide(call.Failure()));
    if (status) *status = result;
    return result == 0;
}

}  // namespace StatisticsService::Wrapper
