// The notice interface of the real service, from a copy of the install tree, with the notice service played by the
// loopback test server that the web-service settings file names.
#include "CallbackRecorded.h"
#include "InstalledService.h"

#include "CorvaneServiceKernel/IRpcNotice.h"
#include "CorvaneServiceKernel/IRpcPromo.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SoapTestServer.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "PlatformSystem/System.h"
#include "RCF/RcfInitDeinit.h"
#include "RCF/RcfServer.h"
#include "RCF/ScriptedServant.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <fstream>
#include <mutex>
#include <optional>
#include <regex>
#include <thread>

namespace IntegrationTests {
namespace {

namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
using CorvaneTestSupport::SoapTestServer;
using namespace std::chrono_literals;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;

class Received {
  public:
    void Add(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
        changed_.notify_all();
    }
    // Waits for the n-th callback and gives it.
    std::string Nth(std::size_t n) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, 60s, [&] { return lines_.size() >= n; });
        return lines_.size() >= n ? lines_[n - 1] : "(none)";
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

SoapTestServer::Answer Notice() {
    SoapTestServer::Answer answer;
    answer.body = SoapTestServer::Fixture(CORVANE_NOTICE_FIXTURES "/notice-soap11.xml");
    answer.contentType = "text/xml; charset=utf-8";
    return answer;
}

// Notices and promotions reach the programs with the same three texts.
template <class Record>
std::string Texts(const Record& record) {
    return Narrow(record.Title) + "|" + Narrow(record.Short) + "|" + Narrow(record.DetailUrl);
}

// A copy of the install tree whose web-service settings name the test server for one service.
class WebServicesIntegration : public ::testing::Test {
  protected:
    WebServicesIntegration() { CopyInstallTree(InstallRoot, installRoot_); }

    void Serve(const std::string& service, const std::string& path) {
        CorvaneTestSupport::WriteFile(settings_,
                                      "{\"" + service + "\": {\"endpoint\": \"" + server_.Url(path) + "\"}}");
        ::chmod(settings_.c_str(), 0600);
    }
    fs::path InstallFolder() const { return installRoot_ / InstallFolderName; }

    const CorvaneTestSupport::TemporaryFolder folder_;
    const fs::path installRoot_ = folder_.Path() / "install";
    SoapTestServer server_;
    const fs::path settings_ = folder_.Path() / "WebServices.json";
    const CorvaneTestSupport::ScopedEnvironment environment_{"CORVANE_WEB_SERVICES", settings_.string()};
};

TEST_F(WebServicesIntegration, NoticesThroughTheRealServiceAndAStopThatDoesNotWaitForTheService) {
    Serve("notices", "/notices.asmx");
    SoapTestServer& server = server_;
    std::optional<RunningService> service;
    service.emplace(InstallFolder());
    ASSERT_TRUE(service->Started());
    const RCF::RcfInitDeinit framework;
    Kernel::RcfClient<Kernel::IRpcNotice> notice(RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcNotice>()));
    ASSERT_TRUE(IdentifiedOnceServed(notice));
    Received received;
    RCF::ScriptedServant<Kernel::IRpcNoticeSignal> receiver;
    receiver.on<Kernel::IRpcNoticeSignal::Method::NoticeAvailable>(
        [&](const Kernel::Notice& record) { received.Add("NoticeAvailable " + Texts(record)); });
    receiver.on<Kernel::IRpcNoticeSignal::Method::NoNoticeAvailable>([&] { received.Add("NoNoticeAvailable"); });
    RCF::RcfServer callbackServer{RCF::Win32NamedPipeEndpoint()};
    callbackServer.bind<Kernel::IRpcNoticeSignal>(receiver);
    callbackServer.start();
    RCF::createCallbackConnection(notice, callbackServer);
    ASSERT_TRUE(WaitForCallbackRecorded<Kernel::IRpcNotice>());

