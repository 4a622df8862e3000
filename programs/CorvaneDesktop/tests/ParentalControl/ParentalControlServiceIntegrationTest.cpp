// The parental-control pages in this process's page tree against the real service, started from a copy of the
// install tree, as root in a network namespace of the test's own: the loopback site on port 80 answers for
// 127.10.10.20, which the host category file puts in category 3, and pages are fetched through the module's explicit
// proxy (the packet filter left alone). Each change made on the pages is seen in what the proxy lets through.

#include "ParentalControlTestSupport.h"

#include "CorvaneDesktop/ParentalControl/IManageParentalControl.h"
#include "CorvaneDesktop/ParentalControl/IParentalControlExcludes.h"
#include "CorvaneDesktop/ParentalControl/IParentalControlPresetName.h"
#include "CorvaneTestSupport/NetworkNamespace.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SoapTestServer.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"
#include "DemoClient.h"
#include "HttpProxyTestSupport.h"
#include "InstalledService.h"
#include "MarkupFrame/ITableElement.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "RCF/RcfInitDeinit.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

namespace CorvaneDesktopTests {
namespace {

namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
using namespace std::chrono_literals;
using CorvaneTestSupport::SoapTestServer;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;
const std::string CleanPage = "<html><body>a clean page</body></html>";
// Every part of two digits or more: the excluded-addresses page's form test refuses a one-digit part.
const std::string Site = "127.10.10.20";
// The same address as Site, in wide characters for typing into the page and comparing with its
// table. The two must change together, since Site goes into the host category file and the
// request.
const wchar_t* const SiteWide = L"127.10.10.20";

// Talks to the service past the pages, over its named pipe: to ask whether it is ready before a
// page is connected, and at the end to read the current preset as the service holds it.
Kernel::RcfClient<Kernel::IRpcWebProtection> Direct() {
    Kernel::RcfClient<Kernel::IRpcWebProtection> client(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcWebProtection>()));
    client.Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
    return client;
}

// SetUp only prepares files, the site and the page tree; the test itself calls StartService, so
// that the service finds its data in place when it starts.
class ParentalControlServiceTest : public ParentalControlPageTest {
  protected:
    void SetUp() override {
        // Comes first, because the set-up below takes port 80 on all addresses, which must not be
        // the machine's own.
        CORVANE_REQUIRE_PRIVATE_NETWORK_NAMESPACE();
        IntegrationTests::CopyInstallTree(InstallRoot, installRoot_);
        CorvaneDemoClient::WriteDefinitions(installRoot_ / IntegrationTests::AntimalwareDefinitions / "loc1");
        CorvaneDemoClient::WriteDefinitionsLocation(0);
        IntegrationTests::WriteWebProtectionData(installRoot_);
        const fs::path options = CorvaneCommon::DataFolder() / "Options";
        {
            // The inner block ends the database session before the service is started on the same
            // file.
            sqlitepp::session settings((options / "WebProtection.db").string());
            // The service has not run yet, so the table may be missing. The option name is the
            // primary key, so a row already there is replaced, not doubled.
            settings.exec(
                "CREATE TABLE IF NOT EXISTS parental_control(option_name TEXT PRIMARY KEY, option_value TEXT)");
            settings.exec("INSERT OR REPLACE INTO parental_control VALUES('enabled', '1')");
        }
        // State kept from an earlier run would break the test's first expectation, exactly five
        // default presets with Teen current.
        fs::remove(options / "ParentalControl.db");
        CorvaneTestSupport::WriteFile(options / "ParentalControlHosts.txt", Site + " 3\n");
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(socket, 0);
        site_ = std::make_unique<SoapTestServer>(socket, "0.0.0.0", 80);
        portFile_ = std::getenv("CORVANE_HTTP_PROXY_PORT_FILE");
        // ProxyPort takes the first text with a colon it finds, so a file left by an earlier
        // service would give an old port.
        fs::remove(portFile_);
        ParentalControlPageTest::SetUp();
        // The real service serves the sockets here.
        fake_.reset();
    }
    void TearDown() override {
        // The service ends before the page tree, the reverse of how they were brought up.
        // Resetting an empty optional does nothing, so this also holds when StartService was never
        // reached.
        service_.reset();
        ParentalControlPageTest::TearDown();
    }

