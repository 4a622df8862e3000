#include "WatchedService.h"

#include "CorvaneDefinitionsUpdater/DefinitionsLocations.h"
#include "CorvaneTestSupport/NetworkNamespace.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <boost/filesystem/operations.hpp>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iomanip>
#include <sstream>

namespace IntegrationTests {

namespace fs = boost::filesystem;
using ServiceProgramsTestSupport::WaitUntil;

namespace {

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;
constexpr int Skipped = 77;

std::string Md5Text(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    std::ostringstream text;
    for (unsigned int i = 0; i < length; ++i) text << std::hex << std::setw(2) << std::setfill('0') << int(digest[i]);
    return text.str();
}

// A fixture's WatchedService, set inside the child of InPrivateMount, is never destroyed there: the child ends with
// _exit. And once the watched file system is detached, the watcher that ends a test's service can no longer tell
// it by its program's path (the link reads from the detached mount's root). Whatever service of the watched install
// tree still runs when the body is done is stopped while the tree is still there.
void StopServiceLeftRunning(const fs::path& watched) {
    const fs::path folder = watched / "install" / InstallFolderName;
    boost::system::error_code error;
    const fs::path program = fs::canonical(folder / "CorvaneService", error);
    if (error || ProcessOf(program) == 0) return;
    EXPECT_EQ(ServiceProgramsTestSupport::RunProgram(folder / "CorvaneServiceHelper", {"--service-stop"}), 0);
    EXPECT_TRUE(WaitUntil([&] { return ProcessOf(program) == 0; })) << "the watched service runs on after its stop";
}

}  // namespace

bool Refused(const fs::path& file) {
    return WaitUntil([&] { return OpenError(file) == EPERM; });
}

WatchedService::WatchedService(const fs::path& watched, const std::string& large, bool quarantine) : watched_(watched) {
    ::setenv("CORVANE_COMMON_APPDATA", (watched / "appdata").c_str(), 1);
    ::setenv("CORVANE_ON_ACCESS_MOUNTS", watched.c_str(), 1);
    CopyInstallTree(InstallRoot, watched / "install");
    const fs::path definitions = watched / "install" / AntimalwareDefinitions / "loc1";
    CorvaneDemoClient::WriteDefinitions(definitions);
    CorvaneTestSupport::WriteFile(definitions / "corvane-large.hdb",
                                  Md5Text(large) + ":" + std::to_string(large.size()) + ":Corvane.Large\n");
    CorvaneDemoClient::WriteDefinitionsLocation(0);
    samples_ = CorvaneDemoClient::WriteSamples(watched / "samples");
    eicar_ = CorvaneTestSupport::ReadFile(samples_.planted.front());
    if (quarantine) {
        const fs::path options = watched / "appdata" / "Tallomir" / "Corvane 11" / "Options";
        fs::create_directories(options);
        sqlitepp::session settings((options / "RealTimeProtection.db").string());
        settings.exec("create table if not exists default_action(id integer primary key, action integer)");
        settings.exec("insert or replace into default_action(id, action) values(1, 7)");
    }
}

bool WatchedService::Start(bool onAccess) {
    const fs::path probe = watched_ / "probes" / (std::to_string(++starts_) + ".com");
    if (onAccess) CorvaneTestSupport::WriteFile(probe, eicar_);
    service_.emplace(InstallFolder());
    if (!service_->Started() || !CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60))) return false;
    pid_ = ProcessOf(fs::canonical(InstallFolder() / "CorvaneService"));
    return !onAccess || Refused(probe);
}

void PrepareEmailProtection(const fs::path& watched) {
    namespace Locations = CorvaneDefinitionsUpdater::DefinitionsLocations;
    const fs::path rules = watched / "install" / "Antispam Engine" / "2.4.4263.0" / "definitions" / "loc1";
    fs::create_directories(rules);
    std::ofstream((rules / "antispam.rules").string()) << "body 10 cheap watches\n";
    Locations::SaveDefsUpdaterDefsLocation(CorvaneDefinitionsUpdater::ComponentType::AntiSpam,
                                           CorvaneCommon::DefinitionsLocationType::loc1);
    ::setenv("CORVANE_POP3_PROXY_LISTEN", "127.0.0.1:0", 1);
    ::setenv("CORVANE_POP3_PROXY_PORT_FILE", (watched / "pop3-port").c_str(), 1);
}

fs::path WatchedService::InstallFolder() const { return watched_ / "install" / InstallFolderName; }

void InPrivateMount(const std::function<void(const fs::path& watched)>& body, bool ownNetwork,
                    std::chrono::seconds alarm) {
    if (::geteuid() != 0) GTEST_SKIP() << "the minifilter's permission events need root";
    const CorvaneTestSupport::TemporaryFolder folder;
    const fs::path watched = fs::canonical(folder.Path()) / "watched";
    fs::create_directories(watched);
    ::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(static_cast<unsigned>(alarm.count()));
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", watched.c_str(), "tmpfs", 0, "size=1g") != 0)
            ::_exit(Skipped);
        if (ownNetwork) {
            std::string error;
            if (!CorvaneTestSupport::EnterPrivateNetworkNamespace(error)) ::_exit(Skipped);
            // Only here, in the namespace this child made, may the service work on the packet filter.
            ::setenv("CORVANE_NETFILTER", "on", 1);
        }
        int result = 0;
        try {
            body(watched);
            result = ::testing::Test::HasFailure() ? 1 : 0;
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "%s\n", failure.what());
            result = 2;
        }
        StopServiceLeftRunning(watched);
        if (result == 0 && ::testing::Test::HasFailure()) result = 1;
        ::umount2(watched.c_str(), MNT_DETACH);
        ::fflush(nullptr);
        ::_exit(result);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == Skipped)
        GTEST_SKIP() << "no private mount or network namespace or permission events here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failures above, in the watched namespace";
}

}  // namespace IntegrationTests
