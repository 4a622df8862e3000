// The feedback web service's contract, turned into FeedbackService::FeedbackServiceSoapProxy at build time.
// Document/literal in the default namespace of its service pages. Only SendFeedback is called; the other four
// operations are part of the service and stay in the contract. No member is derived, so no xsi:type is written.
//gsoap ns1 schema namespace: http://microsoft.com/wsdl/types/
//gsoap tempuri service name: FeedbackServiceSoap
//gsoap tempuri service namespace: http://tempuri.org/
//gsoap tempuri service style: document
//gsoap tempuri service encoding: literal
//gsoap tempuri service method-action: SendFeedback http://tempuri.org/SendFeedback
//gsoap tempuri service method-action: SendEmail http://tempuri.org/SendEmail
//gsoap tempuri service method-action: KpSendAutoResponseEmail http://tempuri.org/KpSendAutoResponseEmail
//gsoap tempuri service method-action: Add http://tempuri.org/Add
//gsoap tempuri service method-action: SendKPFeedback http://tempuri.org/SendKPFeedback
//gsoap tempuri schema namespace: http://tempuri.org/
//gsoap tempuri schema form: qualified

typedef std::wstring ns1__guid;

// Inline base64: the optional members stay empty, so the content never travels as a MIME or DIME attachment.
class xsd__base64Binary {
  public:
    unsigned char* __ptr;
    int __size;
    char* id;
    char* type;
    char* options;
};

// The service's subjects; 4 is the one the form's third subject selects.
enum tempuri__Categories {
    tempuri__Categories__Other = 0,
    tempuri__Categories__Email = 1,
    tempuri__Categories__Browser = 2,
    tempuri__Categories__Features = 3,
    tempuri__Categories__Performance = 4,
    tempuri__Categories__Installation = 5,
    tempuri__Categories__BlockWebsite = 6
};

// The editions, as the notice and promotion services name them.
enum tempuri__Products {
    tempuri__Products__CorvanePlus = 0,
    tempuri__Products__CorvaneLite = 1,
    tempuri__Products__CorvaneMax = 2,
    tempuri__Products__CorvaneHome = 3
};

class tempuri__Attachment {
  public:
    std::wstring* Name 0;
    xsd__base64Binary* Content 0;
};

class tempuri__SendFeedbackRequest {
  public:
    std::wstring* Email 0;
    std::wstring* UserName 0;
    std::wstring* Description 0;
    std::wstring* ProductVersion 0;
    enum tempuri__Products Product 1;
    enum tempuri__Categories Category 1;
    tempuri__Attachment* Attachment 0;
};

class tempuri__SendFeedbackResponse {
  public:
    bool IsSend 1;
};

class _tempuri__SendFeedback {
  public:
    tempuri__SendFeedbackRequest* feedbackRequest 0;
};

class _tempuri__SendFeedbackResponse {
  public:
    tempuri__SendFeedbackResponse* SendFeedbackResult 0;
};

class tempuri__SendEmailRequest {
  public:
    std::wstring* Email 0;
    std::wstring* Body 0;
    std::wstring* Subject 0;
};

class _tempuri__SendEmail {
  public:
    tempuri__SendEmailRequest* request 0;
};

class _tempuri__SendEmailResponse {
  public:
};

class tempuri__KpSendAutoResponseEmailRequest {
  public:
    std::wstring* Email 0;
};

class _tempuri__KpSendAutoResponseEmail {
  public:
    tempuri__KpSendAutoResponseEmailRequest* request 0;
};

class _tempuri__KpSendAutoResponseEmailResponse {
  public:
};

class tempuri__KeyValue {
  public:
    std::wstring* Key 0;
    std::wstring* Value 0;
};

class tempuri__ArrayOfKeyValue {
  public:
    std::vector<tempuri__KeyValue*> KeyValue 0;
};

class _tempuri__Add {
  public:
    ns1__guid key 1;
    tempuri__ArrayOfKeyValue* options 0;
};

class _tempuri__AddResponse {
  public:
};

class tempuri__SendKPFeedbackRequest {
  public:
    std::wstring* Email 0;
    std::wstring* Name 0;
    std::wstring* Description 0;
};

class _tempuri__SendKPFeedback {
  public:
    tempuri__SendKPFeedbackRequest* request 0;
};

class _tempuri__SendKPFeedbackResponse {
  public:
};

// clang-format off
int __tempuri__SendFeedback(_tempuri__SendFeedback* tempuri__SendFeedback_, _tempuri__SendFeedbackResponse& tempuri__SendFeedbackResponse_);
int __tempuri__SendEmail(_tempuri__SendEmail* tempuri__SendEmail_, _tempuri__SendEmailResponse& tempuri__SendEmailResponse_);
int __tempuri__KpSendAutoResponseEmail(_tempuri__KpSendAutoResponseEmail* tempuri__KpSendAutoResponseEmail_, _tempuri__KpSendAutoResponseEmailResponse& tempuri__KpSendAutoResponseEmailResponse_);
int __tempuri__Add(_tempuri__Add* tempuri__Add_, _tempuri__AddResponse& tempuri__AddResponse_);
int __tempuri__SendKPFeedback(_tempuri__SendKPFeedback* tempuri__SendKPFeedback_, _tempuri__SendKPFeedbackResponse& tempuri__SendKPFeedbackResponse_);
// clang-format on
