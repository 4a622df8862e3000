// Web protection in the real service, started by its helper from a copy of the install tree, with the packet filter
// left alone (CORVANE_NETFILTER off): the test's client goes through the explicit proxy, whose address the service
// writes to the port file the test main names. The site is the loopback test server on port 80 of the test
// program's own network namespace (so the program runs as root, in a namespace of its own), reached as 127.0.0.1 and
// as 127.0.0.2, a second host for parental control. In place: the engine's test signature database, an anti-phishing
// list with its location record, a malware-URL list row, a host category file, and WebProtection.db with parental
// control on.
#include "CallbackRecorded.h"
#include "CorvaneServiceKernel/IRpcWebProtection.h"
#include "CorvaneTestSupport/NetworkNamespace.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SoapTestServer.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "DemoClient.h"
#include "HttpProxyTestSupport.h"
#include "InstalledService.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "RCF/Exception.h"
#include "RCF/RcfInitDeinit.h"
#include "RCF/RcfServer.h"
#include "RCF/ScriptedServant.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {
// The interface as a later program might know it: one method past the last.
RCF_BEGIN(IRpcWebProtectionNewer, "IRpcWebProtection")
RCF_METHOD_V0(43, Missing)
RCF_END(IRpcWebProtectionNewer)
}  // namespace CorvaneServiceKernel

namespace {

using namespace ServiceProgramsTestSupport;
using namespace IntegrationTests;
namespace fs = boost::filesystem;
using CorvaneTestSupport::SoapTestServer;
using HttpProxyTest::Response;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;
const std::string CleanPage = "<html><body>a clean page</body></html>";

std::string Eicar() {
    return std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-") + "ANTIVIRUS-TEST-FILE!$H+H*";
}

SoapTestServer::Answer Page(const std::string& body, int status = 200, const std::string& type = "text/html") {
    SoapTestServer::Answer answer;
    answer.status = status;
    answer.body = body;
    answer.contentType = type;
    return answer;
}

void Exec(const fs::path& database, const std::string& text) {
    sqlitepp::session session(database.string());
    session.exec(text);
}

class WebProtectionIntegration : public ::testing::Test {
  protected:
    WebProtectionIntegration()
        : appData_("CORVANE_COMMON_APPDATA", (folder_.Path() / "appdata").string()),
          sockets_("CORVANE_RPC_DIR", (folder_.Path() / "rpc").string()),
          netfilter_("CORVANE_NETFILTER", "off") {}

    void SetUp() override {
        CORVANE_REQUIRE_PRIVATE_NETWORK_NAMESPACE();
        fs::create_directories(folder_.Path() / "appdata");
        CopyInstallTree(InstallRoot, installRoot_);
        CorvaneDemoClient::WriteDefinitions(installRoot_ / AntimalwareDefinitions / "loc1");
        CorvaneDemoClient::WriteDefinitionsLocation(0);
        WriteWebProtectionData(installRoot_);
        const fs::path options = CorvaneCommon::DataFolder() / "Options";
        Exec(options / "WebProtection.db",
             "CREATE TABLE parental_control(option_name TEXT PRIMARY KEY, option_value TEXT)");
        Exec(options / "WebProtection.db", "INSERT INTO parental_control VALUES('enabled', '1')");
        // Category 3 is filtered by the preset current at the first start.
        CorvaneTestSupport::WriteFile(options / "ParentalControlHosts.txt", "127.0.0.2 3\n");

        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(socket, 0);
        site_ = std::make_unique<SoapTestServer>(socket, "0.0.0.0", 80);
        portFile_ = std::getenv("CORVANE_HTTP_PROXY_PORT_FILE");
        fs::remove(portFile_);
    }

