/*
 * Makes three SOAP calls that share one pattern: create a proxy, tie its cleanup to the scope, let
 * Prepare decide whether the call may go out, fill a request in the proxy's managed memory, send
 * it through Call::Finish and read the response. The order of the locals is part of the design,
 * since they are destroyed in reverse: the cleanup runs while the proxy still exists. Request and
 * response data live in that managed memory, so what the caller keeps is copied into its own
 * strings before the function returns.
 */
#include "UpdateServiceWrapper.h"

#include "ComponentsServiceComponentsServiceSoapProxy.h"
#include "Logger/Log.h"
#include "PlatformHelpers/SystemHelper/Computer.h"
#include "PlatformHelpers/SystemHelper/OSVersion.h"
#include "PlatformSoap/Soap.h"
#include "StringHelper/StringHelper.h"
#include "UpdateServiceUpdateServiceSoapProxy.h"
#include "VersionServiceVersionServiceSoapProxy.h"

#include <boost/make_shared.hpp>

namespace UpdateService::Wrapper {

namespace {

const wchar_t* const LogComponent = L"UpdateService";

// Text from the service made fit for the log.
std::wstring Safe(const std::wstring& text) {
    // LogSafe works on narrow text, hence the way there and back. The result is for log lines
    // only; the values handed to callers stay as the service sent them.
    return StringHelper::ToWide(Platform::Soap::LogSafe(StringHelper::ToNarrow(text)));
}

std::int32_t OsType() { return static_cast<std::int32_t>(SystemHelper::OSVersion().Type()); }

// Frees the call's SOAP data and then the proxy, on every way out.
template <class Proxy>
struct ProxyCleanup {
    // Held by reference, so the proxy must be declared before its cleanup and outlive it.
    Proxy& proxy;
    ~ProxyCleanup() { proxy.destroy(); }
};

// Sets up the call through the layer; false (logged) when it must not be made.
bool Prepare(Platform::Soap::Call& call, const char* function, const wchar_t* failure) {
    // Logged whether or not the call is ready: a problem in the settings does not by itself stop
    // the call, only Ready decides.
    if (!call.SettingsProblem().empty())
        CORVANE_LOG_FUNCTION(LogComponent, function, Logger::LevelError, StringHelper::ToWide(call.SettingsProblem()));
    if (call.Ready()) return true;
    // A service that is simply not configured is an expected state and logged as information;
    // other reasons count as errors.
    CORVANE_LOG_FUNCTION(LogComponent, function,
                         call.Error() == Platform::Soap::NotConfigured ? Logger::LevelInfo : Logger::LevelError,
                         failure << call.Error() << L". " << StringHelper::ToWide(call.Failure()));
    return false;
}

// A text in the call's managed memory, so that every member is set and every element written.
template <class Allocate>
std::wstring* NewText(Allocate allocate, soap* context, const std::wstring& value) {
    // A count of -1 asks gSOAP's allocator for a single object and not an array. The allocator is
    // a parameter because the generated code has one per service namespace. The text belongs to
    // the context and goes with it, so nobody deletes it.
    std::wstring* text = allocate(context, -1);
    *text = value;
    return text;
}

}  // namespace

bool GetComponents(const std::wstring& deployPlatform, const std::wstring& osPlatform,
                   const std::wstring& requiredVersion, const std::wstring& installedVersion,
                   std::vector<boost::shared_ptr<Component>>& components,
                   const std::shared_ptr<Platform::Soap::Canceller>& canceller) {
    using namespace ComponentsService;
    const char* const Function = "UpdateService::Wrapper::GetComponents";
    CORVANE_LOG_FUNCTION(LogComponent, Function, Logger::LevelInfo,
                         L"getting server components. delpoy platform="
                             << deployPlatform << L". os platform=" << osPlatform << L". required_version="
                             << requiredVersion << L". installed application version=" << installedVersion);
    const auto proxy = std::make_unique<ComponentsServiceSoapProxy>();
    // Declared right after the proxy so that the early returns below also release the managed
    // memory, and do so before the unique_ptr deletes the proxy.
    const ProxyCleanup<ComponentsServiceSoapProxy> cleanup{*proxy};
    Platform::Soap::Call call(proxy.get(), "components", canceller);
    if (!Prepare(call, Function, L"get components info failed. result=")) return false;

    _tempuri__GetComponentsInfoOsType request;
    _tempuri__GetComponentsInfoOsTypeResponse response;
    // The body is allocated in the proxy's memory and only pointed to by the request, which lives
    // on the stack. An empty argument such as requiredVersion is still sent as an empty element,
    // because NewText gives the member an object in any case.
    auto* body = soap_new_tempuri__ComponentsInfoOsTypeRequest(proxy.get());
    body->UserId = NewText(ComponentsService::soap_new_std__wstring, proxy.get(), SystemHelper::Computer::Uuid());
    body->DeployPlatfrom = NewText(ComponentsService::soap_new_std__wstring, proxy.get(), deployPlatform);
    body->OsPlatfrom = NewText(ComponentsService::soap_new_std__wstring, proxy.get(), osPlatform);
    body->RequiredVersion = NewText(ComponentsService::soap_new_std__wstring, proxy.get(), requiredVersion);
    body->InstalledVersion = NewText(ComponentsService::soap_new_std__wstring, proxy.get(), installedVersion);
    body->OsTypeint = OsType();
    CORVANE_LOG_FUNCTION(LogComponent, Function, Logger::LevelInfo, L"os_type=" << body->OsTypeint);
    request.request = body;

    // The proxy method runs first and its result goes through Finish, whose answer decides. Error
    // and Failure are read after that, when they describe this call.
    if (call.Finish(proxy->GetComponentsInfoOsType(call.Endpoint(), nullptr, &request, response)) != SOAP_OK) {
        CORVANE_LOG_FUNCTION(
            LogComponent, Function, Logger::LevelError,
            L"get components info failed. result=" << call.Error() << L". " << StringHelper::ToWide(call.Failure()));
        return false;
    }
    const tempuri__ComponentsInfoResponse* result = response.GetComponentsInfoOsTypeResult;
    // An answer without a result or a component list gives false with no log line of its own.
    if (!result || !result->Components) return false;
    // Kept apart from components.empty(), because the caller's vector may already hold entries
    // from before the call.
    bool appended = false;
    std::size_t taken = 0;
    for (const tempuri__ComponentInfo* entry : result->Components->ComponentInfo) {
        if (!entry) continue;
        // Null entries are skipped before the count, incomplete ones are counted. The 1000th entry
        // sees 999 and is taken; the 1001st sees 1000 and ends the loop, even if some of the first
        // thousand were dropped as incomplete.
        if (taken++ >= MaximumComponents) {
            CORVANE_LOG_FUNCTION(LogComponent, Function, Logger::LevelError,
                                 L"more than " << MaximumComponents << L" components; the rest are dropped");
            break;
        }
        auto component = boost::make_shared<Component>();
        if (entry->Id)
            component->Id = *entry->Id;
        else
            CORVANE_LOG_FUNCTION(LogComponent, Function, Logger::LevelError, L"no component id");
        // Made once for the log lines below; component->Id itself keeps the service's text.
        const std::wstring id = Safe(component->Id);
        if (entry->Notes)
            component->Notes = *entry->Notes;
        else
            CORVANE_LOG_FUNCTION(LogComponent, Function, Logger::LevelInfo, L"no component notes. id=" << id);
        if (entry->Version)
            component->Version = *entry->Version;
        else
            CORVANE_LOG_FUNCTION(LogComponent, Function, Logger::LevelError, L"no component version. id=" << id);
        if (entry->DownloadUrl)
            component->DownloadUrl = *entry->DownloadUrl;
        else
            CORVANE_LOG_FUNCTION(LogComponent, Function, Logger::LevelError, L"no component download url. id=" << id);
        CORVANE_LOG_FUNCTION(LogComponent, Function, Logger::LevelInfo,
                             L"server component is available. id=" << id << L". version=" << Safe(component->Version)
                                                                   << L". download url="
                                                                   << Safe(component->DownloadUrl));
        if (!component->Notes.empty())
            CORVANE_LOG_FUNCTION(LogComponent, Function, Logger::LevelDebug, L"notes=" << Safe(component->Notes));
        // This keeps the promise that a delivered component has an id, a version and a download
        // address. A member that was absent and one that came empty end alike here; missing notes
        // are no reason to drop the entry.
        if (component->Id.empty() || component->Version.empty() || component->DownloadUrl.empty()) continue;
        components.push_back(component);
        appended = true;
    }
    return appended;
}

bool GetVersionInfo(std::wstring& url, const std::shared_ptr<Platform::Soap::Canceller>& canceller, bool* answered) {
    using namespace VersionService;
    const char* const Function = "UpdateService::Wrapper::GetVersionInfo";
    // Cleared before anything can fail, so every early return leaves a definite false and not the
    // caller's old value.
    if (answered) *answered = false;
    CORVANE_LOG_FUNCTION(LogComponent, Function, Logger::LevelInfo, L"checking version info");
    const auto proxy = std::make_unique<VersionServiceSoapProxy>();
    const ProxyCleanup<VersionServiceSoapProxy> cleanup{*proxy};
    Platform::Soap::Call call(proxy.get(), "version", canceller);
    if (!Prepare(call, Function, L"get version info failed. result=")) return false;

    _tempuri__GetVersionInfoOsType request;
    _tempuri__GetVersionInfoOsTypeResponse response;
    auto* body = soap_new_tempuri__VersionInfoOsTypeRequest(proxy.get());
    body->Application = tempuri__Applications__CorvaneAntivirus;
    body->OsType = OsType();
    CORVANE_LOG_FUNCTION(LogComponent, Function, Logger::LevelInfo, L"os_type=" << body->OsType);
    request.request = body;

    if (call.Finish(proxy->GetVersionInfoOsType(call.Endpoint(), nullptr, &request, response)) != SOAP_OK) {
        CORVANE_LOG_FUNCTION(
            LogComponent, Function, Logger::LevelError,
            L"get version info failed. result=" << call.Error() << L". " << StringHelper::ToWide(call.Failure()));
        return false;
    }
    // Set before the address is looked at: from here on a false return means that the service
    // answered without a usable address, not that the call failed.
    if (answered) *answered = true;
    const tempuri__VersionInfoResponse* result = response.GetVersionInfoOsTypeResult;
    if (!result || !result->SiteLink) {
        CORVANE_LOG_FUNCTION(LogComponent, Function, Logger::LevelError, L"no update url");
        return false;
    }
    // An empty address is refused like a missing one, which is why a true return guarantees a
    // non-empty url.
    if (result->SiteLink->empty()) {
        CORVANE_LOG_FUNCTION(LogComponent, Function, Logger::LevelError, L"empty update url");
        return false;
    }
    CORVANE_LOG_FUNCTION(LogComponent, Function, Logger::LevelInfo, L"update url=" << Safe(*result->SiteLink));
    // The response's string is freed with the proxy, so the address is copied out; until this line
    // url keeps what the caller passed in.
    url = *result->SiteLink;
    return true;
}

bool ForceUpdate(const std::wstring& clientVersion, const std::wstring& serverVersion, bool& force,
                 const std::shared_ptr<Platform::Soap::Canceller>& canceller) {
    using namespace UpdateService;
    const char* const Function = "UpdateService::Wrapper::ForceUpdate";
    CORVANE_LOG_FUNCTION(
        LogComponent, Function, Logger::LevelInfo,
        L"checking for force update. client version=" << clientVersion << L". server version=" << serverVersion);
    const auto proxy = std::make_unique<UpdateServiceSoapProxy>();
    const ProxyCleanup<UpdateServiceSoapProxy> cleanup{*proxy};
    Platform::Soap::Call call(proxy.get(), "update", canceller);
    if (!Prepare(call, Function, L"force update failed. result=")) return false;

    _tempuri__ForceUpdateOsType request;
    _tempuri__ForceUpdateOsTypeResponse response;
    auto* body = soap_new_tempuri__ForceUpdateOsTypeRequest(proxy.get());
    body->ClientVersion = NewText(UpdateService::soap_new_std__wstring, proxy.get(), clientVersion);
    body->ServerVersion = NewText(UpdateService::soap_new_std__wstring, proxy.get(), serverVersion);
    body->OsType = OsType();
    CORVANE_LOG_FUNCTION(LogComponent, Function, Logger::LevelInfo, L"os_type=" << body->OsType);
    request.request = body;

    if (call.Finish(proxy->ForceUpdateOsType(call.Endpoint(), nullptr, &request, response)) != SOAP_OK) {
        CORVANE_LOG_FUNCTION(
            LogComponent, Function, Logger::LevelError,
            L"force update failed. result=" << call.Error() << L". " << StringHelper::ToWide(call.Failure()));
        return false;
    }
    // Without a result there is no yes or no to pass on: the function returns false and leaves
    // `force` as the caller set it.
    if (!response.ForceUpdateOsTypeResult) {
        CORVANE_LOG_FUNCTION(LogComponent, Function, Logger::LevelError, L"force update result=false");
        return false;
    }
    // The return value and `force` answer different questions: a service that says no gives true
    // with `force` set to false.
    force = response.ForceUpdateOsTypeResult->IsNeedUpdate;
    CORVANE_LOG_FUNCTION(LogComponent, Function, Logger::LevelInfo, L"force update=" << (force ? L"1" : L"0"));
    return true;
}

}  // namespace UpdateService::Wrapper
