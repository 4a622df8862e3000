// The safe list and the support centre in this process against the real service, run from a copy of the install
// tree with the e-mail protection module able to start (the anti-spam rules and both engines' location records,
// the POP3 proxy on a free loopback port) and the feedback module with the default web-service settings.

#include "PageTree.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneDefinitionsUpdater/DefinitionsLocations.h"
#include "CorvaneDesktop/EmailProtection/EmailProtectionSafeListView.h"
#include "CorvaneDesktop/Protection/IEmailProtectionCoordinator.h"
#include "CorvaneServiceKernel/IRpcEmailProtection.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"
#include "DemoClient.h"
#include "InstalledService.h"
#include "RCF/RcfInitDeinit.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

namespace CorvaneDesktopTests {
namespace {

namespace fs = boost::filesystem;
namespace Locations = CorvaneDefinitionsUpdater::DefinitionsLocations;
using CorvaneDefinitionsUpdater::ComponentType;
using namespace std::chrono_literals;

// The tree is read here as the source of the copy; the service itself is started from
// installRoot_.
const fs::path InstallRoot = CORVANE_INSTALL_ROOT;
const wchar_t* const SafeList = L"EmailProtectionSafeList";
const wchar_t* const AddToList = L"EmailProtectionAddToList";

namespace Kernel = CorvaneServiceKernel;

// The service's level as another program reads it.
int LevelInForce() {
    // A new client is made on every call, so no connection from before a restart of the service is
    // used after it.
    Kernel::RcfClient<Kernel::IRpcEmailProtection> client(
        RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcEmailProtection>()));
    client.Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
    return client.AggresivityLevel();
}

class EmailProtectionServiceTest : public PageTree {
  protected:
    // The definitions, the location records and the two variables have to be in place before
    // StartService, which runs later, from the test body.
    void SetUp() override {
        IntegrationTests::CopyInstallTree(InstallRoot, installRoot_);
        PageTree::SetUp();
        // The real service serves the sockets here.
        fake_.reset();
        CorvaneDemoClient::WriteDefinitions(installRoot_ / IntegrationTests::AntimalwareDefinitions / "loc1");
        CorvaneDemoClient::WriteDefinitionsLocation(0);
        // The stream is a temporary, closed at the end of the statement, so the rules are written
        // out before the location is saved. It creates no folders: the copied tree has to hold
        // this loc1 already.
        std::ofstream(
            (installRoot_ / "Antispam Engine" / "2.4.4263.0" / "definitions" / "loc1" / "antispam.rules").string())
            << "body 10 cheap watches\n";
        // The record has to name the folder the rules were just written to.
        Locations::SaveDefsUpdaterDefsLocation(ComponentType::AntiSpam, CorvaneCommon::DefinitionsLocationType::loc1);
        // Port 0 leaves the choice to the system, so a port already taken on the machine does not
        // matter.
        listen_.emplace("CORVANE_POP3_PROXY_LISTEN", std::string("127.0.0.1:0"));
        portFile_.emplace("CORVANE_POP3_PROXY_PORT_FILE", (folder_.Path() / "pop3-port").string());
    }

    // The tree open and connected to the service started from the copy.
    void Start() {
        // The pages open with neither the fake nor the real service there, so they begin
        // disconnected and StartService has to bring the connection.
        Open();
        Ping();
        StartService();
    }
    // Serves the first start and the restart alike. It stays void because the ASSERT macros return
    // without a value.
    void StartService() {
        service_.emplace(installRoot_ / IntegrationTests::InstallFolderName);
        ASSERT_TRUE(service_->Started());
        ASSERT_TRUE(IntegrationTests::MarkPinSetUpCompleted());
        CorvaneTestSupport::PollUntil(
            [&] {
                // Both are needed: a client to call through, and the page no longer saying that
                // the service is away. The Ping follows a failed look, so pages already connected
                // get no further step.
                if (CorvaneCommon::ApplicationServer::Instance()->Client() && ShownLightBox() != "ServiceUnavailable")
                    return true;
                Ping();
                return false;
            },
            60s);
        ASSERT_NE(ShownLightBox(), "ServiceUnavailable");
    }

    // Ping steps until the condition holds, as the worker would run them; false after a minute.
    bool PingUntil(const std::function<bool()>& condition) {
        // A Ping comes before every look, so the condition is read at least once after a step,
        // even when it held from the start.
        return CorvaneTestSupport::PollUntil(
            [&] {
                Ping();
                return condition();
            },
            60s);
    }

