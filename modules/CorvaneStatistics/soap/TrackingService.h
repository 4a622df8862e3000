// The tracking web service's contract, turned into TrackingService::TrackingServiceSoapProxy at build time.
// Document/literal in the default namespace of its service pages. Only TrackActiveUser is called; TrackSetup is
// part of the service and stays in the contract.
//gsoap tempuri service name: TrackingServiceSoap
//gsoap tempuri service namespace: http://tempuri.org/
//gsoap tempuri service style: document
//gsoap tempuri service encoding: literal
//gsoap tempuri service method-action: TrackActiveUser http://tempuri.org/TrackActiveUser
//gsoap tempuri service method-action: TrackSetup http://tempuri.org/TrackSetup
//gsoap tempuri schema namespace: http://tempuri.org/
//gsoap tempuri schema form: qualified

class _tempuri__TrackActiveUser {
  public:
    std::wstring* json 0;
};

class _tempuri__TrackActiveUserResponse {
  public:
};

class _tempuri__TrackSetup {
  public:
    std::wstring* xml 0;
    std::wstring* signature 0;
};

class _tempuri__TrackSetupResponse {
  public:
    std::wstring* TrackSetupResult 0;
};

int __tempuri__TrackActiveUser(_tempuri__TrackActiveUser* tempuri__TrackActiveUser,
                               _tempuri__TrackActiveUserResponse& tempuri__TrackActiveUserResponse);
int __tempuri__TrackSetup(_tempuri__TrackSetup* tempuri__TrackSetup,
                          _tempuri__TrackSetupResponse& tempuri__TrackSetupResponse);
