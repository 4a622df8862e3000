// The promotion web service's contract, turned into PromoService::AdsServiceSoapProxy at build time. The @...@
// URIs are build settings. Document/literal, every element qualified by the service namespace. The request has
// no Type: this service knows no kinds of promotion.
//gsoap ns1 schema namespace: @CORVANE_SOAP_GUID_NAMESPACE@
//gsoap ns service name: AdsServiceSoap
//gsoap ns service namespace: @CORVANE_PROMO_SERVICE_NAMESPACE@
//gsoap ns service style: document
//gsoap ns service encoding: literal
//gsoap ns service method-action: GetPromotion @CORVANE_PROMO_SERVICE_NAMESPACE@GetPromotion
//gsoap ns schema namespace: @CORVANE_PROMO_SERVICE_NAMESPACE@
//gsoap ns schema form: qualified

// A GUID text; its pattern is declared by the service and not enforced here.
typedef std::wstring ns1__guid;

enum ns__Products {
    ns__Products__CorvanePlus = 0,
    ns__Products__CorvaneLite = 1,
    ns__Products__CorvaneMax = 2,
    ns__Products__CorvaneHome = 3
};

// The members of request and answer are declared with their own types: none is derived, so no xsi:type is
// written (a derived request type gets one only through a member declared as a pointer to its base).
class ns__PromotionRequest {
  public:
    std::wstring* Version 0;
    std::wstring* Language 0;
    enum ns__Products Product 1;
};

class ns__PromotionResponse {
  public:
    ns1__guid Id 1;
    std::wstring* Short 0;
    std::wstring* Title 0;
    std::wstring* DetailUrl 0;
};

class _ns__GetPromotion {
  public:
    ns__PromotionRequest* request 0;
};

class _ns__GetPromotionResponse {
  public:
    ns__PromotionResponse* GetPromotionResult 0;
};

int __ns__GetPromotion(_ns__GetPromotion* ns__GetPromotion, _ns__GetPromotionResponse& ns__GetPromotionResponse);