    bool StartService() {
        service_.emplace(installRoot_ / IntegrationTests::InstallFolderName);
        // With the PIN set-up not completed, the desktop asks for it on connecting, and its light
        // box could come in front of the pages under test.
        if (!service_->Started() || !IntegrationTests::MarkPinSetUpCompleted()) return false;
        return CorvaneTestSupport::PollUntil(
            [&] {
                // A client that cannot reach the service throws, which counts as not ready yet;
                // the next try builds a new client. After 60 seconds the result is false.
                try {
                    auto client = Direct();
                    return client.Initialized() && client.ParentalControlInitialized();
                } catch (const std::exception&) {
                    return false;  // its module is still loading
                }
            },
            60s);
    }
    unsigned short ProxyPort() {
        std::string address;
        // The file is opened anew on each try, as the service writes it at a time of its own. A
        // text such as "host:3128" gives 3128, taken after the last colon; with nothing read the
        // port is 0.
        ServiceProgramsTestSupport::WaitUntil([&] {
            std::ifstream(portFile_) >> address;
            return address.find(':') != std::string::npos;
        });
        return address.empty() ? 0 : static_cast<unsigned short>(std::stoi(address.substr(address.rfind(':') + 1)));
    }
    // Whether the site's page comes through the proxy unchanged (else the block page came).
    bool ComesThrough() {
        // Queues the answer before the fetch. A blocked fetch may leave its answer unused, which
        // does no harm because all queued answers are alike. The fetch is made once, without
        // polling, so callers first wait until the page shows the change.
        site_->EnqueueForHost(Site, "/adult", [] {
            SoapTestServer::Answer answer;
            answer.status = 200;
            answer.body = CleanPage;
            answer.contentType = "text/html";
            return answer;
        }());
        const HttpProxyTest::Response response =
            HttpProxyTest::Parse(HttpProxyTest::Get(ProxyPort(), "http://" + Site + "/adult"));
        // The body is compared too, since the status alone would not tell the site's page from a
        // block page sent with 200.
        return response.status == 200 && response.body == CleanPage;
    }
    // Waits through the driver, so that the pages go on handling events meanwhile; a plain sleep
    // would hold up the change waited for.
    bool Until(const std::function<bool()>& condition) { return driver_->RunUntil(condition, 60s); }
    std::vector<std::wstring> Options() {
        std::vector<std::wstring> texts;
        const auto options =
            Document(AdvancedPage)->QuerySelectorAll(L"#parental-control-advanced-settings-presets-select option");
        while (const auto option = options->Next()) texts.push_back(option->GetText());
        return texts;
    }
    std::int32_t Chosen() {
        return Element(AdvancedPage, L"#parental-control-advanced-settings-presets-select")
            ->AsSelect()
            ->SelectedValue();
    }
    // Empty both when there is no such row and when the row is disabled, so the test can wait for
    // a removal with empty().
    std::wstring FirstAddress() {
        const auto row = Element(ExcludesPage, L"#parental-control-excludes-table table")->AsTable()->Row(1);
        return row && !row->IsDisabled() ? row->Child(1)->GetText() : std::wstring();
    }
    // A failed ASSERT here leaves this helper, not the test, which then goes on to its next wait.
    void Yes() {
        ASSERT_EQ(ShownLightBox(), "MessageBox");
        ASSERT_TRUE(Click(L"MessageBox", L"#message-box-left"));
        RunUntilIdle();
    }

