/*
 * Turns a filled Wrapper into one gSOAP request and reduces the outcome to a bool and a status.
 * SendFeedback builds the request inside the proxy's context, lets Platform::Soap::Call supply the
 * endpoint and the cancelling, and then judges first the exchange and then the service's own
 * answer. CategoryOf and ProductOf map the form's numbers to the service's enumerations, with a
 * default for unknown ones.
 */
#include "FeedbackServiceWrapper.h"

#include "FeedbackServiceFeedbackServiceSoapProxy.h"
#include "Logger/Log.h"
#include "PlatformSoap/Soap.h"
#include "StringHelper/StringHelper.h"

namespace FeedbackService {

namespace {

constexpr const wchar_t* Component = L"FeedbackService";

// The string belongs to the proxy's context and lives until proxy.destroy(), so callers must not
// delete it.
std::wstring* Text(FeedbackServiceSoapProxy& proxy, const std::wstring& value) {
    std::wstring* text = soap_new_std__wstring(&proxy);
    *text = value;
    return text;
}

}  // namespace

int CategoryOf(std::int32_t problemType) {
    switch (problemType) {
        case 2:
            return tempuri__Categories__Installation;
        case 3:
            return tempuri__Categories__Performance;
        case 4:
            return tempuri__Categories__Email;
        case 5:
            return tempuri__Categories__BlockWebsite;
        case 6:
            return tempuri__Categories__Features;
        case 7:
            return tempuri__Categories__Browser;
        default:
            return tempuri__Categories__Other;
    }
}

int ProductOf(std::int32_t product) {
    switch (product) {
        case 2:
            return tempuri__Products__CorvaneHome;
        case 3:
            return tempuri__Products__CorvanePlus;
        case 4:
            return tempuri__Products__CorvaneMax;
        default:
            return tempuri__Products__CorvaneLite;
    }
}

bool Wrapper::SendFeedback(const std::shared_ptr<Platform::Soap::Canceller>& canceller, int* status) const {
    CORVANE_LOG(Component, Logger::LevelDebug, L"send feedback");
    // The context is large: on the heap, not on the worker's stack.
    const auto proxy = std::make_unique<FeedbackServiceSoapProxy>();
    // Declared after the proxy and before the call and the response, so the context's objects are
    // released after those two are gone and before the proxy itself is deleted, on every return
    // path.
    struct Cleanup {
        FeedbackServiceSoapProxy& proxy;
        ~Cleanup() { proxy.destroy(); }
    } cleanup{*proxy};

    Platform::Soap::Call call(proxy.get(), "feedback", canceller);
    if (!call.SettingsProblem().empty())
        CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(call.SettingsProblem()));
    // When the call is not ready, this error is the result that reaches the log and `status`.
    int result = call.Error();
    _tempuri__SendFeedbackResponse response;
    if (call.Ready()) {
        // Every element is written, empty texts as empty elements and no logs as an empty attachment.
        tempuri__SendFeedbackRequest* request = soap_new_tempuri__SendFeedbackRequest(proxy.get());
        request->Email = Text(*proxy, Email);
        request->UserName = Text(*proxy, UserName);
        request->Description = Text(*proxy, Description);
        request->ProductVersion = Text(*proxy, ProductVersion);
        request->Product = static_cast<tempuri__Products>(ProductOf(Product));
        request->Category = static_cast<tempuri__Categories>(CategoryOf(ProblemType));
        request->Attachment = soap_new_tempuri__Attachment(proxy.get());
        request->Attachment->Name = Text(*proxy, AttachmentName);
        request->Attachment->Content = soap_new_xsd__base64Binary(proxy.get());
        // The bytes are lent, not copied: the cast only fits gSOAP's non-const field, and
        // AttachmentContent must stay unchanged until the call returns.
        request->Attachment->Content->__ptr = const_cast<unsigned char*>(AttachmentContent.data());
        request->Attachment->Content->__size = static_cast<int>(AttachmentContent.size());
        _tempuri__SendFeedback body;
        body.feedbackRequest = request;
        result = call.Finish(proxy->SendFeedback(call.Endpoint(), nullptr, &body, response));
    }
    // Set before the returns below, so the caller can read it after a failure too.
    if (status) *status = result;
    if (result != 0) {
        CORVANE_LOG(Component, result == Platform::Soap::NotConfigured ? Logger::LevelInfo : Logger::LevelError,
                    L"service.SendFeedback failed. result=" << result << L". " << StringHelper::ToWide(call.Failure()));
        return false;
    }
    // A good exchange is not yet a sent form: with a missing result or IsSend false, `status`
    // stays 0 but the method returns false.
    if (!response.SendFeedbackResult || !response.SendFeedbackResult->IsSend) {
        CORVANE_LOG(Component, Logger::LevelError, L"send feedback failed");
        return false;
    }
    CORVANE_LOG(Component, Logger::LevelDebug, L"send feedback successed");
    return true;
}

}  // namespace FeedbackService
