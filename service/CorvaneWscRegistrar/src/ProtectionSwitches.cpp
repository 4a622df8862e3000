#include "ProtectionSwitches.h"

#include "CorvaneServiceKernel/IRpcDefinitionsUpdater.h"
#include "CorvaneServiceKernel/IRpcNetworkProtection.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtection.h"
#include "Logger/Log.h"
#include "RCF/Exception.h"
#include "RCF/RcfInitDeinit.h"
#include "StringHelper/StringHelper.h"

#include <iostream>
#include <string>

namespace CorvaneWscRegistrar {

namespace {

const wchar_t* const Component = L"CorvaneWscRegistrar";

void ReportNotAvailable(const char* function, const wchar_t* feature) {
    const std::wstring message = std::wstring(feature) + L" is not available in this build of the service";
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError, message);
    std::cerr << "CorvaneWscRegistrar: " << StringHelper::ToNarrow(message) << std::endl;
}

// One short-lived client on the interface's pipe: the framework, the stub and its connection live only for the
// call, which uses the framework's own time-outs. `feature` names what the call asks for, for the message that
// tells a service without it apart from a failed call. `call` answers false when the service has the interface
// but not the module behind it, which would take the switch without a word and switch nothing on.
template <class Interface, class Call>
bool CallService(const char* function, const wchar_t* feature, const Call& call) {
    try {
        const RCF::RcfInitDeinit framework;
        CorvaneServiceKernel::RcfClient<Interface> client{
            RCF::Win32NamedPipeEndpoint(CorvaneServiceKernel::PipeName<Interface>()), std::string()};
        if (call(client)) return true;
        ReportNotAvailable(function, feature);
        return false;
    } catch (const RCF::RemoteException& failure) {
        if (failure.getErrorId() == RCF::RcfError_FeatureNotAvailable) {
            ReportNotAvailable(function, feature);
            return false;
        }
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError,
                             L"RCF::RemoteException:" << StringHelper::ToWide(failure.getErrorString()));
    } catch (const RCF::Exception& failure) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError,
                             L"RCF::Exception:" << StringHelper::ToWide(failure.getErrorString()));
    }
    return false;
}

}  // namespace

bool EnableAp() {
    return CallService<CorvaneServiceKernel::IRpcRealTimeProtection>("CorvaneWscRegistrar::EnableAp",
                                                                     L"Real-time protection", [](auto& client) {
                                                                         if (!client.Initialized()) return false;
                                                                         client.Enable(true);
                                                                         return true;
                                                                     });
}

bool EnableFv() {
    return CallService<CorvaneServiceKernel::IRpcNetworkProtection>("CorvaneWscRegistrar::EnableFv", L"The firewall",
                                                                    [](auto& client) {
                                                                        if (!client.Initialized()) return false;
                                                                        client.Enable(true);
                                                                        return true;
                                                                    });
}

bool UpdateAv() {
    return CallService<CorvaneServiceKernel::IRpcDefinitionsUpdater>("CorvaneWscRegistrar::UpdateAv",
                                                                     L"The definitions update", [](auto& client) {
                                                                         client.Start();
                                                                         return true;
                                                                     });
}

}  // namespace CorvaneWscRegistrar
