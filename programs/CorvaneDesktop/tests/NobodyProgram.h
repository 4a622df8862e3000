#pragma once

#include "InstalledService.h"
#include "PageTree.h"
#include "RCF/RcfInitDeinit.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace CorvaneDesktopTests {

// A page-tree test of this program run as `nobody` against the service a root test of the same program started:
// the root test calls ExpectPassedAsNobody, the program's side derives its fixture from NobodyProgram, which skips
// unless run so. Both name the variable that hands over the running service's socket folder.

// This program, when `nobody` can run it; skips the calling test otherwise.
#define CORVANE_SKIP_UNLESS_NOBODY_MAY_RUN_THIS_PROGRAM()                                       \
    do {                                                                                        \
        const boost::filesystem::path self = boost::filesystem::read_symlink("/proc/self/exe"); \
        if (!IntegrationTests::NobodyMayRun(self))                                              \
            GTEST_SKIP() << "needs a user nobody who can run " << self.string();                \
    } while (0)

// Runs this program as `nobody` with the filter, the running service's sockets handed over in the variable, and
// expects it to pass its one test.
inline void ExpectPassedAsNobody(const char* variable, const std::string& filter) {
    const boost::filesystem::path self = boost::filesystem::read_symlink("/proc/self/exe");
    ::setenv(variable, std::getenv("CORVANE_RPC_DIR"), 1);
    std::string output;
    const int status = IntegrationTests::RunProgramAsNobody({self.string(), "--gtest_filter=" + filter}, &output);
    ::unsetenv(variable);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

// The fixture of the program's side: the page tree against the service whose sockets the variable names, no fake
// service. Skipped when the variable is not set (the program not run by ExpectPassedAsNobody).
template <class Base>
class NobodyProgram : public Base {
  protected:
    explicit NobodyProgram(const char* variable) : variable_(variable) {}

    void SetUp() override {
        const char* sockets = std::getenv(variable_);
        if (!sockets) GTEST_SKIP() << "run as nobody by the test of the running service";
        ::setenv("CORVANE_RPC_DIR", sockets, 1);
        PageTree::SetUp();
        this->fake_.reset();
    }
    void TearDown() override {
        if (std::getenv(variable_)) PageTree::TearDown();
    }

  private:
    const char* const variable_;
    const RCF::RcfInitDeinit framework_;
};

}  // namespace CorvaneDesktopTests
