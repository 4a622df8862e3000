// The network protection section's container, on the whole page tree against the fake service.

#include "NetworkProtectionTestSupport.h"
#include "SectionHookTestSupport.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/StackHelper.h"
#include "CorvaneDesktop/NetworkProtection/NetworkProtectionCoordinatorView.h"
#include "CorvaneDesktop/Protection/INetworkProtectionCoordinator.h"
#include "CorvaneDesktop/Shell/FeaturesView.h"
#include "CorvaneServiceKernel/IRpcReset.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace CorvaneDesktopTests {
namespace {

using namespace CorvaneServiceKernel;
using CorvaneDesktop::View::INetworkProtectionCoordinator;

// Moves the section between its child pages and reads back which of them is visible, first through
// the show operations, then through clicks and service events. The table below fixes the order of
// the children: pages are addressed by their index in it, and index 1 is the main page. Most
// checks first put the section on another page through the holder's own stack, then raise one
// event and look whether the main page has come back. The last test listens to a hook that reports
// a show operation before the switch, together with the page still visible at that moment.
const std::vector<std::wstring> Children = {
    L"NetworkProtectionApplicationsRules", L"NetworkProtection",        L"NetworkProtectionAdvancedSettings",
    L"NetworkProtectionAdapterSettings",   L"NetworkProtectionAddRule", L"NetworkProtectionAdaptersSettings"};

class NetworkProtectionCoordinatorTest : public NetworkProtectionPageTest {
  protected:
    // The section's pages the user sees.
    std::string Displayed() {
        // Two pages shown at once give both names joined by "+", so comparing with a single name
        // also proves that the other five are hidden. No page at all gives "none".
        std::string shown;
        for (const std::wstring& child : Children)
            if (IsShown(child)) shown += (shown.empty() ? "" : "+") + StringHelper::ToNarrow(child);
        return shown.empty() ? "none" : shown;
    }
    INetworkProtectionCoordinator& Coordinator() {
        return Page<INetworkProtectionCoordinator>(L"NetworkProtectionCoordinator");
    }
    // Drives the holder's stack directly and bypasses the coordinator, so a later return to the
    // main page has to come from the event under test. The ASSERT ends this helper alone; the
    // calling test goes on after a failure here.
    void Leave(std::size_t child) {
        MarkupFrame::Detail::StackHelper(Element(L"NetworkProtectionCoordinator", L"#content-holder"))
            .Show(FindPage(Children[child]));
        ASSERT_EQ(Displayed(), StringHelper::ToNarrow(Children[child]));
    }
};

TEST_F(NetworkProtectionCoordinatorTest, TheSixPagesAreMadeInOrderAndEachShowOperationEmbedsItsOwn) {
    // Without the service, so that no Started brings the main page: the section shows none of its own accord;
    // the holder shows what the page model shows of frames only appended (the first).
    fake_->Stop();
    Open();
    Page<CorvaneDesktop::View::Features>(L"Features").ShowNetworkProtection();
    ASSERT_TRUE(IsShown(L"NetworkProtectionCoordinator"));
    EXPECT_EQ(Displayed(), "NetworkProtectionApplicationsRules");
    const auto& made =
        Page<CorvaneDesktop::View::NetworkProtectionCoordinator>(L"NetworkProtectionCoordinator").Children();
    // The loop below indexes the made children by the table's size, so a different count has to
    // end the test first.
    ASSERT_EQ(made.size(), Children.size());
    for (std::size_t i = 0; i < Children.size(); ++i) EXPECT_EQ(made[i], FindPage(Children[i])) << i;

    // Pairs each operation with the index of the page it must show. The pointers are to members of
    // the interface, so the calls go the way other pages make them.
    const std::vector<std::pair<void (INetworkProtectionCoordinator::*)(), std::size_t>> operations = {
        {&INetworkProtectionCoordinator::ShowApplicationsRules, 0},
        {&INetworkProtectionCoordinator::ShowNetworkProtection, 1},
        {&INetworkProtectionCoordinator::ShowAdvancedSettings, 2},
        {&INetworkProtectionCoordinator::ShowAdapterSettings, 3},
        {&INetworkProtectionCoordinator::ShowAddRule, 4},
        {&INetworkProtectionCoordinator::ShowAdaptersSettings, 5},
    };
    // The first operation shows the page that is already visible, and each later one has to hide
    // the page before it as well, since Displayed lists whatever is visible.
    for (const auto& operation : operations) {
        (Coordinator().*operation.first)();
        EXPECT_EQ(Displayed(), StringHelper::ToNarrow(Children[operation.second]));
    }
    // The second call finds the page already shown; it must neither hide it nor bring up another
    // beside it.
    Coordinator().ShowNetworkProtection();
    Coordinator().ShowNetworkProtection();
    EXPECT_EQ(Displayed(), "NetworkProtection");
    // Started (the connection made) brings the main page from wherever the section is.
    Coordinator().ShowAddRule();
    // The section stands on index 4 at this point, so the main page can appear only through the
    // connection made here.
    fake_->Start();
    Ping();
    EXPECT_EQ(Displayed(), "NetworkProtection");
    EXPECT_EQ(driver_->PageError(Document(L"NetworkProtectionCoordinator")), L"");
}

TEST_F(NetworkProtectionCoordinatorTest, AConnectionAFinishedResetAndEitherSwitchBringTheMainPageBackFromEveryPage) {
    ScriptNetworkProtection(true, true, true);
    OpenSection();
    EXPECT_EQ(Displayed(), "NetworkProtection");
    // Each row is one cause and the function that raises it. They capture the test by reference
    // and run inside the loop below.
    const struct {
        const char* name;
        std::function<void()> raise;
    } rows[] = {
        {"the network button",
         [&] { ASSERT_TRUE(PageTree::Click(L"Features", L"#features-show-network-protection")); }},
        {"a new connection",
         [&] {
             // The connection made by OpenSection still stands, so it is dropped first; the Ping
             // between Stop and Start lets the client meet the loss before the service is back.
             fake_->Stop();
             Ping();
             fake_->Start();
             Ping();
         }},
        {"reset finished", [&] { Emit<IRpcResetSignal::Method::ResetFinished>(); }},
        {"switched on", [&] { Emit<IRpcNetworkProtectionSignal::Method::Enabled>(true); }},
        {"switched off", [&] { Emit<IRpcNetworkProtectionSignal::Method::Enabled>(false); }},
    };
    // Five causes from five starting pages make 25 cases. Index 1 is left out, because a main page
    // already shown would prove nothing.
    for (const auto& row : rows)
        for (std::size_t other : {0u, 2u, 3u, 4u, 5u}) {
            // The one EXPECT below serves the 25 cases, so the trace has to name both the cause
            // and the starting page.
            SCOPED_TRACE(std::string(row.name) + " from " + StringHelper::ToNarrow(Children[other]));
            Leave(other);
            row.raise();
            EXPECT_EQ(Displayed(), "NetworkProtection");
        }
    // The reset's other steps and the other callbacks of the firewall leave the page where it is.
    const struct {
        const char* name;
        std::function<void()> raise;
    } others[] = {
        {"reset started", [&] { Emit<IRpcResetSignal::Method::ResetStarted>(); }},
        {"resetting", [&] { Emit<IRpcResetSignal::Method::Resetting>(); }},
        {"default action",
         [&] {
             Emit<IRpcNetworkProtectionSignal::Method::DefaultActionChanged>(CorvaneNetworkProtection::Action::Deny);
         }},
        {"connection sharing", [&] { Emit<IRpcNetworkProtectionSignal::Method::IscEnabled>(true); }},
        {"adapter changed", [&] { Emit<IRpcNetworkProtectionSignal::Method::AdapterChanged>(); }},
        {"rules changed", [&] { Emit<IRpcNetworkProtectionSignal::Method::RulesChanged>(); }},
        {"pending verdict", [&] { Emit<IRpcNetworkProtectionSignal::Method::PendingVerdictRuleAvailable>(); }},
    };
    for (const auto& row : others) {
        SCOPED_TRACE(row.name);
        // Index 2 is not the main page, so an unwanted return would be seen. It is set again for
        // each row, so that one failure does not spill into the next.
        Leave(2);
        row.raise();
        EXPECT_EQ(Displayed(), "NetworkProtectionAdvancedSettings");
    }
}

TEST_F(NetworkProtectionCoordinatorTest, AnEventAfterTheViewIsGoneDoesNothing) {
    ScriptNetworkProtection(true, true, true);
    OpenSection();
    // Puts the first container on a page other than the main one, so that any move made by the
    // events below can be seen.
    Leave(2);
    // A second section's container takes the one presenter; once it is gone, the presenter has no view to show.
    boost::shared_ptr<MarkupFrame::IClientFactoryObject> second =
        MarkupFrame::MarkupFrameFactory::Instance()->CreateChild(L"NetworkProtectionCoordinator");
    ASSERT_TRUE(second);
    RunUntilIdle();
    // Gives up the reference held here. The queue is run empty before and after, so that neither
    // the making nor the ending of the second container is still under way when the events come.
    second.reset();
    RunUntilIdle();
    Emit<IRpcResetSignal::Method::ResetFinished>();
    Emit<IRpcNetworkProtectionSignal::Method::Enabled>(false);
    // Looks at the first container, which still exists. Both events bring the main page back in
    // the test above, but here they must leave index 2 in place.
    EXPECT_EQ(Displayed(), "NetworkProtectionAdvancedSettings");
}

// Lays the hook support over the coordinator fixture, so Displayed and Coordinator stay usable
// here. The constructor names the page whose view is hooked.
class NetworkProtectionCoordinatorHookTest
    : public SectionHookTest<NetworkProtectionCoordinatorTest, CorvaneDesktop::View::NetworkProtectionCoordinator> {
  protected:
    NetworkProtectionCoordinatorHookTest() : SectionHookTest(L"NetworkProtectionCoordinator") {}
};

TEST_F(NetworkProtectionCoordinatorHookTest, EachShowOperationRunsTheHookFirstWhileTheOldPageIsStillShown) {
    ScriptNetworkProtection(true, true, true);
    OpenSection();
    ASSERT_EQ(Displayed(), "NetworkProtection");
    std::vector<std::string> heard;
    // The hook receives the index of the page about to be shown, and Displayed inside it still
    // reads the old one. The first call therefore records "NetworkProtectionApplicationsRules over
    // NetworkProtection". An index outside the table makes at() throw.
    HookedCoordinator<CorvaneDesktop::View::NetworkProtectionCoordinator>::Heard() = [&](auto child) {
        heard.push_back(StringHelper::ToNarrow(Children.at(child)) + " over " + Displayed());
    };
    // Each call starts from the page the call before it showed, so the old page in one record is
    // the new page of the record before.
    Coordinator().ShowApplicationsRules();
    Coordinator().ShowAdvancedSettings();
    Coordinator().ShowAdapterSettings();
    Coordinator().ShowAddRule();
    Coordinator().ShowAdaptersSettings();
    // The presenter's way back to the main page goes through the same show operation.
    Emit<IRpcResetSignal::Method::ResetFinished>();
    // The whole sequence is compared, so a hook that runs twice, too late or not at all changes
    // the result.
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "NetworkProtectionApplicationsRules over NetworkProtection",
                         "NetworkProtectionAdvancedSettings over NetworkProtectionApplicationsRules",
                         "NetworkProtectionAdapterSettings over NetworkProtectionAdvancedSettings",
                         "NetworkProtectionAddRule over NetworkProtectionAdapterSettings",
                         "NetworkProtectionAdaptersSettings over NetworkProtectionAddRule",
                         "NetworkProtection over NetworkProtectionAdaptersSettings",
                     }));
}

}  // namespace
}  // namespace CorvaneDesktopTests