    server.Enqueue("/notices.asmx", Notice());
    notice.CheckForNotice("de");
    EXPECT_EQ(received.Nth(1), "NoticeAvailable Title text|Short text|http://www.corvane.example/");
    Kernel::Notice record;
    EXPECT_TRUE(notice.CurrentNotice(record));
    EXPECT_EQ(record.Title, L"Title text");
    EXPECT_EQ(record.Short, L"Short text");
    EXPECT_EQ(record.DetailUrl, L"http://www.corvane.example/");
    const auto requests = server.Requests("/notices.asmx");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].body.find(">de<"), std::string::npos);
    EXPECT_NE(requests[0].body.find(">CorvaneHome<"), std::string::npos) << "the build's edition 2";

    notice.SetCurrentNoticeDismissed();
    EXPECT_EQ(received.Nth(2), "NoNoticeAvailable");
    EXPECT_FALSE(notice.CurrentNotice(record));
    server.Enqueue("/notices.asmx", Notice());
    ASSERT_TRUE(server.AskUntilRequest([&] { notice.CheckForNotice("de"); }, "/notices.asmx", 2, 30s));
    EXPECT_EQ(received.Nth(3), "NoNoticeAvailable");

    // A service that never answers does not hold up the stop.
    SoapTestServer::Answer never;
    never.delay = 600s;
    server.Enqueue("/notices.asmx", never);
    ASSERT_TRUE(server.AskUntilRequest([&] { notice.CheckForNotice("de"); }, "/notices.asmx", 3, 30s));
    const auto start = std::chrono::steady_clock::now();
    service.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST_F(WebServicesIntegration, PromotionsThroughTheRealService) {
    Serve("promotions", "/ads.asmx");
    SoapTestServer& server = server_;
    RunningService service(InstallFolder());
    ASSERT_TRUE(service.Started());
    const RCF::RcfInitDeinit framework;
    Kernel::RcfClient<Kernel::IRpcPromo> promo(RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcPromo>()));
    ASSERT_TRUE(IdentifiedOnceServed(promo));
    Received received;
    RCF::ScriptedServant<Kernel::IRpcPromoSignal> receiver;
    receiver.on<Kernel::IRpcPromoSignal::Method::PromoAvailable>(
        [&](const Kernel::Promo& record) { received.Add("PromoAvailable " + Texts(record)); });
    receiver.on<Kernel::IRpcPromoSignal::Method::NoPromoAvailable>([&] { received.Add("NoPromoAvailable"); });
    RCF::RcfServer callbackServer{RCF::Win32NamedPipeEndpoint()};
    callbackServer.bind<Kernel::IRpcPromoSignal>(receiver);
    callbackServer.start();
    RCF::createCallbackConnection(promo, callbackServer);
    ASSERT_TRUE(WaitForCallbackRecorded<Kernel::IRpcPromo>());

    SoapTestServer::Answer offer;
    offer.body = SoapTestServer::Fixture(CORVANE_PROMO_FIXTURES "/promo-soap11.xml");
    offer.contentType = "text/xml; charset=utf-8";
    server.Enqueue("/ads.asmx", offer);
    promo.CheckForPromo("de");
    EXPECT_EQ(received.Nth(1), "PromoAvailable Title text|Short text|http://www.corvane.example/");
    Kernel::Promo record;
    EXPECT_TRUE(promo.CurrentPromo(record));
    EXPECT_EQ(record.Title, L"Title text");
    EXPECT_EQ(record.Short, L"Short text");
    EXPECT_EQ(record.DetailUrl, L"http://www.corvane.example/");
    const auto requests = server.Requests("/ads.asmx");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].body.find(">CorvaneHome<"), std::string::npos) << "the build's edition 2";

    promo.SetCurrentPromoDismissed();
    EXPECT_EQ(received.Nth(2), "NoPromoAvailable");
    EXPECT_FALSE(promo.CurrentPromo(record));
    server.Enqueue("/ads.asmx", offer);
    ASSERT_TRUE(server.AskUntilRequest([&] { promo.CheckForPromo("de"); }, "/ads.asmx", 2, 30s));
    EXPECT_EQ(received.Nth(3), "NoPromoAvailable");
}

TEST_F(WebServicesIntegration, TheActiveUseReportGoesOutOncePerDay) {
    Serve("tracking", "/tracking.asmx");
    SoapTestServer& server = server_;
    const CorvaneTestSupport::ScopedEnvironment appData("CORVANE_COMMON_APPDATA",
                                                        (folder_.Path() / "appdata").string());
    const fs::path timePoint = folder_.Path() / "appdata" / "Tallomir" / "Corvane 11" / "Statistics" / "timepoint";

    SoapTestServer::Answer accepted;
    accepted.body = SoapTestServer::Fixture(CORVANE_STATISTICS_FIXTURES "/track-soap12.xml");
    server.Enqueue("/tracking.asmx", accepted);
    {
        RunningService service(InstallFolder());
        ASSERT_TRUE(service.Started());
        ASSERT_TRUE(server.WaitForRequest("/tracking.asmx", 1, 30s));
        ASSERT_TRUE(ServiceProgramsTestSupport::WaitUntil([&] { return fs::exists(timePoint); }));
    }
    const std::string body = server.Requests("/tracking.asmx").at(0).body;
    const std::string machine = Platform::System::ApplicationMachineUuid();
    // The installation identifier the service made at its first report: a version-4 UUID.
    const std::regex report(
        "<tempuri:json>\\{\"app_ver\":\"11\\.12\\.945\\.9202\",\"install_id\":\"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-"
        "[89ab][0-9a-f]{3}-[0-9a-f]{12}\",\"machine_id\":\"" +
        machine + "\",\"product\":" + std::to_string(CORVANE_PRODUCT_EDITION) + "\\}</tempuri:json>");
    EXPECT_TRUE(std::regex_search(body, report)) << body;
    char today[16];
    const std::time_t now = std::time(nullptr);
    std::strftime(today, sizeof today, "%Y%m%d", std::gmtime(&now));
    std::string written;
    std::ifstream(timePoint.string()) >> written;
    EXPECT_EQ(written, today);

    // A second start the same day sends nothing: its pass reads today's date and says so.
    {
        RunningService service(InstallFolder());
        ASSERT_TRUE(service.Started());
        const pid_t pid = ProcessOf(fs::canonical(InstallFolder() / "CorvaneService"));
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(WaitForServiceLine(pid, L"no stats send needed"));
    }
    EXPECT_EQ(server.Requests("/tracking.asmx").size(), 1u);
}

}  // namespace
}  // namespace IntegrationTests
