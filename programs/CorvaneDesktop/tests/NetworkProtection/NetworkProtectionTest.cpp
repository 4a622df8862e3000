// The network protection page, its view and its presenter, on the whole page tree against the fake service.

#include "NetworkProtectionTestSupport.h"

#include "CorvaneClient/MarkupFrame/IClientFactoryObject.h"
#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/NetworkProtection/INetworkProtection.h"
#include "CorvaneServiceKernel/IRpcApplication.h"
#include "CorvaneServiceKernel/IRpcIncompatibles.h"
#include "RCF/Exception.h"

#include <boost/pointer_cast.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CorvaneDesktopTests {
namespace {

using namespace CorvaneServiceKernel;

const wchar_t* const MainPage = L"NetworkProtection";
const wchar_t* const AdvancedLink = L"#network-protection-advanced-settings";

class NetworkProtectionTest : public NetworkProtectionPageTest {
  protected:
    std::string Switch() {
        return DrawnOf(MainPage, L"#network-protection",
                       {L"on", L"off", L"not-installed", L"not-initialized", L"enabled", L"disabled"});
    }
    bool LinkDisabled() { return Element(MainPage, AdvancedLink)->IsDisabled(); }
};

TEST_F(NetworkProtectionTest, TheSwitchShowsTheFirewallsStateAskingNoMoreThanItNeeds) {
    using N = IRpcNetworkProtection::Method;
    const struct {
        const char* name;
        bool installed, initialized, enabled;
        const char* shown;
        std::vector<int> asked;
    } rows[] = {
        {"not installed", false, true, true, "off not-installed", Ids<N::Installed>()},
        {"not initialised", true, false, true, "off not-initialized", Ids<N::Installed, N::Initialized>()},
        {"on", true, true, true, "on enabled", Ids<N::Installed, N::Initialized, N::Enabled>()},
        {"off", true, true, false, "off disabled", Ids<N::Installed, N::Initialized, N::Enabled>()},
    };
    OpenSection();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptNetworkProtection(row.installed, row.initialized, row.enabled);
        fake_->ClearRecords();
        Emit<IRpcNetworkProtectionSignal::Method::Enabled>(row.enabled);
        EXPECT_EQ(Switch(), row.shown);
        // The dashboard asks the same questions on the same callback: each of the two pages asks them once, and the
        // dashboard's judgement of the protection state once more.
        std::vector<int> twice = row.asked;
        twice.insert(twice.end(), row.asked.begin(), row.asked.end());
        twice.insert(twice.end(), row.asked.begin(), row.asked.end());
        EXPECT_EQ(NetworkIdsCalled(), twice);
        EXPECT_EQ(LinkDisabled(), std::string(row.shown) != "on enabled");
        EXPECT_TRUE(Drawn(MainPage, AdvancedLink));
    }
    EXPECT_EQ(logger_->Count(4000, L"RCF::"), 0u);
}

TEST_F(NetworkProtectionTest, APageLoadedAfterTheConnectionShowsTheServicesStateAtOnce) {
    // The program's order: the connection's first step (Started) before the tree is built.
    ScriptNetworkProtection(true, true, false);
    OpenSection();
    EXPECT_EQ(Switch(), "off disabled");
    EXPECT_TRUE(LinkDisabled());
}

TEST_F(NetworkProtectionTest, APageLoadedWithoutTheServiceShowsNotInitialisedAndSendsNothing) {
    ScriptNetworkProtection(true, true, true);
    fake_->Stop();
    Open();
    ASSERT_TRUE(PageTree::Click(L"Features", L"#features-show-network-protection"));
    EXPECT_EQ(Switch(), "off not-initialized");
    // The markup's switch buttons are hidden; the user's click still reaches the page through the view.
    Page<CorvaneDesktop::View::INetworkProtection>(MainPage).ShowSetting("Enabled", 1);
    ASSERT_TRUE(PageTree::Click(MainPage, L"#network-protection-enabled"));
    EXPECT_TRUE(Sent<IRpcNetworkProtection::Method::Enable>().empty());
    EXPECT_EQ(ShownLightBox(), "ServiceUnavailable");
    // The first connection shows the service's state.
    fake_->Start();
    Ping();
    EXPECT_EQ(Switch(), "on enabled");
    EXPECT_FALSE(LinkDisabled());
}

