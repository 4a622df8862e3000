// A small service for the tests of the client layer: one operation whose answer has two texts.
//gsoap ns service name: ProbeServiceSoap
//gsoap ns service namespace: urn:corvane:test:probe
//gsoap ns service style: document
//gsoap ns service encoding: literal
//gsoap ns schema namespace: urn:corvane:test:probe
//gsoap ns schema form: qualified

#import "stlvector.h"

class ns__ProbeResult {
  public:
    std::string* Title 0;
    std::string* Short 0;
};

class ns__GetProbeResponse {
  public:
    ns__ProbeResult* GetProbeResult 0;
};

//gsoap ns service method-action: GetProbe urn:corvane:test:probeGetProbe
int ns__GetProbe(std::string* Text, ns__GetProbeResponse& response);
