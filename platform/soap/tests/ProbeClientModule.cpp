// A module library with a web client of its own, for the test that loads two such libraries into one process.
#include "PlatformSoap/Soap.h"
#include "ProbeServiceProbeServiceSoapProxy.h"

#include <cstring>
#include <memory>

// Calls the probe service; the answer's Title is copied into `title`. The call's error.
extern "C" __attribute__((visibility("default"))) int ProbeTitle(char* title, std::size_t size) {
    auto proxy = std::make_unique<ProbeService::ProbeServiceSoapProxy>();
    int error = 0;
    {
        Platform::Soap::Call call(proxy.get(), "probe", nullptr);
        std::string text = "module";
        ProbeService::ns__GetProbeResponse response;
        error = call.Ready() ? call.Finish(proxy->GetProbe(call.Endpoint(), nullptr, &text, response)) : call.Error();
        if (error == 0 && response.GetProbeResult && response.GetProbeResult->Title && size > 0) {
            std::strncpy(title, response.GetProbeResult->Title->c_str(), size - 1);
            title[size - 1] = '\0';
        }
    }
    proxy->destroy();
    return error;
}
