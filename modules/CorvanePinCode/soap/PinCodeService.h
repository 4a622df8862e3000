// The PIN mail-out web service's contract, turned into PinCodeService::PinCodeServiceSoapProxy at build time. The
// @...@ URI is a build setting. Document/literal, every element qualified by the service namespace.
//gsoap tempuri service name: PinCodeServiceSoap
//gsoap tempuri service namespace: @CORVANE_PIN_SERVICE_NAMESPACE@
//gsoap tempuri service style: document
//gsoap tempuri service encoding: literal
//gsoap tempuri service method-action: SendPinCode @CORVANE_PIN_SERVICE_NAMESPACE@SendPinCode
//gsoap tempuri schema namespace: @CORVANE_PIN_SERVICE_NAMESPACE@
//gsoap tempuri schema form: qualified

// The PIN's bytes travel inline as base64 text.
class xsd__base64Binary {
  public:
    unsigned char* __ptr;
    int __size;
};

enum tempuri__Products {
    tempuri__Products__CorvanePlus = 0,
    tempuri__Products__CorvaneLite = 1,
    tempuri__Products__CorvaneMax = 2,
    tempuri__Products__CorvaneHome = 3
};

class tempuri__SendPinCodeRequest {
  public:
    xsd__base64Binary* Pin 0;
    std::wstring* Email 0;
    std::wstring* Language 0;
    enum tempuri__Products Product 1;
};

class _tempuri__SendPinCode {
  public:
    tempuri__SendPinCodeRequest* request 0;
};

class _tempuri__SendPinCodeResponse {
  public:
    bool SendPinCodeResult 1;
};

int __tempuri__SendPinCode(_tempuri__SendPinCode* tempuri__SendPinCode,
                           _tempuri__SendPinCodeResponse& tempuri__SendPinCodeResponse);