    bool Until(const std::function<bool()>& condition) {
        return driver_->RunUntil(
            [&] {
                driver_->ScrollTable(Element(SafeList, L"#email-protection-safe-list-table"), 0);
                return condition();
            },
            60s);
    }
    std::string Row(std::size_t i) {
        const auto row = Element(SafeList, L"#email-protection-safe-list-table")->AsTable()->Row(i);
        if (row->IsDisabled()) return "-";
        return StringHelper::ToNarrow(row->Child(0)->GetText() + L"|" + row->Child(1)->GetText());
    }
    // Title and text are joined so that one comparison checks both, as in "Sending failed! |
    // Sending of your ticket...".
    std::string Message() {
        return StringHelper::ToNarrow(Element(L"MessageBox", L"#message-box-title")->GetText() + L" | " +
                                      Element(L"MessageBox", L"#message-box-text")->GetText());
    }

    // Comes before installRoot_, whose initializer uses its path. Members go in reverse order, so
    // the folder also outlives the service running from it.
    const CorvaneTestSupport::TemporaryFolder folder_;
    const fs::path installRoot_ = folder_.Path() / "install";
    const RCF::RcfInitDeinit framework_;
    // Optional, so that they can be set in SetUp, once the temporary folder's path is known.
    std::optional<CorvaneTestSupport::ScopedEnvironment> listen_, portFile_;
    // Declared last: the service stops before the settings it was started with go.
    std::optional<IntegrationTests::RunningService> service_;
};

TEST_F(EmailProtectionServiceTest, ASafeSenderIsAddedEditedAndRemovedThroughThePages) {
    Start();
    ASSERT_TRUE(Click(L"Features", L"#features-show-email-protection"));
    // The list is opened through the coordinator, not with the page's own button, which is
    // disabled while the protection is not running; this test does not wait for the module to be
    // on.
    Page<CorvaneDesktop::View::IEmailProtectionCoordinator>(L"EmailProtectionCoordinator")
        .ShowEmailProtectionSafeList();
    RunUntilIdle();
    // The list has to be seen empty first, or an entry already there could be taken for the one
    // added below.
    ASSERT_TRUE(Until([&] { return Row(1) == "-"; }));

    ASSERT_TRUE(Click(SafeList, L"#email-protection-safe-list-add"));
    ASSERT_TRUE(driver_->Type(Element(AddToList, L"#email-protection-add-to-list-email"), L"friend@example.test"));
    ASSERT_TRUE(driver_->Type(Element(AddToList, L"#email-protection-add-to-list-description"), L"A friend"));
    ASSERT_TRUE(Click(AddToList, L"#email-protection-add-to-list-save"));
    EXPECT_TRUE(IsShown(SafeList));
    // The row comes with the service's report of the addition.
    ASSERT_TRUE(driver_->RunUntil([&] { return Row(1) == "A friend|friend@example.test"; }, 60s)) << Row(1);

    ASSERT_TRUE(driver_->Click(Element(SafeList, L"#email-protection-safe-list-table")->AsTable()->Row(1)));
    ASSERT_TRUE(Click(SafeList, L"#email-protection-safe-list-edit"));
    // The address is not typed again, yet the row expected below still has it, so the form has to
    // come filled from the chosen entry. The new description has to replace "A friend", not follow
    // it.
    ASSERT_TRUE(driver_->Type(Element(AddToList, L"#email-protection-add-to-list-description"), L"My friend"));
    ASSERT_TRUE(Click(AddToList, L"#email-protection-add-to-list-save"));
    ASSERT_TRUE(driver_->RunUntil([&] { return Row(1) == "My friend|friend@example.test"; }, 60s)) << Row(1);

    // The row is not clicked again: the mark set before the edit has to survive the changed row,
    // or there would be nothing to remove.
    ASSERT_TRUE(Click(SafeList, L"#email-protection-safe-list-remove"));
    ASSERT_EQ(ShownLightBox(), "MessageBox");
    ASSERT_TRUE(Click(L"MessageBox", L"#message-box-left"));
    ASSERT_TRUE(driver_->RunUntil([&] { return Row(1) == "-"; }, 60s)) << Row(1);
    // The removed entry has to leave the selection as well as the table, so that no mark is left
    // for a row that is gone.
    std::vector<std::uint64_t> marked;
    Page<CorvaneDesktop::View::EmailProtectionSafeList>(SafeList).GetSelectedElements(marked);
    EXPECT_TRUE(marked.empty());
}

TEST_F(EmailProtectionServiceTest, ATicketThatCannotReachTheSupportStaffEndsAsFailedWithTheFormKept) {
    Start();
    ASSERT_TRUE(Click(L"Features", L"#features-show-support-center"));
    ASSERT_TRUE(driver_->Type(Element(L"SupportCenter", L"#support-center-name"), L"Ann"));
    ASSERT_TRUE(driver_->Type(Element(L"SupportCenter", L"#support-center-email"), L"ann@example.test"));
    ASSERT_TRUE(driver_->Select(Element(L"SupportCenter", L"#support-center-problem"), 3));
    ASSERT_TRUE(driver_->Type(Element(L"SupportCenter", L"#support-center-description"), L"Slow."));
    std::vector<std::string> seen;
    ASSERT_TRUE(Click(L"SupportCenter", L"#support-center-send"));
    ASSERT_TRUE(driver_->RunUntil(
        [&] {
            const std::string shown = ShownLightBox();
            // Only changes are kept: a box seen on many turns in a row is one entry. The look that
            // ends the wait is recorded too, so "MessageBox" comes last.
            if (seen.empty() || seen.back() != shown) seen.push_back(shown);
            return shown == "MessageBox";
        },
        120s));
    // The loading box while the service tried, then the outcome. The service's start and failure can come in one
    // turn of the loop, so that no look between turns sees the box; the text the start wrote into it stays.
    EXPECT_TRUE(std::find(seen.begin(), seen.end(), "Loading") != seen.end() ||
                Element(L"Loading", L"#loading-text")->GetText() == L"Sending is in process")
        << "seen: " << seen.size();
    EXPECT_EQ(Message(),
              "Sending failed! | Sending of your ticket could not be completed: the support service could not be "
              "reached. What you wrote is kept in the form.");
    EXPECT_EQ(Element(L"SupportCenter", L"#support-center-name")->GetValue(), L"Ann");
    EXPECT_EQ(Element(L"SupportCenter", L"#support-center-description")->GetValue(), L"Slow.");
}

TEST_F(EmailProtectionServiceTest, TheLevelChosenOnThePageOutlivesARestartOfTheService) {
    Start();
    ASSERT_TRUE(Click(L"Features", L"#features-show-email-protection"));
    // The level list is enabled only while the module is installed, started and switched on, so
    // this one look stands for all three.
    const auto usable = [&] {
        return !Element(L"EmailProtection", L"#email-protection-protection-level-select")->IsDisabled();
    };
    // Turned on first when the module starts switched off.
    if (!PingUntil([&] {
            // Either state ends the wait: the list usable, or the switch showing the module as
            // off. Before one of them appears it is not known whether a click is needed.
            return usable() || !Element(L"EmailProtection", L"#email-protection-disabled")->HasAttribute("hidden");
        })) {
        FAIL() << "the switch never showed the module";
    }
    // Asked again because the wait does not tell which of the two states ended it.
    if (!usable()) {
        ASSERT_TRUE(Click(L"EmailProtection", L"#email-protection-disabled"));
    }
    ASSERT_TRUE(PingUntil(usable));
    ASSERT_TRUE(driver_->Select(Element(L"EmailProtection", L"#email-protection-protection-level-select"), 2));
    RunUntilIdle();
    // The service is asked, not the page: the list shows the chosen level at once, before the
    // service has reported it.
    ASSERT_TRUE(PingUntil([] { return LevelInForce() == 2; }));

    service_.reset();
    // Lets the pages notice the loss. Without this step the old client could still be there with
    // no box shown, and the wait in StartService would end at once on the dead connection.
    Ping();
    StartService();
    EXPECT_TRUE(PingUntil([&] {
        // The list alone could still hold the user's choice; the text's attribute follows the
        // level the service reported. Both at 2 mean that the page has read the level from the
        // restarted service.
        return Element(L"EmailProtection", L"#email-protection-protection-level-select")->AsSelect()->SelectedValue() ==
                   2 &&
               Element(L"EmailProtection", L"#email-protection-protection-level-text")
                       ->GetAttribute("protection-level") == L"2";
    }));
    EXPECT_EQ(LevelInForce(), 2);
}

}  // namespace
}  // namespace CorvaneDesktopTests
