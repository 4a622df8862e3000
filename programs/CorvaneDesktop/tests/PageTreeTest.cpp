// The page-test fixture itself: the tree it builds loads whole and follows the fake service.

#include "PageTree.h"

#include "CorvaneDesktop/Shell/ApplicationPresenter.h"
#include "CorvaneDesktop/Shell/FeaturesView.h"

#include <gtest/gtest.h>

#include <algorithm>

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
    EXPECT_EQ(CountCalls<CorvaneServiceKernel::IRpcApplication::Method::Start>(), 1u);

    // The features page opens the web protection section on its main page.
    ASSERT_TRUE(Click(L"Features", L"#features-show-web-protection"));
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(IsShown(L"WebProtectionCoordinator"));
    EXPECT_TRUE(IsShown(L"WebProtection"));
    EXPECT_FALSE(IsShown(L"HomeCoordinator"));
}

TEST_F(PageTreeTest, BuiltContainersShowTheirPagesAndRecordNothing) {
    Open();
    ASSERT_TRUE(Click(L"Features", L"#features-show-notification-center"));
    EXPECT_TRUE(IsShown(L"NotificationCenter"));
    ASSERT_TRUE(Click(L"Features", L"#features-show-support-center"));
    EXPECT_TRUE(IsShown(L"SupportCenter"));
    EXPECT_TRUE(Calls().empty());
}

// A light box still to come covers the window's own Close: its own Close takes it away.
TEST_F(PageTreeTest, EveryPlaceholderLightBoxClosesThroughItsOwnClose) {
    using CorvaneDesktop::View::IApplication;
    Open();
    const std::pair<const char*, void (IApplication::*)()> boxes[] = {
        {"HomeCheckEmail", &IApplication::ShowHomeCheckEmail},
    };
    for (const auto& [name, show] : boxes) {
        (static_cast<IApplication&>(Window()).*show)();
        RunUntilIdle();
        ASSERT_EQ(ShownLightBox(), name);
        Calls();
        EXPECT_TRUE(Click(StringHelper::ToWide(name), L"#placeholder-close")) << name;
        EXPECT_EQ(ShownLightBox(), "none") << name;
        const std::vector<std::string> calls = Calls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), std::string(name) + " Close"), calls.end()) << name;
    }
}

// The program's order: connected before the pages load. The command line's page is still shown.
TEST_F(PageTreeTest, ShowScanOpensTheScanSectionOnANormalStart) {
    CorvaneDesktop::Presenter::Application::SetArgumentsForTesting(
        std::vector<std::string>{"CorvaneDesktop", "--show-scan"});
    Open();
    EXPECT_EQ(Element(L"Features", L"#features-show-scan")->GetAttribute("active"), L"true");
    EXPECT_TRUE(IsShown(L"ScanCoordinator"));
    EXPECT_FALSE(IsShown(L"HomeCoordinator"));
}

}  // namespace
}  // namespace CorvaneDesktopTests
