// E-mail protection in the real service, started by its helper from a copy of the install tree: the anti-malware
// test database, the anti-spam rules and both engines' location records, the POP3 proxy relaying to the POP3 test
// server, and a module database holding one safe sender. The remote-call interface shows the module and its safe
// list; the test's own POP3 client retrieves five messages through the proxy and finds each marked for its verdict,
// through the loopback listener in fixed-upstream mode and, as root in a network namespace of the program's own,
// intercepted on its way to another host's port 110.

#include "CorvaneDefinitionsUpdater/DefinitionsLocations.h"
#include "CorvaneServiceKernel/IRpcEmailProtection.h"
#include "CorvaneTestSupport/NetworkNamespace.h"
#include "CorvaneTestSupport/Pop3TestServer.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "DemoClient.h"
#include "InstalledService.h"
#include "MailTestSupport.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "RCF/RcfInitDeinit.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <sys/socket.h>
#include <algorithm>
#include <fstream>
#include <optional>

namespace {

using namespace IntegrationTests;
using namespace EmailProtectionTests;
using ServiceProgramsTestSupport::WaitUntil;
namespace fs = boost::filesystem;
namespace Locations = CorvaneDefinitionsUpdater::DefinitionsLocations;
namespace Kernel = CorvaneServiceKernel;
using CorvaneDefinitionsUpdater::ComponentType;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;

// A database of its own for each test: the tests of one run share the data folder.
void WriteSafeSender(const fs::path& database, const std::wstring& email) {
    fs::create_directories(database.parent_path());
    fs::remove(database);
    sqlitepp::session session(database.string());
    session.exec(
        "CREATE TABLE IF NOT EXISTS white_list(\n\tid INTEGER PRIMARY KEY,\n\temail TEXT NOT NULL,\n\t"
        "description TEXT\n)");
    sqlitepp::statement insert(session);
    insert << "INSERT INTO white_list (email, description) VALUES(:email, '')", sqlitepp::use(email);
    insert.exec();
}

const std::string Spam = "buy cheap watches cheap watches now";

std::vector<std::string> FiveMessages() {
    return {Mail("a@example.test", "hello", "see you tomorrow"), Mail("b@example.test", "offer", Spam),
            WithAttachment("c@example.test", "file", Eicar()), Mail("friend@example.test", "offer", Spam),
            WithAttachment("friend@example.test", "file", Eicar())};
}

class EmailProtectionIntegration : public ::testing::Test {
  protected:
    void SetUp() override {
        installRoot_ = folder_.Path() / "install";
        CopyInstallTree(InstallRoot, installRoot_);
        CorvaneDemoClient::WriteDefinitions(installRoot_ / AntimalwareDefinitions / "loc1");
        CorvaneDemoClient::WriteDefinitionsLocation(0);
        std::ofstream(
            (installRoot_ / "Antispam Engine" / "2.4.4263.0" / "definitions" / "loc1" / "antispam.rules").string())
            << "body 10 cheap watches\n";
        Locations::SaveDefsUpdaterDefsLocation(ComponentType::AntiSpam, CorvaneCommon::DefinitionsLocationType::loc1);
        WriteSafeSender(CorvaneCommon::DataFolder() / "Options" / "EmailProtection.db", L"friend@example.test");
        listen_.emplace("CORVANE_POP3_PROXY_LISTEN", std::string("127.0.0.1:0"));
        portFile_.emplace("CORVANE_POP3_PROXY_PORT_FILE", (folder_.Path() / "pop3-port").string());
    }

    // Starts the service and checks what its interface shows of the module; false when it did not start.
    bool StartService() {
        service_.emplace(installRoot_ / InstallFolderName);
        if (!service_->Started()) return false;
        Kernel::RcfClient<Kernel::IRpcEmailProtection> client(
            RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcEmailProtection>()));
        // The kernel makes its modules before it serves: once the interface answers, the module is there or not.
        EXPECT_TRUE(WaitUntil([&] {
            try {
                client.Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
                return true;
            } catch (const std::exception&) {
                return false;
            }
        }));
        EXPECT_TRUE(client.Initialized());
        EXPECT_TRUE(client.Installed());
        std::vector<Kernel::WhiteListElement> listed;
        client.QueryWhiteList(0, 10, listed);
        EXPECT_EQ(listed.size(), 1u);
        if (!listed.empty()) {
            EXPECT_EQ(listed[0].Email, L"friend@example.test");
        }
        return true;
    }

