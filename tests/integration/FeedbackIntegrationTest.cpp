// The support form through the real service from programs of two users, with the feedback service played by the
// loopback test server: whose logs go with the form (each user's own program logs, read by that user's program from
// the user's own folder, and the service's for root alone), and that nothing planted is read.
#include "CallbackRecorded.h"
#include "CorvaneServiceKernel/IRpcFeedback.h"
#include "FeedbackForm.h"
#include "InstalledService.h"

#include "CorvaneTestSupport/RunRoot.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SoapTestServer.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace IntegrationTests {
namespace {

namespace fs = boost::filesystem;
using CorvaneTestSupport::SoapTestServer;
using namespace std::chrono_literals;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;
const char* const Client = CORVANE_FEEDBACK_TEST_CLIENT;
const std::string Path = "/feedback.asmx";

// Runs the client with `command` (send, stop), as `user` when given; its exit status.
int RunClient(const struct passwd* user, const char* command) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (user && (::setgroups(1, &user->pw_gid) != 0 || ::setgid(user->pw_gid) != 0 || ::setuid(user->pw_uid) != 0))
            ::_exit(126);
        ::execl(Client, Client, command, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The real service from a copy of the install tree, with the feedback endpoint on the test's SOAP server and a data
// folder of its own; skipped where a program of `nobody` cannot be run.
class FeedbackIntegration : public ::testing::Test {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a program as nobody";
        nobody_ = ::getpwnam("nobody");
        if (!nobody_) GTEST_SKIP() << "no user nobody";
        if (const int status = RunClient(nobody_, "none"); status == 126 || status == 127)
            GTEST_SKIP() << "nobody cannot run the test client here";
        ::chmod(folder_.Path().c_str(), 0755);
        CopyInstallTree(InstallRoot, folder_.Path() / "install");
        const fs::path settings = folder_.Path() / "WebServices.json";
        CorvaneTestSupport::WriteFile(settings, "{\"feedback\": {\"endpoint\": \"" + server_.Url(Path) + "\"}}");
        ::chmod(settings.c_str(), 0644);
        environment_.emplace("CORVANE_WEB_SERVICES", settings.string());
        appData_.emplace("CORVANE_COMMON_APPDATA", (folder_.Path() / "appdata").string());
        service_.emplace(folder_.Path() / "install" / InstallFolderName);
        ASSERT_TRUE(service_->Started());
    }

    const struct passwd* nobody_ = nullptr;
    const CorvaneTestSupport::TemporaryFolder folder_;
    SoapTestServer server_;
    std::optional<CorvaneTestSupport::ScopedEnvironment> environment_;
    std::optional<CorvaneTestSupport::ScopedEnvironment> appData_;
    std::optional<RunningService> service_;
};

// The archive a user's program builds holds that user's own program logs, read by the program as the user: nobody's
// form has nobody's logs and nothing else (not root's program logs, not the service's, not what nobody left in the
// service's folder, not a link nobody planted in its own folder to a file only root may read); root's has root's own
// program logs and the service's, and nothing of nobody's.
TEST_F(FeedbackIntegration, EachUsersFormHoldsThatUsersOwnProgramLogsAndOnlyAdministratorsTheServices) {
    const struct passwd* nobody = nobody_;
    const CorvaneTestSupport::TemporaryFolder& folder = folder_;
    SoapTestServer& server = server_;
    const fs::path serviceLogs = folder.Path() / "appdata" / "Tallomir" / "Corvane 11" / "Logs";
    // What nobody plants: a file in the service's folder as an earlier version let it, and a link in its own folder.
    const fs::path left = serviceLogs / "nobody-left.log";
    CorvaneTestSupport::WriteFile(left, "what an earlier version let nobody write here");
    ASSERT_EQ(::chown(left.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    const fs::path nobodysLogs =
        fs::path(CorvaneTestSupport::StateHomeFor(nobody->pw_uid, nobody->pw_gid)) / "Tallomir" / "Corvane 11" / "Logs";
    fs::create_directories(nobodysLogs);
    const fs::path secret = folder.Path() / "secret.log";
    CorvaneTestSupport::WriteFile(secret, "root only");
    ::chmod(secret.c_str(), 0600);
    fs::create_symlink(secret, nobodysLogs / "x.log");
    for (const fs::path& made : {nobodysLogs.parent_path().parent_path(), nobodysLogs.parent_path(), nobodysLogs})
        ASSERT_EQ(::lchown(made.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(::lchown((nobodysLogs / "x.log").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    std::vector<std::string> services;
    for (fs::directory_iterator entry(serviceLogs), end; entry != end; ++entry) {
        struct stat status {};
        const std::string name = entry->path().filename().string();
        if (::lstat(entry->path().c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == 0 &&
            name.size() > 4 && name.compare(name.size() - 4, 4, ".log") == 0)
            services.push_back(name);
    }
    ASSERT_FALSE(services.empty()) << "the service writes its log into its Logs";

    const std::string accepted = SoapTestServer::Fixture(CORVANE_FEEDBACK_FIXTURES "/sent-true.xml");
    server.Enqueue(Path, SoapTestServer::Answer{200, {}, "application/soap+xml; charset=utf-8", accepted});
    EXPECT_EQ(SendForm(Client, nullptr), 0) << "Started, then Done";
    server.Enqueue(Path, SoapTestServer::Answer{200, {}, "application/soap+xml; charset=utf-8", accepted});
    EXPECT_EQ(SendForm(Client, nobody), 0) << "Started, then Done";

    const auto requests = server.Requests(Path);
    ASSERT_EQ(requests.size(), 2u);
    const auto clientLogs = [](const std::vector<std::string>& names) {
        std::vector<std::string> found;
        for (const std::string& name : names)
            if (name.rfind("programs\\", 0) == 0 && name.find("_FeedbackTestClient") != std::string::npos)
                found.push_back(name);
        return found;
    };
    const auto fromRoot = AttachedLogs(requests[0].body, folder.Path() / "root.zip");
    for (const std::string& name : services)
        EXPECT_NE(std::find(fromRoot.begin(), fromRoot.end(), name), fromRoot.end()) << name;
    EXPECT_EQ(std::find(fromRoot.begin(), fromRoot.end(), "nobody-left.log"), fromRoot.end());
    EXPECT_FALSE(clientLogs(fromRoot).empty()) << "root's own program's log";
    const auto fromNobody = AttachedLogs(requests[1].body, folder.Path() / "nobody.zip");
    ASSERT_FALSE(clientLogs(fromNobody).empty()) << "nobody's own program's log";
    EXPECT_EQ(fromNobody, clientLogs(fromNobody)) << "nothing else";
    for (const std::string& name : clientLogs(fromNobody))
        EXPECT_EQ(std::find(fromRoot.begin(), fromRoot.end(), name), fromRoot.end()) << name;
    EXPECT_TRUE(fs::exists(nobodysLogs / clientLogs(fromNobody)[0].substr(std::string("programs\\").size())))
        << "nobody's program wrote its log in nobody's own folder";
}

// A form being sent is its sender's: another user's stop is refused and the send goes on; the sender's own stop,
// and an administrator's, end it.
TEST_F(FeedbackIntegration, OnlyTheSenderOrAnAdministratorStopsAFormBeingSent) {
    const struct passwd* nobody = nobody_;
    SoapTestServer& server = server_;
    // Held, so that each form is still being sent when the stops come.
    SoapTestServer::Answer held{200,
                                {},
                                "application/soap+xml; charset=utf-8",
                                SoapTestServer::Fixture(CORVANE_FEEDBACK_FIXTURES "/sent-true.xml")};
    held.delay = 60s;
    for (int i = 0; i < 2; ++i) server.Enqueue(Path, held);
    std::future<int> roots = std::async(std::launch::async, [] { return SendForm(Client, nullptr); });
    ASSERT_TRUE(server.WaitForRequest(Path, 1, 30s));
    EXPECT_EQ(RunClient(nobody, "stop"), 13);
    EXPECT_EQ(roots.wait_for(0s), std::future_status::timeout) << "root's form is still being sent";
    EXPECT_EQ(RunClient(nullptr, "stop"), 0);
    EXPECT_EQ(roots.get(), 3) << "Stoped";

    std::future<int> nobodys = std::async(std::launch::async, [nobody] { return SendForm(Client, nobody); });
    ASSERT_TRUE(server.WaitForRequest(Path, 2, 30s));
    EXPECT_EQ(RunClient(nobody, "stop"), 0);
    EXPECT_EQ(nobodys.get(), 3) << "nobody stopped its own form";
}

}  // namespace
}  // namespace IntegrationTests
