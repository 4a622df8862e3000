#pragma once

#include "CorvaneTestSupport/TemporaryFolder.h"
#include "DemoClient.h"
#include "InstalledService.h"
#include "RCF/RcfInitDeinit.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <sys/mount.h>

#include <chrono>
#include <cstdlib>
#include <optional>

namespace CorvaneDesktopTests {

// A mount namespace of this process alone, made before any thread exists (a process with threads cannot leave its
// namespace); the service the test starts inherits it, so the file system mounted below is seen by nothing else.
// Only a test program of its own includes this.
inline const bool PrivateMounts = [] {
    return ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}();

// Pages of the page tree against the real service, copied from `installRoot` with the test definitions onto a
// memory file system of the test's own that on-access scanning watches (and nothing else).
template <class Pages>
class WatchedServicePages : public Pages {
  public:
    explicit WatchedServicePages(boost::filesystem::path installRoot) : installRoot_(std::move(installRoot)) {}

  protected:
    void SetUp() override {
        if (!PrivateMounts) GTEST_SKIP() << "on-access scanning needs root and a mount namespace of the test's own";
        boost::filesystem::create_directories(watched_);
        ASSERT_EQ(::mount("tmpfs", watched_.c_str(), "tmpfs", 0, "size=512m"), 0);
        mounted_ = true;
        ::setenv("CORVANE_COMMON_APPDATA", (watched_ / "appdata").c_str(), 1);
        ::setenv("CORVANE_ON_ACCESS_MOUNTS", watched_.c_str(), 1);
        IntegrationTests::CopyInstallTree(installRoot_, watched_ / "install");
        CorvaneDemoClient::WriteDefinitions(watched_ / "install" / IntegrationTests::AntimalwareDefinitions / "loc1");
        CorvaneDemoClient::WriteDefinitionsLocation(0);
        Pages::SetUp();
        // The real service serves the sockets here.
        this->fake_.reset();
    }
    void TearDown() override {
        service_.reset();
        if (PrivateMounts) Pages::TearDown();
        if (mounted_) ::umount2(watched_.c_str(), MNT_DETACH);
    }

    bool StartService() {
        service_.emplace(watched_ / "install" / IntegrationTests::InstallFolderName);
        return service_->Started() && IntegrationTests::MarkPinSetUpCompleted() &&
               CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60));
    }

    const boost::filesystem::path installRoot_;
    const CorvaneTestSupport::TemporaryFolder folder_;
    const boost::filesystem::path watched_ = folder_.Path() / "watched";
    bool mounted_ = false;
    const RCF::RcfInitDeinit framework_;
    std::optional<IntegrationTests::RunningService> service_;
};

}  // namespace CorvaneDesktopTests
