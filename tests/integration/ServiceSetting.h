#pragma once

#include "CorvaneServiceKernel/PipeName.h"
#include "RCF/Exception.h"
#include "RCF/Interface.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

// What the browser roads' tests ask the running service straight, on clients of their own.
namespace IntegrationTests {

// A client of the interface on the service's socket, identified as a desktop of this process.
template <class Interface>
CorvaneServiceKernel::RcfClient<Interface> Direct() {
    CorvaneServiceKernel::RcfClient<Interface> client(
        RCF::Win32NamedPipeEndpoint(CorvaneServiceKernel::PipeName<Interface>()));
    client.Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
    return client;
}

// A setting as the service holds it, read by `read` on a client of the test's own once the interface answers; what
// went wrong otherwise.
template <class Interface, class Read>
std::string Setting(const std::string& name, Read read) {
    std::string answer;
    ServiceProgramsTestSupport::WaitUntil(
        [&] {
            try {
                auto client = Direct<Interface>();
                answer = "ok " + name + "=" + (read(client) ? "1" : "0");
                return true;
            } catch (const RCF::Exception& failure) {
                answer = "the service did not answer for " + name + ": " + failure.what();
                return false;
            }
        },
        std::chrono::seconds(30));
    return answer;
}

}  // namespace IntegrationTests
