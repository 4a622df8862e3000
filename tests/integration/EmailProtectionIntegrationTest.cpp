// E-mail protection in the real service, started by its helper from a copy of the install tree: the anti-malware
// test database, the anti-spam rules and both engines' location records, the POP3 proxy relaying to the POP3 test
// server, and a module database holding one safe sender. The remote-call interface shows the module and its safe
// list; the test's own POP3 client retrieves five messages through the proxy and finds each marked for its verdict.

#include "CorvaneCommon/ProductFolder.h"
#include "CorvaneDefinitionsUpdater/DefinitionsLocations.h"
#include "CorvaneServiceKernel/IRpcEmailProtection.h"
#include "CorvaneTestSupport/Pop3TestServer.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "DemoClient.h"
#include "InstalledService.h"
#include "MailTestSupport.h"
#include "RCF/RcfInitDeinit.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <fstream>

namespace {

using namespace IntegrationTests;
using namespace EmailProtectionTests;
using ServiceProgramsTestSupport::WaitUntil;
namespace fs = boost::filesystem;
namespace Locations = CorvaneDefinitionsUpdater::DefinitionsLocations;
namespace Kernel = CorvaneServiceKernel;
using CorvaneDefinitionsUpdater::ComponentType;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;

// The install tree's products with the firewall engine beside the anti-spam engine: e-mail protection counts as
// installed with both.
void WriteProducts(const fs::path& file) {
    std::ifstream in((InstallRoot / InstallFolderName / "InstalledProducts.json").string());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string firewall =
        "{ \"ProductCode\": \"{6E3B0C52-6A2F-4D1E-9B1A-0C8D11000099}\", \"ProductName\": \"FirewallEngine\", "
        "\"VersionString\": \"1.0.0.0\", \"Features\": {} },\n";
    text.insert(text.find('{', text.find("\"products\"")), firewall);
    std::ofstream((file).string()) << text;
}

void WriteSafeSender(const fs::path& database, const std::wstring& email) {
    fs::create_directories(database.parent_path());
    sqlitepp::session session(database.string());
    session.exec(
        "CREATE TABLE IF NOT EXISTS white_list(\n\tid INTEGER PRIMARY KEY,\n\temail TEXT NOT NULL,\n\t"
        "description TEXT\n)");
    sqlitepp::statement insert(session);
    insert << "INSERT INTO white_list (email, description) VALUES(:email, '')", sqlitepp::use(email);
    insert.exec();
}

TEST(EmailProtectionIntegration, RetrievedMailArrivesMarkedForItsVerdict) {
    const CorvaneTestSupport::TemporaryFolder folder;
    const fs::path installRoot = folder.Path() / "install";
    CopyInstallTree(InstallRoot, installRoot);
    CorvaneDemoClient::WriteDefinitions(installRoot / AntimalwareDefinitions / "loc1");
    CorvaneDemoClient::WriteDefinitionsLocation(0);
    std::ofstream((installRoot / "Antispam Engine" / "2.4.4263.0" / "definitions" / "loc1" / "antispam.rules").string())
        << "body 10 cheap watches\n";
    Locations::SaveDefsUpdaterDefsLocation(ComponentType::AntiSpam, CorvaneCommon::DefinitionsLocationType::loc1);
    WriteSafeSender(CorvaneCommon::DataFolder() / "Options" / "EmailProtection.db", L"friend@example.test");
    WriteProducts(folder.Path() / "InstalledProducts.json");

    const std::string spam = "buy cheap watches cheap watches now";
    CorvaneTestSupport::Pop3TestServer::Options options;
    options.messages = {Mail("a@example.test", "hello", "see you tomorrow"), Mail("b@example.test", "offer", spam),
                        WithAttachment("c@example.test", "file", Eicar()), Mail("friend@example.test", "offer", spam),
                        WithAttachment("friend@example.test", "file", Eicar())};
    CorvaneTestSupport::Pop3TestServer server(options);
    const fs::path portFile = folder.Path() / "pop3-port";
    const CorvaneTestSupport::ScopedEnvironment products("CORVANE_INSTALLED_PRODUCTS",
                                                         (folder.Path() / "InstalledProducts.json").string());
    const CorvaneTestSupport::ScopedEnvironment listen("CORVANE_POP3_PROXY_LISTEN", std::string("127.0.0.1:0"));
    const CorvaneTestSupport::ScopedEnvironment port("CORVANE_POP3_PROXY_PORT_FILE", portFile.string());
    const CorvaneTestSupport::ScopedEnvironment upstream("CORVANE_POP3_PROXY_UPSTREAM", server.Endpoint());

    const RunningService service(installRoot / InstallFolderName);
    ASSERT_TRUE(service.Started());

    const RCF::RcfInitDeinit framework;
    Kernel::RcfClient<Kernel::IRpcEmailProtection> client(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcEmailProtection>()));
    // The kernel makes its modules before it serves: once the interface answers, the module is there or not.
    ASSERT_TRUE(WaitUntil([&] {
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
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].Email, L"friend@example.test");

    std::uint16_t proxyPort = 0;
    ASSERT_TRUE(WaitUntil([&] {
        std::ifstream in(portFile.string());
        return static_cast<bool>(in >> proxyPort) && proxyPort != 0;
    }));
    const auto messages = RetrieveAll(proxyPort, 5);
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_NE(messages[0].find(CleanNotice), std::string::npos) << messages[0];
    EXPECT_TRUE(HasTag(messages[1], "Spam - Detected")) << messages[1];
    EXPECT_TRUE(Blocked(messages[2])) << messages[2];
    EXPECT_EQ(messages[3], options.messages[3]);
    EXPECT_TRUE(Blocked(messages[4])) << messages[4];
}

}  // namespace
