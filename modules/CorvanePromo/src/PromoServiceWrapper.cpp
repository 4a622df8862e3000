/*
 * Makes one GetPromotion call and turns its answer into a Promo fit to show, or into an empty
 * pointer. GetPromo hands RunCall a lambda that builds the request in the proxy's memory, sends it
 * and copies the answer into a pointer held outside the lambda. A return before the copy leaves
 * that pointer empty, so the caller sees failed call and incomplete answer alike; the log tells
 * them apart.
 */
#include "PromoServiceWrapper.h"

#include "ItemRules.h"
#include "Logger/Log.h"
#include "PromoServiceAdsServiceSoapProxy.h"
#include "ServiceCall.h"
#include "StringHelper/StringHelper.h"

namespace PromoService::Wrapper {

namespace {

constexpr const wchar_t* Component = L"PromoService";
constexpr const char* Function = "PromoService::Wrapper::GetPromo";

// ProductOf's result is cast to this contract's enum unchecked, so renumbered products would
// silently ask for another edition; here they stop the build instead.
static_assert(ns__Products__CorvanePlus == 0 && ns__Products__CorvaneLite == 1 && ns__Products__CorvaneMax == 2 &&
                  ns__Products__CorvaneHome == 3,
              "the shared edition mapping gives these codes");

using CorvaneNotice::Detail::LogSafe;

}  // namespace

boost::shared_ptr<Promo> GetPromo(int product, const std::wstring& language, const std::wstring& version,
                                  const std::shared_ptr<Platform::Soap::Canceller>& canceller) {
    CORVANE_LOG_FUNCTION(Component, Function, Logger::LevelDebug,
                         L"get promo. product id=" << product << L". language=" << LogSafe(language));
    boost::shared_ptr<Promo> promo;
    CorvaneNotice::Detail::RunCall<AdsServiceSoapProxy>(
        Component, Function, "promotions", L"couldn't get promo. ", canceller,
        [&](AdsServiceSoapProxy& proxy, Platform::Soap::Call& call) {
            _ns__GetPromotion request;
            _ns__GetPromotionResponse response;
            request.request = soap_new_ns__PromotionRequest(&proxy);
            // Optional elements are pointers, allocated from the proxy's context and not deleted
            // here. An empty language still goes out as an empty element.
            request.request->Version = soap_new_std__wstring(&proxy);
            *request.request->Version = version;
            request.request->Language = soap_new_std__wstring(&proxy);
            *request.request->Language = language;
            // The caller's codes are not the service's: 2 becomes CorvaneHome (3), 3 becomes
            // CorvanePlus (0).
            request.request->Product = static_cast<ns__Products>(CorvaneNotice::Detail::ProductOf(product));

            const int result = call.Finish(proxy.GetPromotion(call.Endpoint(), nullptr, &request, response));
            if (result != SOAP_OK) {
                CORVANE_LOG_FUNCTION(
                    Component, Function, Logger::LevelError,
                    L"couldn't get promo. result=" << result << L". " << StringHelper::ToWide(call.Failure()));
                return;
            }
            if (!response.GetPromotionResult) {
                CORVANE_LOG_FUNCTION(Component, Function, Logger::LevelError,
                                     L"response.GetPromotionResult is invalid");
                return;
            }
            const ns__PromotionResponse& answer = *response.GetPromotionResult;
            // Copied because the answer lives in the proxy's memory. An element left out stays
            // empty text, which the completeness check below judges.
            promo.reset(new Promo);
            if (answer.DetailUrl) promo->DetailUrl = *answer.DetailUrl;
            promo->Id = answer.Id;
            if (answer.Short) promo->Short = *answer.Short;
            if (answer.Title) promo->Title = *answer.Title;
        });
    if (!promo) return {};
    const bool complete = CorvaneNotice::Detail::IsComplete(promo->Id, promo->Title, promo->Short, promo->DetailUrl);
    CORVANE_LOG_FUNCTION(Component, Function, Logger::LevelDebug,
                         L"promo id=" << LogSafe(promo->Id) << L". success=" << (complete ? 1 : 0));
    if (!complete) return {};
    return promo;
}

}  // namespace PromoService::Wrapper
