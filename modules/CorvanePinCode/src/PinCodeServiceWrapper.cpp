/*
 * Sends one recovery PIN through the generated SOAP proxy and reduces the outcome to true or
 * false. SendPin sets up the proxy and the call, stops early when the call is not ready, fills the
 * request from memory the proxy's context manages, and waits for the answer. ProductOf supplies
 * the product value for that request.
 */
#include "PinCodeServiceWrapper.h"

#include "Logger/Log.h"
#include "PinCodeServicePinCodeServiceSoapProxy.h"
#include "StringHelper/StringHelper.h"

namespace PinCodeService::Wrapper {

namespace {

constexpr const wchar_t* Component = L"PinCodeService";
constexpr const char* Function = "PinCodeService::Wrapper::SendPin";

}  // namespace

// Codes other than 2, 3 and 4, such as 0 or 7, take the default product, so an unknown code does
// not stop the mail-out.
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

bool SendPin(const std::string& pin, const std::wstring& email, const std::wstring& language, std::int32_t product,
             const std::shared_ptr<Platform::Soap::Canceller>& canceller) {
    // Neither the PIN nor the address reaches the log.
    CORVANE_LOG_FUNCTION(Component, Function, Logger::LevelDebug,
                         L"send pin. language=" << language.size() << L" characters. product id=" << product);
    // The context is large: on the heap, not on the worker's stack.
    const auto proxy = std::make_unique<PinCodeServiceSoapProxy>();
    // Declared before the call, the request and the response, and therefore destroyed after them:
    // the context's memory is released when nothing here refers to it any more, on each return
    // path.
    struct Cleanup {
        PinCodeServiceSoapProxy& proxy;
        ~Cleanup() { proxy.destroy(); }
    } cleanup{*proxy};

    Platform::Soap::Call call(proxy.get(), "pin_mail_out", canceller);
    // A problem with the settings is logged but does not end the attempt; Ready decides that.
    if (!call.SettingsProblem().empty())
        CORVANE_LOG_FUNCTION(Component, Function, Logger::LevelError, StringHelper::ToWide(call.SettingsProblem()));
    if (!call.Ready()) {
        CORVANE_LOG_FUNCTION(
            Component, Function, call.Error() == Platform::Soap::NotConfigured ? Logger::LevelInfo : Logger::LevelError,
            L"send pin failed. result : " << call.Error() << L" " << StringHelper::ToWide(call.Failure()));
        return false;
    }

    _tempuri__SendPinCode request;
    _tempuri__SendPinCodeResponse response;
    request.request = soap_new_tempuri__SendPinCodeRequest(proxy.get());
    request.request->Pin = soap_new_xsd__base64Binary(proxy.get());
    // Referenced, not copied: the caller's text outlives the call.
    request.request->Pin->__ptr = reinterpret_cast<unsigned char*>(const_cast<char*>(pin.data()));
    // The length is passed explicitly because the field carries raw bytes, with no terminator to
    // mark their end.
    request.request->Pin->__size = static_cast<int>(pin.size());
    request.request->Email = soap_new_std__wstring(proxy.get());
    *request.request->Email = email;
    request.request->Language = soap_new_std__wstring(proxy.get());
    *request.request->Language = language;
    request.request->Product = static_cast<tempuri__Products>(ProductOf(product));

    // Blocks the calling thread for the exchange; the canceller handed to the call is the way to
    // end it sooner.
    const int result = call.Finish(proxy->SendPinCode(call.Endpoint(), nullptr, &request, response));
    // The request holds the PIN in the context's buffers no longer than the call: the clean-up frees them.
    if (result != SOAP_OK || !response.SendPinCodeResult) {
        // A logged result of 0 (SOAP_OK) means that the exchange worked and the service itself
        // answered false.
        CORVANE_LOG_FUNCTION(Component, Function, Logger::LevelError,
                             L"send pin failed. result : " << result << L" " << StringHelper::ToWide(call.Failure()));
        return false;
    }
    CORVANE_LOG_FUNCTION(Component, Function, Logger::LevelDebug, L"send pin success");
    return true;
}

}  // namespace PinCodeService::Wrapper
