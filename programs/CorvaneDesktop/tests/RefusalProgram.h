// A page test of this program run again as `nobody` against the real service the root test started, so the service
// sees a caller outside the administrators' group, as a user clicking in their own desktop would be.
#pragma once

#include "InstalledService.h"
#include "RCF/RcfInitDeinit.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace CorvaneDesktopTests {

// Where the program run as `nobody` finds the running service's sockets; set only for that run.
inline const char* const RefusalServiceSockets = "CORVANE_TEST_REFUSAL_RPC_DIR";

// Whether `nobody` can run this program here (a clone in a folder only root may enter cannot).
inline bool NobodyMayRunThisProgram() {
    return IntegrationTests::NobodyMayRun(boost::filesystem::read_symlink("/proc/self/exe"));
}

// Runs this program's cases matching `filter` as `nobody`, pointed at the sockets this process uses; the exit
// status, with what the program wrote in `output`.
inline int RunAsNobodyAgainstThisService(const std::string& filter, std::string* output) {
    ::setenv(RefusalServiceSockets, std::getenv("CORVANE_RPC_DIR"), 1);
    const int status = IntegrationTests::RunProgramAsNobody(
        {boost::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=" + filter}, output);
    ::unsetenv(RefusalServiceSockets);
    return status;
}

// The cases `RunAsNobodyAgainstThisService` runs: the page tree against that service, no fake. Skipped in a plain
// run of the program.
template <class PageTest>
class RefusalProgram : public PageTest {
  protected:
    void SetUp() override {
        const char* sockets = std::getenv(RefusalServiceSockets);
        if (!sockets) GTEST_SKIP() << "run as nobody by the refusal test of this program";
        ::setenv("CORVANE_RPC_DIR", sockets, 1);
        PageTest::SetUp();
        this->fake_.reset();
    }
    void TearDown() override {
        if (std::getenv(RefusalServiceSockets)) PageTest::TearDown();
    }
    const RCF::RcfInitDeinit framework_;
};

}  // namespace CorvaneDesktopTests
