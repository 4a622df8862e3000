#pragma once

#include "CorvaneServiceKernel/PipeName.h"
#include "InstalledService.h"

#include <cstddef>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace IntegrationTests {

// WaitForCallbackRecorded (InstalledService.h) for the callback connection the process `program` (this one unless
// named) has just made on `Interface`: the service that serves its socket, the callback interface of `Interface` (its
// name followed by "Signal").
template <class Interface>
bool WaitForCallbackRecorded(pid_t program = ::getpid(), std::size_t count = 1) {
    const std::wstring pipe = CorvaneServiceKernel::PipeName<Interface>();
    const char* const sockets = std::getenv("CORVANE_RPC_DIR");
    const pid_t service = PeerPid(std::string(sockets ? sockets : "") + "/" + std::string(pipe.begin(), pipe.end()));
    return WaitForCallbackRecorded(service, program, std::string(Interface::getInterfaceName()) + "Signal", count);
}

}  // namespace IntegrationTests