    std::uint16_t ProxyPort() const {
        std::uint16_t port = 0;
        WaitUntil([&] {
            std::ifstream in((folder_.Path() / "pop3-port").string());
            return static_cast<bool>(in >> port) && port != 0;
        });
        return port;
    }

    static void ExpectMarked(const std::vector<std::string>& messages) {
        ASSERT_EQ(messages.size(), 5u);
        EXPECT_NE(messages[0].find(CleanNotice), std::string::npos) << messages[0];
        EXPECT_TRUE(HasTag(messages[1], "Spam - Detected")) << messages[1];
        EXPECT_TRUE(Blocked(messages[2])) << messages[2];
        EXPECT_EQ(messages[3], FiveMessages()[3]);
        EXPECT_TRUE(Blocked(messages[4])) << messages[4];
    }

    const CorvaneTestSupport::TemporaryFolder folder_;
    const RCF::RcfInitDeinit framework_;
    fs::path installRoot_;
    std::optional<CorvaneTestSupport::ScopedEnvironment> listen_, portFile_, upstream_, netfilter_;
    // Declared last: the service stops before the settings it was started with go.
    std::optional<RunningService> service_;
};

TEST_F(EmailProtectionIntegration, RetrievedMailArrivesMarkedForItsVerdict) {
    netfilter_.emplace("CORVANE_NETFILTER", std::string("off"));
    CorvaneTestSupport::Pop3TestServer::Options options;
    options.messages = FiveMessages();
    CorvaneTestSupport::Pop3TestServer server(options);
    upstream_.emplace("CORVANE_POP3_PROXY_UPSTREAM", server.Endpoint());
    ASSERT_TRUE(StartService());
    ExpectMarked(RetrieveAll(ProxyPort(), 5));
    service_.reset();
}

// Two messages nested 100,000 levels deep, their type fields spelled as the parser reads them but a byte-exact
// search would not (a blank before the colon; two Content-Type fields, the first one deciding), once ended the
// service on the callback thread's stack. They arrive unmarked, the next message still gets its notice, and a new
// session is served.
TEST_F(EmailProtectionIntegration, DeeplyNestedMessagesLeaveTheServiceServing) {
    netfilter_.emplace("CORVANE_NETFILTER", std::string("off"));
    CorvaneTestSupport::Pop3TestServer::Options options;
    const auto& spellings = NestingSpellings();
    const auto spelling = [&](const std::string& name) {
        return *std::find_if(spellings.begin(), spellings.end(),
                             [&](const NestingSpelling& s) { return s.name == name; });
    };
    options.messages = {SpelledNestedMessage(spelling("blank before the colon"), 100000),
                        SpelledNestedMessage(spelling("two Content-Type fields"), 100000),
                        Mail("a@example.test", "hello", "see you tomorrow")};
    CorvaneTestSupport::Pop3TestServer server(options);
    upstream_.emplace("CORVANE_POP3_PROXY_UPSTREAM", server.Endpoint());
    ASSERT_TRUE(StartService());
    for (int session = 0; session < 2; ++session) {
        const std::vector<std::string> messages = RetrieveAll(ProxyPort(), 3);
        ASSERT_EQ(messages.size(), 3u) << session;
        EXPECT_EQ(messages[0], options.messages[0]) << session;
        EXPECT_EQ(messages[1], options.messages[1]) << session;
        EXPECT_NE(messages[2].find(CleanNotice), std::string::npos) << session;
    }
    service_.reset();
}

// The mail program connects to the server on another host's port 110 and the packet filter brings the connection
// to the proxy, which relays it to where it was going.
TEST_F(EmailProtectionIntegration, ConnectionsToPort110AreInterceptedTransparently) {
    CORVANE_REQUIRE_PRIVATE_NETWORK_NAMESPACE();
    netfilter_.emplace("CORVANE_NETFILTER", std::string("on"));
    CorvaneTestSupport::PeerNamespace peer;
    ASSERT_TRUE(peer.Ready()) << peer.Failure();
    CorvaneTestSupport::Pop3TestServer::Options options;
    options.messages = FiveMessages();
    options.socket = peer.Socket(AF_INET, SOCK_STREAM);
    options.address = peer.PeerAddress();
    options.port = 110;
    CorvaneTestSupport::Pop3TestServer server(options);
    ASSERT_TRUE(StartService());
    ASSERT_NE(ProxyPort(), 0);
    ExpectMarked(RetrieveAll(110, 5, peer.PeerAddress()));
    EXPECT_EQ(server.Retrievals(), 5);
    service_.reset();
}

}  // namespace
