#include "NoticeServiceWrapper.h"

#include "Logger/Log.h"
#include "NoticeServiceNoticesServiceSoapProxy.h"
#include "Platform/Soap.h"
#include "StringHelper/StringHelper.h"

#include <cwctype>

namespace NoticeService::Wrapper {

namespace {

constexpr const wchar_t* Component = L"NoticeService";
constexpr const char* Function = "NoticeService::Wrapper::GetNotice";

bool IsWebUrl(const std::wstring& url) {
    if (url.size() > 2048) return false;
    if (url.compare(0, 7, L"http://") != 0 && url.compare(0, 8, L"https://") != 0) return false;
    const std::size_t host = url.find(L"://") + 3;
    if (host >= url.size() || url[host] == L'/') return false;
    for (const wchar_t c : url)
        if (c <= 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || std::iswspace(c)) return false;
    return true;
}

}  // namespace

int ProductOf(int product) {
    switch (product) {
        case 2:
            return ns__Products__CorvaneHome;
        case 3:
            return ns__Products__CorvanePlus;
        case 4:
            return ns__Products__CorvaneMax;
        default:
            return ns__Products__CorvaneLite;
    }
}

bool IsComplete(const std::wstring& id, const std::wstring& title, const std::wstring& shortText,
                const std::wstring& detailUrl) {
    return !id.empty() && id.size() <= 64 && !title.empty() && title.size() <= 1024 && !shortText.empty() &&
           shortText.size() <= 1024 && IsWebUrl(detailUrl);
}

std::wstring LogSafe(const std::wstring& text) {
    std::wstring safe;
    for (const wchar_t c : text) {
        if (safe.size() >= 200) break;
        if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0x9F)) safe += c;
    }
    return safe;
}

boost::shared_ptr<Notice> GetNotice(int product, const std::wstring& language, const std::wstring& version,
                                    const std::shared_ptr<Platform::Soap::Canceller>& canceller) {
    CORVANE_LOG_FUNCTION(Component, Function, Logger::LevelDebug,
                         L"get notice. product id=" << product << L". language=" << LogSafe(language));
    // The context is large: on the heap, not on the worker's stack.
    const auto proxy = std::make_unique<NoticesServiceSoapProxy>();
    struct Cleanup {
        NoticesServiceSoapProxy& proxy;
        ~Cleanup() { proxy.destroy(); }
    } cleanup{*proxy};

    Platform::Soap::Call call(proxy.get(), "notices", canceller);
    if (!call.SettingsProblem().empty())
        CORVANE_LOG_FUNCTION(Component, Function, Logger::LevelError, StringHelper::ToWide(call.SettingsProblem()));
    if (!call.Ready()) {
        CORVANE_LOG_FUNCTION(Component, Function,
                             call.Error() == Platform::Soap::NotConfigured ? Logger::LevelInfo : Logger::LevelError,
                             L"couldn't get notice. " << StringHelper::ToWide(call.Failure()));
        return {};
    }

    _ns__GetNotice request;
    _ns__GetNoticeResponse response;
    request.request = soap_new_ns__NoticeRequest(proxy.get());
    request.request->Version = soap_new_std__wstring(proxy.get());
    *request.request->Version = version;
    request.request->Language = soap_new_std__wstring(proxy.get());
    *request.request->Language = language;
    request.request->Type = ns__NoticeType__Default;
    request.request->Product = static_cast<ns__Products>(ProductOf(product));

    if (call.Finish(proxy->GetNotice(call.Endpoint(), nullptr, &request, response)) != SOAP_OK) {
        CORVANE_LOG_FUNCTION(Component, Function, Logger::LevelError,
                             L"couldn't get notice. " << StringHelper::ToWide(call.Failure()));
        return {};
    }
    if (!response.GetNoticeResult) {
        CORVANE_LOG_FUNCTION(Component, Function, Logger::LevelError, L"response.GetNoticeResult is invalid");
        return {};
    }
    CORVANE_LOG_FUNCTION(Component, Function, Logger::LevelDebug, L"get notice succeeded");
    const ns__NoticeResponse& result = *response.GetNoticeResult;
    auto notice = boost::shared_ptr<Notice>(new Notice);
    notice->Id = result.Id;
    if (result.Title) notice->Title = *result.Title;
    if (result.Short) notice->Short = *result.Short;
    if (result.DetailUrl) notice->DetailUrl = *result.DetailUrl;
    if (!IsComplete(notice->Id, notice->Title, notice->Short, notice->DetailUrl)) return {};
    CORVANE_LOG_FUNCTION(Component, Function, Logger::LevelDebug,
                         L"notice id=" << LogSafe(notice->Id) << L". success=0");
    return notice;
}

}  // namespace NoticeService::Wrapper
