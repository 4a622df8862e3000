#pragma once

#include "CorvaneServiceKernel/PipeName.h"
#include "RCF/Endpoint.h"
#include "RCF/Exception.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>

namespace CorvaneDesktopTests {

// A client of the test's own on one of the real service's interfaces, once the service serves it: a test that has
// just started the service cannot know when each module's socket is up.
template <class Interface>
typename Interface::RcfClientT Direct() {
    typename Interface::RcfClientT client(RCF::Win32NamedPipeEndpoint(CorvaneServiceKernel::PipeName<Interface>()));
    ServiceProgramsTestSupport::WaitUntil(
        [&] {
            try {
                client.Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
                return true;
            } catch (const RCF::Exception&) {
                return false;
            }
        },
        std::chrono::seconds(60));
    return client;
}

}  // namespace CorvaneDesktopTests