TEST_F(NetworkProtectionTest, ASwitchClickSendsEnableOnceAndTheSwitchWaitsForTheService) {
    ScriptNetworkProtection(true, true, true);
    OpenSection();
    ASSERT_EQ(Switch(), "on enabled");
    fake_->ClearRecords();
    ASSERT_TRUE(PageTree::Click(MainPage, L"#network-protection-enabled"));
    EXPECT_EQ(Sent<IRpcNetworkProtection::Method::Enable>(), std::vector<bool>{false});
    EXPECT_EQ(NetworkIdsCalled(), Ids<IRpcNetworkProtection::Method::Enable>());
    EXPECT_EQ(Switch(), "on enabled");
    ScriptNetworkProtection(true, true, false);
    Emit<IRpcNetworkProtectionSignal::Method::Enabled>(false);
    ASSERT_EQ(Switch(), "off disabled");

    fake_->ClearRecords();
    ASSERT_TRUE(PageTree::Click(MainPage, L"#network-protection-disabled"));
    EXPECT_EQ(Sent<IRpcNetworkProtection::Method::Enable>(), std::vector<bool>{true});
    EXPECT_EQ(Switch(), "off disabled");
    // An element that matches none of the page's selectors sends nothing.
    fake_->ClearRecords();
    ASSERT_TRUE(PageTree::Click(MainPage, L"#network-protection-firewall"));
    EXPECT_TRUE(NetworkIdsCalled().empty());
}

TEST_F(NetworkProtectionTest, TheLinkOpensTheAdvancedSettings) {
    ScriptNetworkProtection(true, true, true);
    OpenSection();
    ASSERT_TRUE(PageTree::Click(MainPage, AdvancedLink));
    EXPECT_TRUE(IsShown(L"NetworkProtectionAdvancedSettings"));
    EXPECT_FALSE(IsShown(MainPage));
}

// What the installation confirmation's hook under "NetworkProtection" hears of the offer, and what the main
// window showed by then.
std::vector<std::string> heardOffers;

TEST_F(NetworkProtectionTest, NotInstalledAsksForTheInstallationOrListsTheConflictingProducts) {
    // The installation confirmation prepares itself for the firewall through a hook under "NetworkProtection" on
    // the not-installed event: that slot runs before the confirmation is shown.
    MarkupFrame::MarkupFrameFactory::Instance()->RegisterPresenter(
        MainPage, [this](const boost::shared_ptr<MarkupFrame::IClientFactoryObject>& page) {
            const auto view = boost::dynamic_pointer_cast<CorvaneDesktop::View::INetworkProtection>(page);
            ASSERT_TRUE(view);
            view->ConnectNotInstalledClicked([this] { heardOffers.push_back("offer over " + ShownLightBox()); });
        });
    std::vector<Incompatible> found;
    fake_->On<IRpcIncompatibles::Method::GetIncompatibles>(
        [&](std::vector<Incompatible>& incompatibles) { incompatibles = found; });
    ScriptNetworkProtection(false, false, false);
    OpenSection();
    ASSERT_EQ(Switch(), "off not-installed");

    ASSERT_TRUE(PageTree::Click(MainPage, L"#network-protection-not-installed"));
    EXPECT_EQ(ShownLightBox(), "FeatureInstallConfirmation");
    EXPECT_EQ(heardOffers, std::vector<std::string>{"offer over none"});
    Window().HideFeatureInstallConfirmation();

    found.resize(2);
    found[0].Product = L"Other firewall";
    found[1].Product = L"Another suite";
    ASSERT_TRUE(PageTree::Click(MainPage, L"#network-protection-not-installed"));
    EXPECT_EQ(ShownLightBox(), "CompatibilityIssues");
    EXPECT_EQ(Element(L"CompatibilityIssues", L"#compatibility-issues-text")->ChildCount(), 2u);
    EXPECT_EQ(CountCalls<IRpcNetworkProtection::Method::Enable>(), 0u);

    // Without the incompatibles connection only the window's own notice of the lost service is shown.
    Window().HideCompatibilityIssues();
    fake_->Stop();
    Ping();
    ASSERT_TRUE(PageTree::Click(MainPage, L"#network-protection-not-installed"));
    EXPECT_EQ(ShownLightBox(), "ServiceUnavailable");
}

