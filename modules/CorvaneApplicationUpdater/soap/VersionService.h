// The version service's contract, turned into VersionService::VersionServiceSoapProxy at build time.
// Document/literal, every element qualified by the service namespace. Both operations are declared; the suite
// sends only GetVersionInfoOsType.
//gsoap tempuri service name: VersionServiceSoap
//gsoap tempuri service namespace: http://tempuri.org/
//gsoap tempuri service style: document
//gsoap tempuri service encoding: literal
//gsoap tempuri service method-action: GetVersionInfo http://tempuri.org/GetVersionInfo
//gsoap tempuri service method-action: GetVersionInfoOsType http://tempuri.org/GetVersionInfoOsType
//gsoap tempuri schema namespace: http://tempuri.org/
//gsoap tempuri schema form: qualified

enum tempuri__Applications { tempuri__Applications__CorvaneAntivirus = 0 };

class tempuri__VersionInfoRequest {
  public:
    enum tempuri__Applications Application 1;
};

// Written with xsi:type: the request member below is a pointer to the base type.
class tempuri__VersionInfoOsTypeRequest : public tempuri__VersionInfoRequest {
  public:
    int OsType 1;
};

class tempuri__VersionInfoResponse {
  public:
    std::wstring* SiteLink 0;
};

class _tempuri__GetVersionInfo {
  public:
    tempuri__VersionInfoRequest* request 0;
};

class _tempuri__GetVersionInfoResponse {
  public:
    tempuri__VersionInfoResponse* GetVersionInfoResult 0;
};

class _tempuri__GetVersionInfoOsType {
  public:
    tempuri__VersionInfoRequest* request 0;
};

class _tempuri__GetVersionInfoOsTypeResponse {
  public:
    tempuri__VersionInfoResponse* GetVersionInfoOsTypeResult 0;
};

int __tempuri__GetVersionInfo(_tempuri__GetVersionInfo* tempuri__GetVersionInfo,
                              _tempuri__GetVersionInfoResponse& tempuri__GetVersionInfoResponse);
int __tempuri__GetVersionInfoOsType(_tempuri__GetVersionInfoOsType* tempuri__GetVersionInfoOsType,
                                    _tempuri__GetVersionInfoOsTypeResponse& tempuri__GetVersionInfoOsTypeResponse);