    // The proxy's port, once the service wrote it.
    unsigned short ProxyPort() {
        std::string address;
        WaitUntil([&] {
            std::ifstream(portFile_) >> address;
            return address.find(':') != std::string::npos;
        });
        return address.empty() ? 0 : static_cast<unsigned short>(std::stoi(address.substr(address.rfind(':') + 1)));
    }
    Response Get(unsigned short proxy, const std::string& url) {
        const auto hostStart = url.find("//") + 2;
        std::string host = url.substr(hostStart, url.find('/', hostStart) - hostStart);
        host = host.substr(host.find('@') + 1);
        return HttpProxyTest::Parse(
            HttpProxyTest::Exchange(proxy, "GET " + url + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n"));
    }
    static bool IsBlockPage(const Response& response) {
        return response.status == 200 && response.Header("content-type") == "text/html; charset=UTF-8" &&
               response.body.find("<html") != std::string::npos && response.body != CleanPage;
    }
    std::vector<LogEntry> ServiceLog() const {
        const pid_t service = ProcessOf(installFolder_ / "CorvaneService");
        return service ? ReadProgramLog("CorvaneService", service) : std::vector<LogEntry>();
    }
    void ServeEveryPage() {
        site_->Enqueue("/clean", Page(CleanPage));
        site_->Enqueue("/eicar.com", Page(Eicar(), 200, "application/octet-stream"));
        site_->Enqueue("/phishing", Page(std::string("<html>") + PhishingMarker + "</html>"));
        site_->Enqueue("/listed", Page(CleanPage));
        site_->EnqueueForHost("127.0.0.2", "/adult", Page(CleanPage));
    }

    const CorvaneTestSupport::TemporaryFolder folder_;
    const CorvaneTestSupport::ScopedEnvironment appData_;
    const CorvaneTestSupport::ScopedEnvironment sockets_;
    const CorvaneTestSupport::ScopedEnvironment netfilter_;
    const fs::path installRoot_ = folder_.Path() / "install";
    const fs::path installFolder_ = installRoot_ / InstallFolderName;
    std::unique_ptr<SoapTestServer> site_;
    fs::path portFile_;
};

TEST_F(WebProtectionIntegration, DangerousPagesGetTheBlockPageAndTheOthersComeThroughUnchanged) {
    ServeEveryPage();
    site_->Enqueue("/clean", Page(CleanPage));
    {
        const RunningService service(installFolder_);
        ASSERT_TRUE(service.Started());
        const unsigned short proxy = ProxyPort();
        ASSERT_NE(proxy, 0);
        // The anti-phishing module comes up beside web protection; its first pages wait for it.
        ASSERT_TRUE(WaitUntil([&] {
            const auto log = ServiceLog();
            return std::any_of(log.begin(), log.end(), [](const LogEntry& entry) {
                return entry.message.find(L"anti phishing sdk successfully initialized") != std::wstring::npos;
            });
        }));

        EXPECT_EQ(Get(proxy, "http://127.0.0.1/clean").body, CleanPage);
        EXPECT_TRUE(IsBlockPage(Get(proxy, "http://127.0.0.1/eicar.com")));
        EXPECT_TRUE(IsBlockPage(Get(proxy, "http://127.0.0.1/phishing")));
        EXPECT_TRUE(IsBlockPage(Get(proxy, "http://127.0.0.1/listed")));
        EXPECT_TRUE(site_->Requests("/listed").empty());
        EXPECT_TRUE(IsBlockPage(Get(proxy, "http://127.0.0.2/adult")));
        const Response missing = Get(proxy, "http://127.0.0.1/missing");
        EXPECT_EQ(missing.status, 404);
        EXPECT_EQ(Get(proxy, "http://someone:pa55word@127.0.0.1/clean").body, CleanPage);
        for (const LogEntry& entry : ServiceLog()) EXPECT_EQ(entry.message.find(L"pa55word"), std::wstring::npos);
    }
    // The modules' private temporary folders are left empty once the service has gone.
    for (const char* name : {"MalwareUrlsTemp", "AntiPhishingTemp"}) {
        const fs::path temporary = CorvaneCommon::DataFolder() / name;
        if (!fs::exists(temporary)) continue;
        for (fs::recursive_directory_iterator entry(temporary), end; entry != end; ++entry)
            EXPECT_TRUE(fs::is_directory(entry->path())) << entry->path();
    }
}

TEST_F(WebProtectionIntegration, WithWebProtectionOffEveryPageComesThrough) {
    Exec(CorvaneCommon::DataFolder() / "Options" / "WebProtection.db",
         "CREATE TABLE web_protection(option_name TEXT PRIMARY KEY, option_value TEXT)");
    Exec(CorvaneCommon::DataFolder() / "Options" / "WebProtection.db",
         "INSERT INTO web_protection VALUES('enabled', '0')");
    ServeEveryPage();
    const RunningService service(installFolder_);
    ASSERT_TRUE(service.Started());
    const unsigned short proxy = ProxyPort();
    ASSERT_NE(proxy, 0);
    EXPECT_EQ(Get(proxy, "http://127.0.0.1/clean").body, CleanPage);
    EXPECT_EQ(Get(proxy, "http://127.0.0.1/eicar.com").body, Eicar());
    EXPECT_EQ(Get(proxy, "http://127.0.0.1/listed").body, CleanPage);
    EXPECT_EQ(Get(proxy, "http://127.0.0.2/adult").body, CleanPage);
}

// The same with the packet filter in the service's hands (in this namespace only): the client connects to the site
// on the peer's port 80 itself, and the proxy takes the connection over.
TEST_F(WebProtectionIntegration, TransparentInterceptionBlocksAndPassesTheSameWay) {
    CorvaneTestSupport::PeerNamespace peer("corvane-web0", 7);
    ASSERT_TRUE(peer.Ready()) << peer.Failure();
    const int socket = peer.Socket(AF_INET, SOCK_STREAM);
    ASSERT_GE(socket, 0);
    SoapTestServer site(socket, peer.PeerAddress(), 80);
    const std::string host = peer.PeerAddress();
    site.Enqueue("/clean", Page(CleanPage));
    site.Enqueue("/eicar.com", Page(Eicar(), 200, "application/octet-stream"));
    site.Enqueue("/missing", Page("<html>gone</html>", 404));
    const CorvaneTestSupport::ScopedEnvironment netfilter("CORVANE_NETFILTER", "on");
    const RunningService service(installFolder_);
    ASSERT_TRUE(service.Started());
    ASSERT_NE(ProxyPort(), 0);
    const auto direct = [&](const std::string& path) {
        return HttpProxyTest::Parse(
            HttpProxyTest::ExchangeAt(host, 80, "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n"));
    };
    // The redirect is in place once the test file is blocked.
    ASSERT_TRUE(WaitUntil([&] {
        site.Enqueue("/probe", Page(Eicar(), 200, "application/octet-stream"));
        return IsBlockPage(direct("/probe"));
    }));
    EXPECT_EQ(direct("/clean").body, CleanPage);
    EXPECT_TRUE(IsBlockPage(direct("/eicar.com")));
    const Response missing = direct("/missing");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, "<html>gone</html>");
}

namespace Kernel = CorvaneServiceKernel;

// The callbacks a program received, as "<id> <arguments>".
class WebCallbacks {
  public:
    void Add(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex_);
        received_.push_back(text);
        changed_.notify_all();
    }
    bool WaitFor(const std::string& text) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60), [&] {
            return std::find(received_.begin(), received_.end(), text) != received_.end();
        });
    }
    std::vector<std::string> Received() {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> received_;
};

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// A desktop's web protection connection: identified, with its callback connection open.
class WebProgram {
  public:
    explicit WebProgram(WebCallbacks& callbacks)
        : client(RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcWebProtection>())),
          server_(RCF::Win32NamedPipeEndpoint()) {
        WebCallbacks* const to = &callbacks;
        const auto flag = [to](int id) {
            return [to, id](bool on) { to->Add(std::to_string(id) + " " + std::to_string(on)); };
        };
        const auto preset = [to](int id) {
            return [to, id](const std::wstring& preset) { to->Add(std::to_string(id) + " " + Narrow(preset)); };
        };
        signals_.on<Kernel::IRpcWebProtectionSignal::Method::PhishingDetectionEnabled>(flag(2));
        signals_.on<Kernel::IRpcWebProtectionSignal::Method::PresetAdded>(preset(5));
        signals_.on<Kernel::IRpcWebProtectionSignal::Method::ExcludeUrlsAdded>(
            [to](const std::wstring& preset, const std::vector<CorvaneParentalControl::ExcludeUrl>& urls) {
                std::string text = "8 " + Narrow(preset);
                for (const auto& url : urls) text += " " + Narrow(url.Url);
                to->Add(text);
            });
        signals_.on<Kernel::IRpcWebProtectionSignal::Method::ScanArchivesEnabled>(flag(13));
        server_.bind<Kernel::IRpcWebProtectionSignal>(signals_);
        server_.start();
        client.Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
        RCF::createCallbackConnection(client, server_);
        // The service records the connection after its answer; what it tells before would miss the program.
        EXPECT_TRUE(WaitForCallbackRecorded<Kernel::IRpcWebProtection>());
    }

    Kernel::RcfClient<Kernel::IRpcWebProtection> client;

  private:
    RCF::ScriptedServant<Kernel::IRpcWebProtectionSignal> signals_;
    RCF::RcfServer server_;
};

