#include "ProtectionSwitches.h"

#include "CorvaneServiceKernel/IRpcDefinitionsUpdater.h"
#include "CorvaneServiceKernel/IRpcNetworkProtection.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtection.h"
#include "Logger/Log.h"
#include "RCF/Exception.h"
#include "RCF/RcfInitDeinit.h"
#include "StringHelper/StringHelper.h"

namespace CorvaneWscRegistrar {

namespace {

const wchar_t* const Component = L"CorvaneWscRegistrar";

// One short-lived client on the interface's pipe: the framework, the stub and its connection live only for the
// call, which uses the framework's own time-outs.
template <class Interface, class Call>
bool CallService(const char* function, const Call& call) {
    try {
        const RCF::RcfInitDeinit framework;
        CorvaneServiceKernel::RcfClient<Interface> client{
            RCF::Win32NamedPipeEndpoint(CorvaneServiceKernel::PipeName<Interface>()), std::string()};
        call(client);
        return true;
    } catch (const RCF::RemoteException& failure) {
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
                                                                     [](auto& client) { client.Enable(true); });
}

bool EnableFv() {
    return CallService<CorvaneServiceKernel::IRpcNetworkProtection>("CorvaneWscRegistrar::EnableFv",
                                                                    [](auto& client) { client.Enable(true); });
}

bool UpdateAv() {
    return CallService<CorvaneServiceKernel::IRpcDefinitionsUpdater>("CorvaneWscRegistrar::UpdateAv",
                                                                     [](auto& client) { client.Start(); });
}

}  // namespace CorvaneWscRegistrar
