// The web protection section's container, on the whole page tree against the fake service.

#include "SectionHookTestSupport.h"
#include "WebProtectionTestSupport.h"

#include "CorvaneClient/MarkupFrame/StackHelper.h"
#include "CorvaneDesktop/Protection/IWebProtectionCoordinator.h"
#include "CorvaneDesktop/Shell/FeaturesView.h"
#include "CorvaneDesktop/WebProtection/WebProtectionCoordinatorView.h"
#include "CorvaneServiceKernel/IRpcReset.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace CorvaneDesktopTests {
namespace {

using namespace CorvaneServiceKernel;
using CorvaneDesktop::View::IWebProtectionCoordinator;

// The order is part of the tests: the operations table and the loop over other pages pick entries
// by position, and the hook's argument is used as an index here too. Moving an entry means
// changing those numbers with it.
const std::vector<std::wstring> Children = {L"ParentalControlExcludes",
                                            L"WebProtection",
                                            L"WebProtectionMalwareScannerAdvancedSettings",
                                            L"ParentalControlAdvancedSettings",
                                            L"WebProtectionAdvancedSettings",
                                            L"ManageParentalControl"};

class WebProtectionCoordinatorTest : public WebProtectionPageTest {
  protected:
    // The section's pages the user sees.
    std::string Displayed() {
        // Joins the name of each child shown, in the order of Children, so two pages left visible
        // together read "ParentalControlExcludes+WebProtection" and match no single expected name.
        // With no child shown the answer is "none", never an empty string.
        std::string shown;
        for (const std::wstring& child : Children)
            if (IsShown(child)) shown += (shown.empty() ? "" : "+") + StringHelper::ToNarrow(child);
        return shown.empty() ? "none" : shown;
    }
    IWebProtectionCoordinator& Coordinator() { return Page<IWebProtectionCoordinator>(L"WebProtectionCoordinator"); }
};

TEST_F(WebProtectionCoordinatorTest, TheSectionShowsNoPageByItselfAndEachShowOperationItsOwn) {
    // Without the service, so that no Started brings the main page: the section brought to the front without
    // asking it for a page embeds none of its own accord; the holder shows what the page model shows of frames
    // only appended (the first).
    fake_->Stop();
    Open();
    Page<CorvaneDesktop::View::Features>(L"Features").ShowWebProtection();
    ASSERT_TRUE(IsShown(L"WebProtectionCoordinator"));
    EXPECT_EQ(Displayed(), "ParentalControlExcludes");
    // Started (the connection made) brings the main page.
    fake_->Start();
    Ping();
    EXPECT_EQ(Displayed(), "WebProtection");

    // Each show operation is paired with the index in Children of the one page it must leave
    // displayed: ShowManageParentalControl with 5, so "ManageParentalControl" is expected.
    const std::vector<std::pair<void (IWebProtectionCoordinator::*)(), std::size_t>> operations = {
        {&IWebProtectionCoordinator::ShowParentalControlExcludes, 0},
        {&IWebProtectionCoordinator::ShowWebProtection, 1},
        {&IWebProtectionCoordinator::ShowWebProtectionMalwareScannerAdvancedSettings, 2},
        {&IWebProtectionCoordinator::ShowParentalControlAdvancedSettings, 3},
        {&IWebProtectionCoordinator::ShowWebProtectionAdvancedSettings, 4},
        {&IWebProtectionCoordinator::ShowManageParentalControl, 5},
    };
    // The walk starts on the main page (1) and goes 0, 1, 2, 3, 4, 5, so each step has to change
    // the page; an operation that did nothing would leave the previous name and fail.
    for (const auto& operation : operations) {
        (Coordinator().*operation.first)();
        EXPECT_EQ(Displayed(), StringHelper::ToNarrow(Children[operation.second]));
    }
    // Twice in a row keeps it.
    Coordinator().ShowWebProtection();
    // The call before this one left ManageParentalControl; this one asks for the page already
    // displayed, which must neither hide it nor add a second.
    Coordinator().ShowWebProtection();
    EXPECT_EQ(Displayed(), "WebProtection");
    EXPECT_EQ(driver_->PageError(Document(L"WebProtectionCoordinator")), L"");
}

TEST_F(WebProtectionCoordinatorTest, TheWebButtonAConnectionAResetAndEitherSwitchBringTheMainPageBack) {
    ScriptWebProtection(true, true, true);
    OpenSection();
    EXPECT_EQ(Displayed(), "WebProtection");
    const struct {
        const char* name;
        // An ASSERT inside one of these lambdas returns from the lambda only, so the loop below
        // still goes on to its own check of the displayed page.
        std::function<void()> raise;
    } rows[] = {
        {"the web button", [&] { ASSERT_TRUE(PageTree::Click(L"Features", L"#features-show-web-protection")); }},
        {"a new connection",
         [&] {
             // Ping runs after the stop as well as after the start, so the lost connection is
             // dealt with before the service is back.
             fake_->Stop();
             Ping();
             fake_->Start();
             Ping();
         }},
        {"reset finished", [&] { Emit<IRpcResetSignal::Method::ResetFinished>(); }},
        {"web protection switched on", [&] { Emit<IRpcWebProtectionSignal::Method::Enabled>(true); }},
        {"web protection switched off", [&] { Emit<IRpcWebProtectionSignal::Method::Enabled>(false); }},
    };
    for (const auto& row : rows) {
        // Index 1, the main page, is left out: starting there, a trigger that did nothing would
        // pass.
        for (std::size_t other : {0u, 2u, 3u, 4u, 5u}) {
            SCOPED_TRACE(std::string(row.name) + " from " + StringHelper::ToNarrow(Children[other]));
            // Puts the starting page straight into the holder, without the coordinator's show
            // operations, so this test's starting point doesn't depend on them.
            MarkupFrame::Detail::StackHelper(Element(L"WebProtectionCoordinator", L"#content-holder"))
                .Show(FindPage(Children[other]));
            // Without this the check after the trigger could pass merely because the main page had
            // never been left.
            ASSERT_EQ(Displayed(), StringHelper::ToNarrow(Children[other]));
            row.raise();
            EXPECT_EQ(Displayed(), "WebProtection");
        }
    }
    // Callbacks that are not the section's switch leave the page where it is.
    Coordinator().ShowWebProtectionAdvancedSettings();
    // One check after all three is enough: nothing here opens the advanced settings again, so a
    // return to the main page by any of them would still be visible at the end.
    Emit<IRpcWebProtectionSignal::Method::Initialized>(true);
    Emit<IRpcWebProtectionSignal::Method::PhishingDetectionEnabled>(true);
    Emit<IRpcResetSignal::Method::ResetStarted>();
    EXPECT_EQ(Displayed(), "WebProtectionAdvancedSettings");
}

// Built on the fixture above, so Displayed and Coordinator work here on the hooked view as well.
class WebProtectionCoordinatorHookTest
    : public SectionHookTest<WebProtectionCoordinatorTest, CorvaneDesktop::View::WebProtectionCoordinator> {
  protected:
    WebProtectionCoordinatorHookTest() : SectionHookTest(L"WebProtectionCoordinator") {}
};

TEST_F(WebProtectionCoordinatorHookTest, EachShowOperationRunsTheHookFirstWhileTheOldPageIsStillShown) {
    ScriptWebProtection(true, true, true);
    OpenSection();
    ASSERT_EQ(Displayed(), "WebProtection");
    std::vector<std::string> heard;
    // Set only once the section is open, so the main page's first showing is not recorded and the
    // list starts with the first call below.
    HookedCoordinator<CorvaneDesktop::View::WebProtectionCoordinator>::Heard() = [&](auto child) {
        // Displayed is read inside the hook, which is what proves the order: with child 0 asked
        // for from the main page, it gives "ParentalControlExcludes over WebProtection". Had the
        // switch come first, both names would be the same. A child outside Children makes at()
        // throw.
        heard.push_back(StringHelper::ToNarrow(Children.at(child)) + " over " + Displayed());
    };
    Coordinator().ShowParentalControlExcludes();
    Coordinator().ShowWebProtection();
    Coordinator().ShowWebProtectionMalwareScannerAdvancedSettings();
    Coordinator().ShowParentalControlAdvancedSettings();
    Coordinator().ShowWebProtectionAdvancedSettings();
    Coordinator().ShowManageParentalControl();
    // The presenter's way back to the main page goes through the same show operation.
    Emit<IRpcResetSignal::Method::ResetFinished>();
    // Six calls and one reset give seven entries, each "over" naming the page of the entry before.
    // Comparing the whole list also catches a hook that is skipped or runs twice for one
    // operation.
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "ParentalControlExcludes over WebProtection",
                         "WebProtection over ParentalControlExcludes",
                         "WebProtectionMalwareScannerAdvancedSettings over WebProtection",
                         "ParentalControlAdvancedSettings over WebProtectionMalwareScannerAdvancedSettings",
                         "WebProtectionAdvancedSettings over ParentalControlAdvancedSettings",
                         "ManageParentalControl over WebProtectionAdvancedSettings",
                         "WebProtection over ManageParentalControl",
                     }));
    // The last entry was recorded before its switch; this shows that the switch then took place.
    EXPECT_EQ(Displayed(), "WebProtection");
}

}  // namespace
}  // namespace CorvaneDesktopTests
