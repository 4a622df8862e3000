// The notification center's container, on the whole page tree against the fake service.

#include "PageTree.h"

#include "CorvaneDesktop/Notifications/INotificationCenterCoordinator.h"
#include "CorvaneDesktop/Notifications/NotificationCenterCoordinatorPresenter.h"
#include "CorvaneDesktop/Notifications/NotificationCenterCoordinatorView.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace CorvaneDesktopTests {
namespace {

using CorvaneDesktop::View::INotificationCenterCoordinator;
using CorvaneDesktop::View::NotificationCenterCoordinator;

// Each show operation and the page it brings to the front, in the container's child order.
const std::vector<std::pair<void (INotificationCenterCoordinator::*)(), const wchar_t*>> Operations = {
    {&INotificationCenterCoordinator::ShowRealTimeProtectionDisabled, L"NotificationCenterRealTimeProtectionDisabled"},
    {&INotificationCenterCoordinator::ShowEmailProtectionDisabled, L"NotificationCenterEmailProtectionDisabled"},
    {&INotificationCenterCoordinator::ShowAutomaticDefinitionsUpdateDisabled,
     L"NotificationCenterAutomaticDefinitionsUpdateDisabled"},
    {&INotificationCenterCoordinator::ShowNoDefinitions, L"NotificationCenterNoDefinitions"},
    {&INotificationCenterCoordinator::ShowSoftwareUpdateAvailable, L"NotificationCenterSoftwareUpdateAvailable"},
    {&INotificationCenterCoordinator::ShowNotificationCenter, L"NotificationCenter"},
    {&INotificationCenterCoordinator::ShowNotice, L"NotificationCenterNotice"},
    {&INotificationCenterCoordinator::ShowDefinitionsOutOfDate, L"NotificationCenterDefinitionsOutOfDate"},
    {&INotificationCenterCoordinator::ShowPromo, L"NotificationCenterPromo"},
    {&INotificationCenterCoordinator::ShowSystemScanOld, L"NotificationCenterSystemScanOld"},
};

// Checks the container against the Operations table, which pairs each show operation with the page
// it must bring up. The table's order has to match the container's Child enumeration, since the
// first test uses a table index as a child number; a page added to the container needs its entry
// at the same place here.
class NotificationCenterCoordinatorTest : public PageTree {
  protected:
    NotificationCenterCoordinator& Coordinator() {
        return Page<NotificationCenterCoordinator>(L"NotificationCenterCoordinator");
    }
    // The container's pages the user sees, "+" between several.
    std::string Displayed() {
        // Asks about every page of the table instead of stopping at the first one shown, so two
        // pages in front at once make a comparison fail. With the list and the promotion both up
        // the result would be "NotificationCenter+NotificationCenterPromo", in table order.
        std::string shown;
        for (const auto& operation : Operations)
            if (IsShown(operation.second))
                shown += (shown.empty() ? "" : "+") + StringHelper::ToNarrow(operation.second);
        return shown.empty() ? "none" : shown;
    }
};

TEST_F(NotificationCenterCoordinatorTest, TheTenPagesExistFromTheStartInTheirOrderEvenUnopened) {
    Open();
    // The section is not in front yet, so the children found below exist without having been
    // opened.
    EXPECT_FALSE(IsShown(L"NotificationCenterCoordinator"));
    EXPECT_TRUE(NotificationCenterCoordinator::ChildCount == Operations.size());
    for (std::size_t child = 0; child < Operations.size(); ++child) {
        SCOPED_TRACE(StringHelper::ToNarrow(Operations[child].second));
        // The index is cast to the enumeration, so a page moved in only one of the two orders
        // fails here with its name in the trace.
        EXPECT_EQ(NotificationCenterCoordinator::ChildName(static_cast<NotificationCenterCoordinator::Child>(child)),
                  std::wstring(Operations[child].second));
        const auto page = Coordinator().Children().at(child);
        // Asserted before the comparison: a missing child and a page not found would both be null
        // and compare equal.
        ASSERT_TRUE(page);
        // The child must be the very page the tree finds under that name, not a second one of the
        // same kind.
        EXPECT_EQ(page, FindPage(Operations[child].second));
    }
    EXPECT_TRUE(CorvaneDesktop::Presenter::NotificationCenterCoordinator::Live());
    EXPECT_EQ(driver_->PageError(Document(L"NotificationCenterCoordinator")), L"");
}

TEST_F(NotificationCenterCoordinatorTest, EachShowOperationEmbedsItsOwnPageAndTheWindowsCommandTheList) {
    Open();
    // Coming in through the features puts the list in front, without a show operation called by
    // the test.
    ASSERT_TRUE(Click(L"Features", L"#features-show-notification-center"));
    ASSERT_TRUE(IsShown(L"NotificationCenterCoordinator"));
    EXPECT_EQ(Displayed(), "NotificationCenter");
    // The table holds pointers to members of the interface; calling them on the view's class works
    // because it derives from that interface. Every operation runs from the list, which the end of
    // each pass restores.
    for (const auto& operation : Operations) {
        SCOPED_TRACE(StringHelper::ToNarrow(operation.second));
        (Coordinator().*operation.first)();
        EXPECT_EQ(Displayed(), StringHelper::ToNarrow(operation.second));
        // Again when it is in front already.
        (Coordinator().*operation.first)();
        EXPECT_EQ(Displayed(), StringHelper::ToNarrow(operation.second));
        // The main window's command brings the list back, whatever was shown last, and the section to the front.
        ASSERT_TRUE(Click(L"Features", L"#features-show-home"));
        // Home was brought to the front just before, so this command has two things to do: bring
        // back the section and, within it, the list in place of the operation's page.
        ASSERT_TRUE(driver_->Click(driver_->Find(WindowDocument(), L"#application-notification-center")));
        RunUntilIdle();
        EXPECT_TRUE(IsShown(L"NotificationCenterCoordinator"));
        EXPECT_EQ(Displayed(), "NotificationCenter");
    }

    // A notice from the list, then back.
    Coordinator().ShowNotice();
    EXPECT_EQ(Displayed(), "NotificationCenterNotice");
    Coordinator().ShowNotificationCenter();
    EXPECT_EQ(Displayed(), "NotificationCenter");
    // Calls() is read once at the end, so it covers the whole test: switching pages, by operation
    // or by command, adds nothing to it.
    EXPECT_TRUE(Calls().empty());
}

}  // namespace
}  // namespace CorvaneDesktopTests
