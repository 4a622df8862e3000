#pragma once

#include "Console.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "FeatureNotAvailable.h"
#include "Logger/Log.h"
#include "RCF/Endpoint.h"
#include "RCF/Exception.h"
#include "RCF/RcfInitDeinit.h"
#include "StringHelper/StringHelper.h"

#include <string>

namespace CorvaneCommandLine {

// How every command reaches the service: the framework initialised for the command, one client stub on the
// interface's socket bound by the interface's name, synchronous calls with the framework's default time-outs,
// the stub closed before the framework ends. The command line identifies itself and takes callbacks only to hear
// the service's word on a custom scan it starts (Scan.cpp).
//
// `calls` gets the stub and makes the command's calls in order. A remote-call failure of any kind (no service,
// a refused or broken connection, a time-out, an error the service sent back) ends them: the failure is logged,
// "Corvane Service is not available" is written after whatever the command wrote before, and the answer is false;
// a call the service refused to this caller (RcfError_AccessDenied) writes "Access denied: " and the service's
// text instead, and the answer is false too.
// A service whose build lacks the command's feature (it answers RcfError_FeatureNotAvailable) is no such failure:
// that is logged and thrown as FeatureNotAvailable. True when every call went through.
template <class Interface, class Calls>
bool CallService(Console& console, const char* function, const Calls& calls) {
    try {
        const RCF::RcfInitDeinit framework;
        CorvaneServiceKernel::RcfClient<Interface> client(
            RCF::Win32NamedPipeEndpoint(CorvaneServiceKernel::PipeName<Interface>()), std::string());
        calls(client);
        return true;
    } catch (const RCF::Exception& failure) {
        if (failure.getErrorId() == RCF::RcfError_FeatureNotAvailable) {
            CORVANE_LOG_FUNCTION(L"CorvaneCommandLine", function, Logger::LevelWarning,
                                 L"Not available in this build: " << StringHelper::ToWide(failure.getErrorString()));
            throw FeatureNotAvailable();
        }
        CORVANE_LOG_FUNCTION(L"CorvaneCommandLine", function, Logger::LevelError,
                             L"RCF::Exception: " << StringHelper::ToWide(failure.getErrorString()) << L". Error id: "
                                                 << failure.getErrorId() << L". Sub-system error: "
                                                 << failure.getSubSystemError());
        // The service is there and said no: telling the user it is missing would send them looking elsewhere.
        if (failure.getErrorId() == RCF::RcfError_AccessDenied)
            console.Narrow("Access denied: ").Narrow(failure.getErrorString()).EndLine();
        else
            console.Narrow(ServiceNotAvailable);
        return false;
    }
}

}  // namespace CorvaneCommandLine