    const CorvaneTestSupport::TemporaryFolder folder_;
    // Set before the service process is started, which inherits it, and kept as long as the
    // fixture lives.
    const CorvaneTestSupport::ScopedEnvironment netfilter_{"CORVANE_NETFILTER", "off"};
    // Must stand after folder_, since members are initialised in the order of their declaration.
    const fs::path installRoot_ = folder_.Path() / "install";
    const RCF::RcfInitDeinit framework_;
    std::unique_ptr<SoapTestServer> site_;
    fs::path portFile_;
    std::optional<IntegrationTests::RunningService> service_;
};

// Compared as a whole with the page's options, so the order counts: Teen stands at index 2, the
// value Chosen() is checked against.
const std::vector<std::wstring> DefaultNames = {L"Adults (21 and over)", L"Young Adults (under 21)", L"Teen (under 18)",
                                                L"Children Permissive (under 12)", L"Children Restrictive (under 12)"};

// The steps build on one another. Each part puts back what it changed (category 3 checked, the
// address removed, the preset deleted), and the next part relies on that.
TEST_F(ParentalControlServiceTest, CategoriesExclusionsAndPresetsChangedOnThePagesChangeWhatTheProxyLetsThrough) {
    ASSERT_TRUE(StartService());
    Open();
    ASSERT_TRUE(ConnectToService()) << "still shown: " << ShownLightBox();
    ASSERT_TRUE(PageTree::Click(L"Features", L"#features-show-web-protection"));
    Section().ShowParentalControlAdvancedSettings();

    // The five default presets by display name, Teen current.
    ASSERT_TRUE(Until([&] { return Options() == DefaultNames && Chosen() == 2; })) << Options().size();
    // A default preset cannot be deleted, and Teen is one; the same button becomes usable once
    // "Kids" is current.
    EXPECT_TRUE(Element(AdvancedPage, L"#parental-control-advanced-settings-delete")->IsDisabled());

    // Category 3 on the manage page: checked, and the site blocked.
    ASSERT_TRUE(Click(AdvancedPage, L"#parental-control-advanced-settings-edit"));
    ASSERT_TRUE(IsShown(ManagePage));
    ASSERT_TRUE(Until([&] { return !CheckedCategories().empty(); }));
    // Teen's categories. The site's category 3 is among them, which is why the first fetch is
    // blocked.
    EXPECT_EQ(CheckedCategories(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_FALSE(ComesThrough());
    const auto category3 = [&] {
        const auto checked = CheckedCategories();
        return std::find(checked.begin(), checked.end(), 3) != checked.end();
    };
    // A click turns the category over: this one takes 3 out, the same click below puts it back.
    ASSERT_TRUE(Click(ManagePage, L"button[category_id='3']"));
    ASSERT_TRUE(Until([&] { return !category3(); }));
    EXPECT_TRUE(ComesThrough());
    ASSERT_TRUE(Click(ManagePage, L"button[category_id='3']"));
    ASSERT_TRUE(Until(category3));
    EXPECT_FALSE(ComesThrough());

    // The site's address excluded: listed once the service reports it, and let through; removed, blocked again.
    ASSERT_TRUE(Click(ManagePage, L"#manage-parental-control-exclusion-list"));
    ASSERT_TRUE(IsShown(ExcludesPage));
    ASSERT_TRUE(Click(ExcludesPage, L"#parental-control-excludes-add-url"));
    ASSERT_TRUE(
        driver_->Type(Element(L"WebProtectionAddExceptionUrl", L"#web-protection-add-exception-url-input"), SiteWide));
    // Lets the page handle the typed text before the button that submits it is clicked.
    RunUntilIdle();
    ASSERT_TRUE(Click(L"WebProtectionAddExceptionUrl", L"#web-protection-add-exception-url-add-url"));
    ASSERT_TRUE(Until([&] { return FirstAddress() == SiteWide; })) << ShownLightBox();
    EXPECT_EQ(ShownLightBox(), "none");
    EXPECT_TRUE(ComesThrough());
    ASSERT_TRUE(Click(ExcludesPage, L"#parental-control-excludes-table table > tr[id]"));
    ASSERT_TRUE(Click(ExcludesPage, L"#parental-control-excludes-remove-url"));
    Yes();
    ASSERT_TRUE(Until([&] { return FirstAddress().empty(); }));
    EXPECT_FALSE(ComesThrough());

    // A new preset "Kids" opens the manage page; made current, then deleted, it leaves the defaults with Teen current.
    Section().ShowParentalControlAdvancedSettings();
    ASSERT_TRUE(Click(AdvancedPage, L"#parental-control-advanced-settings-create-new"));
    ASSERT_TRUE(driver_->Type(Element(NameBox, L"#parental-control-preset-name-input"), L"Kids"));
    RunUntilIdle();
    ASSERT_TRUE(Click(NameBox, L"#parental-control-preset-name-submit"));
    ASSERT_TRUE(Until([&] {
        return IsShown(ManagePage) &&
               Element(ManagePage, L"#manage-parental-control-preset-name")->GetText() == L"Kids";
    }));
    // The new preset is not one of the defaults, so its name may be changed.
    EXPECT_FALSE(Element(ManagePage, L"#manage-parental-control-change-name")->IsDisabled());
    Section().ShowParentalControlAdvancedSettings();
    // Five defaults and the new one make six. The wait also keeps the index 5 below within the
    // list.
    ASSERT_TRUE(Until([&] { return Options().size() == 6u; }));
    ASSERT_EQ(Options()[5], L"Kids");
    ASSERT_TRUE(driver_->Select(Element(AdvancedPage, L"#parental-control-advanced-settings-presets-select"), 5));
    // Waits for the button as well as the selection, since it is disabled while a default preset
    // is current.
    ASSERT_TRUE(Until([&] {
        return Chosen() == 5 && !Element(AdvancedPage, L"#parental-control-advanced-settings-delete")->IsDisabled();
    }));
    ASSERT_TRUE(Click(AdvancedPage, L"#parental-control-advanced-settings-delete"));
    Yes();
    ASSERT_TRUE(Until([&] { return Options() == DefaultNames && Chosen() == 2; })) << Options().size();
    // Asked of the service itself, so that the fall back to Teen is not merely what the page
    // displays.
    EXPECT_EQ(Direct().CurrentPreset(), TeenId);
}

}  // namespace
}  // namespace CorvaneDesktopTests
