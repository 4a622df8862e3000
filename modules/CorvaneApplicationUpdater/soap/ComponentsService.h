// The components service's contract, turned into ComponentsService::ComponentsServiceSoapProxy at build time.
// Document/literal, every element qualified by the service namespace. All four operations are declared; the suite
// sends only GetComponentsInfoOsType. The element names are the service's own ("DeployPlatfrom", "OsPlatfrom").
//gsoap tempuri service name: ComponentsServiceSoap
//gsoap tempuri service namespace: http://tempuri.org/
//gsoap tempuri service style: document
//gsoap tempuri service encoding: literal
//gsoap tempuri service method-action: GetComponentsInfo http://tempuri.org/GetComponentsInfo
//gsoap tempuri service method-action: GetComponentInfo http://tempuri.org/GetComponentInfo
//gsoap tempuri service method-action: GetComponentsInfoOsType http://tempuri.org/GetComponentsInfoOsType
//gsoap tempuri service method-action: GetComponentOsTypeInfo http://tempuri.org/GetComponentOsTypeInfo
//gsoap tempuri schema namespace: http://tempuri.org/
//gsoap tempuri schema form: qualified

#import "stlvector.h"

class tempuri__ComponentsInfoRequest {
  public:
    std::wstring* UserId 0;
    std::wstring* DeployPlatfrom 0;
    std::wstring* OsPlatfrom 0;
    std::wstring* RequiredVersion 0;
    std::wstring* InstalledVersion 0;
};

// Written with xsi:type: the request members below are pointers to the base types.
class tempuri__ComponentsInfoOsTypeRequest : public tempuri__ComponentsInfoRequest {
  public:
    int OsTypeint 1;
};

class tempuri__ComponentInfoRequest {
  public:
    std::wstring* UserId 0;
    std::wstring* ComponentId 0;
    std::wstring* OsPlatfrom 0;
    std::wstring* DeployPlatfrom 0;
    std::wstring* RequiredVersion 0;
    std::wstring* InstalledVersion 0;
};

class tempuri__ComponentInfoOsTypeRequest : public tempuri__ComponentInfoRequest {
  public:
    int OsType 1;
};

class tempuri__ComponentInfo {
  public:
    std::wstring* Id 0;
    std::wstring* Notes 0;
    std::wstring* Version 0;
    std::wstring* DownloadUrl 0;
};

class tempuri__ArrayOfComponentInfo {
  public:
    std::vector<tempuri__ComponentInfo*> ComponentInfo 0;
};

// ReleaseDateUtc is required and nillable.
class tempuri__ComponentsInfoResponse {
  public:
    tempuri__ArrayOfComponentInfo* Components 0;
    time_t* ReleaseDateUtc 1;
};

class tempuri__ComponentInfoResponse {
  public:
    std::wstring* Id 0;
    std::wstring* Notes 0;
    std::wstring* Version 0;
    std::wstring* DownloadUrl 0;
};

class _tempuri__GetComponentsInfo {
  public:
    tempuri__ComponentsInfoRequest* request 0;
};

class _tempuri__GetComponentsInfoResponse {
  public:
    tempuri__ComponentsInfoResponse* GetComponentsInfoResult 0;
};

class _tempuri__GetComponentInfo {
  public:
    tempuri__ComponentInfoRequest* request 0;
};

class _tempuri__GetComponentInfoResponse {
  public:
    tempuri__ComponentInfoResponse* GetComponentInfoResult 0;
};

class _tempuri__GetComponentsInfoOsType {
  public:
    tempuri__ComponentsInfoRequest* request 0;
};

class _tempuri__GetComponentsInfoOsTypeResponse {
  public:
    tempuri__ComponentsInfoResponse* GetComponentsInfoOsTypeResult 0;
};

class _tempuri__GetComponentOsTypeInfo {
  public:
    tempuri__ComponentInfoRequest* request 0;
};

class _tempuri__GetComponentOsTypeInfoResponse {
  public:
    tempuri__ComponentInfoResponse* GetComponentOsTypeInfoResult 0;
};

int __tempuri__GetComponentsInfo(_tempuri__GetComponentsInfo* tempuri__GetComponentsInfo,
                                 _tempuri__GetComponentsInfoResponse& tempuri__GetComponentsInfoResponse);
int __tempuri__GetComponentInfo(_tempuri__GetComponentInfo* tempuri__GetComponentInfo,
                                _tempuri__GetComponentInfoResponse& tempuri__GetComponentInfoResponse);
int __tempuri__GetComponentsInfoOsType(_tempuri__GetComponentsInfoOsType* tempuri__GetComponentsInfoOsType,
                                       _tempuri__GetComponentsInfoOsTypeResponse& tempuri__GetComponentsInfoOsTypeResponse);
int __tempuri__GetComponentOsTypeInfo(_tempuri__GetComponentOsTypeInfo* tempuri__GetComponentOsTypeInfo,
                                      _tempuri__GetComponentOsTypeInfoResponse& tempuri__GetComponentOsTypeInfoResponse);