// What the desktop's web protection and parental-control pages do, through the service's interface, with the
// callbacks coming back: a check switched off, a preset added, an address excluded (and then let through by the
// proxy), a scanner switch; an unknown method fails and the server goes on.
TEST_F(WebProtectionIntegration, TheDesktopsCallsReachTheModulesAndTheirCallbacksComeBack) {
    ServeEveryPage();
    const RunningService service(installFolder_);
    ASSERT_TRUE(service.Started());
    const unsigned short proxy = ProxyPort();
    ASSERT_NE(proxy, 0);
    // The interfaces are served once the kernel has made its modules. The socket's file is there from its bind, a
    // moment before it listens, so the wait is for a connection it takes.
    const std::string socketPath =
        (folder_.Path() / "rpc" / Narrow(Kernel::PipeName<Kernel::IRpcWebProtection>())).string();
    ASSERT_TRUE(WaitUntil([&] {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (socketPath.size() >= sizeof address.sun_path) return false;
        socketPath.copy(address.sun_path, socketPath.size());
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool taken = probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (probe >= 0) ::close(probe);
        return taken;
    }));
    const RCF::RcfInitDeinit framework;
    WebCallbacks callbacks;
    WebProgram program(callbacks);
    ASSERT_TRUE(program.client.Initialized());

    program.client.PhishingDetectionEnable(false);
    ASSERT_TRUE(callbacks.WaitFor("2 0"));
    EXPECT_FALSE(program.client.PhishingDetectionEnabled());

    Kernel::ParentalControlPreset preset;
    preset.Id = L"chosen-by-the-program";
    preset.Name = L"End to end";
    preset.Categories = "1000";
    program.client.AddPreset(preset);
    std::vector<Kernel::ParentalControlPreset> presets;
    ASSERT_TRUE(WaitUntil([&] {
        presets.clear();
        program.client.QueryPresets(presets);
        return !presets.empty() && presets.back().Name == preset.Name;
    }));
    EXPECT_NE(presets.back().Id, preset.Id);
    EXPECT_TRUE(callbacks.WaitFor("5 " + Narrow(presets.back().Id)));

    // The current preset filters the second host until it is excluded.
    EXPECT_TRUE(IsBlockPage(Get(proxy, "http://127.0.0.2/adult")));
    const std::wstring current = program.client.CurrentPreset();
    ASSERT_FALSE(current.empty());
    program.client.AddExcludeUrls(current, {L"127.0.0.2"});
    ASSERT_TRUE(callbacks.WaitFor("8 " + Narrow(current) + " 127.0.0.2"));
    EXPECT_TRUE(program.client.ExcludeUrlExsists(current, L"127.0.0.2"));
    site_->EnqueueForHost("127.0.0.2", "/adult", Page(CleanPage));
    EXPECT_EQ(Get(proxy, "http://127.0.0.2/adult").body, CleanPage);

    program.client.ScanArchivesEnable(true);
    ASSERT_TRUE(callbacks.WaitFor("13 1"));
    EXPECT_TRUE(program.client.ScanArchivesEnabled());

    Kernel::RcfClient<Kernel::IRpcWebProtectionNewer> newer(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcWebProtection>()));
    try {
        newer.Missing();
        ADD_FAILURE() << "an undeclared method answered";
    } catch (const RCF::RemoteException& e) {
        EXPECT_EQ(e.getErrorId(), RCF::RcfError_UnknownFunction);
    }
    EXPECT_TRUE(program.client.Initialized()) << "the server goes on serving";
}

}  // namespace