TEST_F(NetworkProtectionTest, ARefusedSwitchOffIsToldAndAFailingQuestionKeepsThePage) {
    ScriptNetworkProtection(true, true, true);
    fake_->Fail<IRpcNetworkProtection::Method::Enable>(RCF::RcfError_AccessDenied, "needs an administrator");
    OpenSection();
    ASSERT_TRUE(PageTree::Click(MainPage, L"#network-protection-enabled"));
    EXPECT_EQ(ShownLightBox(), "MessageBox");
    EXPECT_EQ(MessageBoxText(), L"Only an administrator of this computer can turn off or lower this protection.");
    EXPECT_EQ(Switch(), "on enabled");
    EXPECT_EQ(logger_->Find(3000, L"needs an administrator").size(), 1u);
    ASSERT_TRUE(PageTree::Click(L"MessageBox", L"#message-box-middle"));

    // A question that fails: one line at 4000 under the update, the page as it was, the connection kept.
    fake_->Fail<IRpcNetworkProtection::Method::Initialized>(RCF::RcfError_FeatureNotAvailable, "firewall gone");
    Emit<IRpcNetworkProtectionSignal::Method::Enabled>(false);
    EXPECT_EQ(Switch(), "on enabled");
    std::size_t page = 0;
    for (const auto& line : logger_->Find(4000, L"firewall gone"))
        page += line.function == "CorvaneDesktop::Presenter::NetworkProtection::UpdateState";
    EXPECT_EQ(page, 1u);
    EXPECT_EQ(ShownLightBox(), "none");
}

TEST_F(NetworkProtectionTest, APendingVerdictIsRaisedAndNoPageReacts) {
    ScriptNetworkProtection(true, true, true);
    OpenSection();
    const std::string before = Switch();
    fake_->ClearRecords();
    Emit<IRpcNetworkProtectionSignal::Method::PendingVerdictRuleAvailable>();
    // Nothing asks the service anything.
    for (const FakeService::Record& record : fake_->Records())
        EXPECT_NE(record.kind, FakeService::Record::Kind::Call) << record.interfaceName << " " << record.methodId;
    EXPECT_EQ(Switch(), before);
    EXPECT_EQ(ShownLightBox(), "none");
    EXPECT_EQ(Calls(), std::vector<std::string>());
}

// For a user who is no administrator the switch offers only the way the module's row lets that user take: turning
// the firewall off is refused, its line saying who may, and a click on it sends nothing; turning it on is offered; a
// firewall not installed or not started offers neither and hides the line.
TEST_F(NetworkProtectionTest, AUserWhoIsNoAdministratorIsNotOfferedTheFirewallOff) {
    fake_->Reply<IRpcApplication::Method::CallerIsAdministrator>(false);
    ScriptNetworkProtection(true, true, true);
    OpenSection();
    const struct {
        const char* name;
        bool installed, initialized, enabled;
        const char* way;
    } rows[] = {
        {"on", true, true, true,
         "on enabled, refused: Only an administrator of this computer can turn off network protection."},
        {"off", true, true, false, "off disabled, offered"},
        {"not started", true, false, true, "off not-initialized"},
        {"not installed", false, true, true, "off not-installed"},
        {"on again", true, true, true,
         "on enabled, refused: Only an administrator of this computer can turn off network protection."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptNetworkProtection(row.installed, row.initialized, row.enabled);
        Emit<IRpcNetworkProtectionSignal::Method::Enabled>(row.enabled);
        EXPECT_EQ(SwitchWay(MainPage, L"#network-protection"), row.way);
        EXPECT_EQ(LinkDisabled(), std::string(row.way).rfind("on enabled", 0) != 0);
    }
    EXPECT_FALSE(PageTree::Click(MainPage, L"#network-protection-enabled"));
    EXPECT_EQ(CountCalls<IRpcNetworkProtection::Method::Enable>(), 0u);
    EXPECT_EQ(ShownLightBox(), "none");
}

}  // namespace
}  // namespace CorvaneDesktopTests
