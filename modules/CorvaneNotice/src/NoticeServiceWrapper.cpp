/*
 * Asks the notice service for one notice and turns the SOAP answer into a plain record. RunCall
 * supplies the proxy and the call, the lambda fills the request and copies the answer, and the
 * completeness rule decides at the end whether the caller gets it. Failures of the exchange are
 * logged, and the caller sees an empty pointer.
 */
#include "NoticeServiceWrapper.h"

#include "Logger/Log.h"
#include "NoticeServiceNoticesServiceSoapProxy.h"
#include "ServiceCall.h"
#include "StringHelper/StringHelper.h"

namespace NoticeService::Wrapper {

namespace {

constexpr const wchar_t* Component = L"NoticeService";
constexpr const char* Function = "NoticeService::Wrapper::GetNotice";

// ProductOf's result is cast straight to the generated enum, so a regenerated proxy with other
// codes must fail to compile.
static_assert(ns__Products__CorvanePlus == 0 && ns__Products__CorvaneLite == 1 && ns__Products__CorvaneMax == 2 &&
                  ns__Products__CorvaneHome == 3,
              "the shared edition mapping gives these codes");

}  // namespace

boost::shared_ptr<Notice> GetNotice(int product, const std::wstring& language, const std::wstring& version,
                                    const std::shared_ptr<Platform::Soap::Canceller>& canceller) {
    CORVANE_LOG_FUNCTION(Component, Function, Logger::LevelDebug,
                         L"get notice. product id=" << product << L". language=" << LogSafe(language));
    // Filled only at the end of the lambda, so each early return leaves it empty.
    boost::shared_ptr<Notice> notice;
    CorvaneNotice::Detail::RunCall<NoticesServiceSoapProxy>(
        Component, Function, "notices", L"couldn't get notice. ", canceller,
        [&](NoticesServiceSoapProxy& proxy, Platform::Soap::Call& call) {
            _ns__GetNotice request;
            _ns__GetNoticeResponse response;
            // The request's members are pointers into gSOAP's managed memory, tied to the proxy;
            // nothing here deletes them.
            request.request = soap_new_ns__NoticeRequest(&proxy);
            request.request->Version = soap_new_std__wstring(&proxy);
            *request.request->Version = version;
            request.request->Language = soap_new_std__wstring(&proxy);
            *request.request->Language = language;
            request.request->Type = ns__NoticeType__Default;
            // The caller's edition code is not the wire code: 2 becomes 3, CorvaneHome.
            request.request->Product = static_cast<ns__Products>(ProductOf(product));

            if (call.Finish(proxy.GetNotice(call.Endpoint(), nullptr, &request, response)) != SOAP_OK) {
                CORVANE_LOG_FUNCTION(Component, Function, Logger::LevelError,
                                     L"couldn't get notice. " << StringHelper::ToWide(call.Failure()));
                return;
            }
            if (!response.GetNoticeResult) {
                CORVANE_LOG_FUNCTION(Component, Function, Logger::LevelError, L"response.GetNoticeResult is invalid");
                return;
            }
            CORVANE_LOG_FUNCTION(Component, Function, Logger::LevelDebug, L"get notice succeeded");
            const ns__NoticeResponse& result = *response.GetNoticeResult;
            // Copied inside the lambda, while the proxy's memory still holds the answer. An
            // optional element that was absent or nil is a null pointer and leaves its field
            // empty.
            notice.reset(new Notice);
            notice->Id = result.Id;
            if (result.Title) notice->Title = *result.Title;
            if (result.Short) notice->Short = *result.Short;
            if (result.DetailUrl) notice->DetailUrl = *result.DetailUrl;
        });
    // A missing text is no error of the call: without a DetailUrl, for instance, the record is
    // dropped here with no error line.
    if (!notice || !IsComplete(notice->Id, notice->Title, notice->Short, notice->DetailUrl)) return {};
    CORVANE_LOG_FUNCTION(Component, Function, Logger::LevelDebug,
                         L"notice id=" << LogSafe(notice->Id) << L". success=0");
    return notice;
}

}  // namespace NoticeService::Wrapper
