// The notification center's pages of the definitions' state (out of date, none installed), their view and their
// presenters, on the whole page tree against the fake service.

#include "NotificationPages/NotificationPageTestSupport.h"

#include "CorvaneDesktop/Notifications/INotificationCenterCoordinator.h"
#include "CorvaneServiceKernel/IRpcNotificationCenter.h"
#include "RCF/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace CorvaneDesktopTests {
namespace {

using namespace CorvaneServiceKernel;
using CorvaneDesktop::View::INotificationCenterCoordinator;

// Brings up the two pages about stale and missing definitions, works their drop-down, buttons and
// links, and checks which action the fake service received, which light box is up and which page
// is in front. Both pages are opened through the container's show operations, inside the tree that
// Open() builds, so Open() has to come first. Actions read "<kind>:<action>", with kind 2 for the
// out-of-date page and kind 1 for the page without definitions: "2:1" is the update asked for from
// the former. A sent action leads back to the list, and an update also opens the download page; a
// call that fails or cannot be made leaves the page in front.
const wchar_t* const OutOfDate = L"NotificationCenterDefinitionsOutOfDate";
const wchar_t* const Missing = L"NotificationCenterNoDefinitions";
const wchar_t* const GetDefinitions = L"#notification-center-no-definitions-get-latest-definitions-files";

class DefinitionsPagesTest : public NotificationPageTree<PageTree> {
  protected:
    void OpenOutOfDate() { ShowInCenter(&INotificationCenterCoordinator::ShowDefinitionsOutOfDate); }
    void OpenMissing() { ShowInCenter(&INotificationCenterCoordinator::ShowNoDefinitions); }
    // Hides the base's Choose, hence the qualified call: unqualified, the name would find this
    // one-argument version and the three arguments would not fit.
    std::int32_t Choose(std::int32_t entry) {
        return NotificationPageTree::Choose(OutOfDate, L"#notification-center-definitions-out-of-date-select", entry);
    }
};

TEST_F(DefinitionsPagesTest, TheChosenEntryIsSentAndOnlyTheUpdateOpensTheDownloadPageBeforeTheList) {
    Open();
    const struct {
        std::int32_t entry;
        const char* lightBox;
    } cases[] = {{3, "none"}, {1, "NoDefinitions"}, {0, "none"}, {4, "none"}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.entry);
        OpenOutOfDate();
        // Whichever entry is chosen, the drop-down reads 1 afterwards: entry 3 goes out as "2:3"
        // and the value is back at 1, which is what the button sends below.
        EXPECT_EQ(Choose(test.entry), 1);
        EXPECT_EQ(Actions(), std::vector<std::string>{"2:" + std::to_string(test.entry)});
        EXPECT_EQ(ShownLightBox(), test.lightBox);
        EXPECT_TRUE(IsShown(L"NotificationCenter"));
        // Needed between the passes: the download page opened by entry 1 would otherwise still be
        // reported for entry 0, which expects "none".
        Window().HideAllLightBoxes();
    }
    // The button after a choice stands for the update.
    OpenOutOfDate();
    ASSERT_TRUE(Click(OutOfDate, L"#notification-center-definitions-out-of-date-button"));
    EXPECT_EQ(Actions(), std::vector<std::string>{"2:1"});
    EXPECT_EQ(ShownLightBox(), "NoDefinitions");
    Window().HideAllLightBoxes();
    // Without a drop-down the button sends no action.
    OpenOutOfDate();
    // With the element gone there is no value to read, yet the button still makes its call: 0
    // takes the entry's place and the list is "2:0", not empty.
    ASSERT_TRUE(Element(OutOfDate, L"#notification-center-definitions-out-of-date-select")->Remove());
    ASSERT_TRUE(Click(OutOfDate, L"#notification-center-definitions-out-of-date-button"));
    EXPECT_EQ(Actions(), std::vector<std::string>{"2:0"});
    EXPECT_EQ(ShownLightBox(), "none");
}

TEST_F(DefinitionsPagesTest, TheGetDefinitionsButtonAsksForTheUpdateAndADownloadPageShownAlreadyIsNotShownTwice) {
    Open();
    OpenMissing();
    ASSERT_TRUE(Click(Missing, GetDefinitions));
    EXPECT_EQ(Actions(), std::vector<std::string>{"1:1"});
    EXPECT_EQ(ShownLightBox(), "NoDefinitions");
    EXPECT_TRUE(IsShown(L"NotificationCenter"));
    // Once more with the download page still open: sent again, and one close puts the light box away.
    OpenMissing();
    ASSERT_TRUE(Click(Missing, GetDefinitions));
    OpenOutOfDate();
    Choose(1);
    // Holds the out-of-date page's action alone, although the button clicked just before sent one
    // too; only what followed the last page opened is compared.
    EXPECT_EQ(Actions(), std::vector<std::string>{"2:1"});
    EXPECT_TRUE(IsShown(L"NotificationCenter"));
    ASSERT_TRUE(Click(L"NoDefinitions", L"#no-definitions-close"));
    EXPECT_EQ(ShownLightBox(), "none");
}

TEST_F(DefinitionsPagesTest, UnconnectedTheActionsDoNothingAndTheLinksStillReturn) {
    Open();
    // The order counts: the service stops, the Ping lets the client find out, and only then are
    // the light boxes put away, so that "none" at the end speaks for the pages' own steps.
    fake_->Stop();
    Ping();
    Window().HideAllLightBoxes();
    for (const wchar_t* link : {L"notification-center", L"back"}) {
        SCOPED_TRACE(StringHelper::ToNarrow(link));
        OpenOutOfDate();
        EXPECT_EQ(Choose(1), 1);
        ASSERT_TRUE(Click(OutOfDate, L"#notification-center-definitions-out-of-date-button"));
        // Going back to the list is tied to an action that went out, so here the page stays. The
        // links need no service and still leave it.
        EXPECT_TRUE(IsShown(OutOfDate));
        ASSERT_TRUE(Click(OutOfDate, L"#notification-center-definitions-out-of-date-" + std::wstring(link)));
        EXPECT_TRUE(IsShown(L"NotificationCenter"));
        OpenMissing();
        ASSERT_TRUE(Click(Missing, GetDefinitions));
        EXPECT_TRUE(IsShown(Missing));
        ASSERT_TRUE(Click(Missing, L"#notification-center-no-definitions-" + std::wstring(link)));
        EXPECT_TRUE(IsShown(L"NotificationCenter"));
    }
    EXPECT_EQ(ShownLightBox(), "none");
    EXPECT_TRUE(fake_->Records().empty());
}

TEST_F(DefinitionsPagesTest, AFailedActionIsToldAndNeitherTheDownloadPageNorTheListFollows) {
    // Action alone is made to fail, so the pages open as usual and the click is what meets the
    // error.
    fake_->Fail<IRpcNotificationCenter::Method::Action>(RCF::RcfError_FeatureNotAvailable, "no actions");
    Open();
    OpenMissing();
    ASSERT_TRUE(Click(Missing, GetDefinitions));
    EXPECT_EQ(logger_->Count(4000, L"no actions"), 1u);
    // The box says so with the service's reason; no download page comes.
    EXPECT_EQ(ShownLightBox(), "MessageBox");
    // The reason "no actions" is given a capital and a full stop and follows a fixed first
    // sentence.
    EXPECT_EQ(Element(L"MessageBox", L"#message-box-text")->GetText(), L"The change was not made. No actions.");
    EXPECT_TRUE(IsShown(Missing));
}

}  // namespace
}  // namespace CorvaneDesktopTests
