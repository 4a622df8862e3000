// The page-test fixture itself: the tree it builds loads whole and follows the fake service.

#include "PageTree.h"

#include "CorvaneDesktop/View/Features.h"

#include <gtest/gtest.h>

namespace CorvaneDesktopTests {
namespace {

class PageTreeTest : public PageTree {};

TEST_F(PageTreeTest, TheTreeLoadsWholeAndFollowsTheService) {
    fake_->Stop();
    Open();
    for (const std::wstring name : {L"Application", L"Features", L"ScanCoordinator", L"About", L"PinValidation"})
        EXPECT_EQ(driver_->PageError(Document(name)), L"") << StringHelper::ToNarrow(name);
    EXPECT_TRUE(driver_->GetWindowState(Window().GetWindow()).visible);
    Ping();
    EXPECT_EQ(ShownLightBox(), "ServiceUnavailable");
    fake_->Start();
    Ping();
    EXPECT_EQ(ShownLightBox(), "none");
    EXPECT_EQ(CountCalls("IRpcApplication", 1), 1u);

    // A page's click reaches a placeholder, whose call is recorded.
    ASSERT_TRUE(Click(L"Features", L"#features-show-app"));
    EXPECT_EQ(Calls(), std::vector<std::string>{"AppManagementCoordinator ShowAppManagement"});
    EXPECT_TRUE(IsShown(L"AppManagementCoordinator"));
    EXPECT_FALSE(IsShown(L"HomeCoordinator"));
}

}  // namespace
}  // namespace CorvaneDesktopTests
