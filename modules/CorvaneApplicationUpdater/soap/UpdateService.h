// The update service's contract, turned into UpdateService::UpdateServiceSoapProxy at build time. Document/literal,
// every element qualified by the service namespace. Both operations are declared; the suite sends only
// ForceUpdateOsType.
//gsoap tempuri service name: UpdateServiceSoap
//gsoap tempuri service namespace: http://tempuri.org/
//gsoap tempuri service style: document
//gsoap tempuri service encoding: literal
//gsoap tempuri service method-action: ForceUpdate http://tempuri.org/ForceUpdate
//gsoap tempuri service method-action: ForceUpdateOsType http://tempuri.org/ForceUpdateOsType
//gsoap tempuri schema namespace: http://tempuri.org/
//gsoap tempuri schema form: qualified

class tempuri__ForceUpdateRequest {
  public:
    std::wstring* ClientVersion 0;
    std::wstring* ServerVersion 0;
};

// Written with xsi:type: the request member below is a pointer to the base type.
class tempuri__ForceUpdateOsTypeRequest : public tempuri__ForceUpdateRequest {
  public:
    int OsType 1;
};

class tempuri__ForceUpdateResponse {
  public:
    bool IsNeedUpdate 1;
};

class _tempuri__ForceUpdate {
  public:
    tempuri__ForceUpdateRequest* request 0;
};

class _tempuri__ForceUpdateResponse {
  public:
    tempuri__ForceUpdateResponse* ForceUpdateResult 0;
};

class _tempuri__ForceUpdateOsType {
  public:
    tempuri__ForceUpdateRequest* request 0;
};

class _tempuri__ForceUpdateOsTypeResponse {
  public:
    tempuri__ForceUpdateResponse* ForceUpdateOsTypeResult 0;
};

// The trailing underscore, dropped in the XML, keeps the parameter apart from the answer type of the same name.
int __tempuri__ForceUpdate(_tempuri__ForceUpdate* tempuri__ForceUpdate,
                           _tempuri__ForceUpdateResponse& tempuri__ForceUpdateResponse_);
int __tempuri__ForceUpdateOsType(_tempuri__ForceUpdateOsType* tempuri__ForceUpdateOsType,
                                 _tempuri__ForceUpdateOsTypeResponse& tempuri__ForceUpdateOsTypeResponse);
