// The notification center's page of a new version, its view and its presenter, on the whole page tree against the
// fake service: the shield, the links, and update-now through the web installer.

#include "PageTree.h"
#include "UpdaterProduct.h"

#include "CorvaneDesktop/Notifications/INotificationCenterCoordinator.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "PlatformShell/Shell.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace CorvaneDesktopTests {
namespace {

using CorvaneTestSupport::ScopedEnvironment;

const wchar_t* const UpdatePage = L"NotificationCenterSoftwareUpdateAvailable";
const wchar_t* const UpdateNow = L"#notification-center-software-update-available-update-now";

class SoftwareUpdatePageTest : public PageTree {
  protected:
    void SetUp() override {
        PageTree::SetUp();
        Platform::Shell::SetShellForTesting(elevating_);
    }
    void OpenPage() {
        Open();
        ASSERT_TRUE(Click(L"Features", L"#features-show-notification-center"));
        Page<CorvaneDesktop::View::INotificationCenterCoordinator>(L"NotificationCenterCoordinator")
            .ShowSoftwareUpdateAvailable();
        ASSERT_TRUE(IsShown(UpdatePage));
    }
    bool WindowClosed() { return driver_->GetWindowState(Window().GetWindow()).closed; }

    const std::shared_ptr<ElevatingShell> elevating_ = std::make_shared<ElevatingShell>();
    InstalledUpdater updater_;
};

TEST_F(SoftwareUpdatePageTest, EveryNewConnectionSetsTheShieldAndBothLinksReturnToTheList) {
    OpenPage();
    // This system is no version that asks an administrator's consent.
    EXPECT_EQ(Element(UpdatePage, UpdateNow)->GetAttribute("shield"), L"no");
    Element(UpdatePage, UpdateNow)->SetAttribute("shield", L"yes");
    fake_->Stop();
    Ping();
    fake_->Start();
    Ping();
    EXPECT_EQ(Element(UpdatePage, UpdateNow)->GetAttribute("shield"), L"no");
    Window().HideAllLightBoxes();
    auto& coordinator = Page<CorvaneDesktop::View::INotificationCenterCoordinator>(L"NotificationCenterCoordinator");
    for (const wchar_t* link : {L"notification-center", L"back"}) {
        coordinator.ShowSoftwareUpdateAvailable();
        ASSERT_TRUE(Click(UpdatePage, L"#notification-center-software-update-available-" + std::wstring(link)));
        EXPECT_TRUE(IsShown(L"NotificationCenter"));
    }
    EXPECT_FALSE(WindowClosed());
}

TEST_F(SoftwareUpdatePageTest, UpdateNowStartsTheWebInstallerAndClosesTheWindow) {
    const ScopedEnvironment administrators("CORVANE_ADMINISTRATOR_PROGRAMS", "none");
    updater_.Install("CorvaneWebInstaller");
    OpenPage();
    ASSERT_TRUE(Click(UpdatePage, UpdateNow));
    EXPECT_EQ(updater_.Started(), "started 0");
    EXPECT_TRUE(elevating_->elevated.empty());
    EXPECT_TRUE(WindowClosed());
}

TEST_F(SoftwareUpdatePageTest, WithoutTheUpdaterNothingStartsAndTheWindowStays) {
    updater_.Uninstall();
    OpenPage();
    ASSERT_TRUE(Click(UpdatePage, UpdateNow));
    EXPECT_EQ(logger_->Count(4000, L"updater is not installed"), 1u);
    EXPECT_TRUE(elevating_->elevated.empty());
    EXPECT_FALSE(WindowClosed());
}

TEST_F(SoftwareUpdatePageTest, ARefusedStartIsTriedElevatedADeclinedOneKeepsTheWindowAndAnAcceptedOneClosesIt) {
    // The installer is missing, so the plain start fails as a refused one does.
    const ScopedEnvironment administrators("CORVANE_ADMINISTRATOR_PROGRAMS", "none");
    updater_.Install(nullptr);
    OpenPage();
    elevating_->result = ECANCELED;
    ASSERT_TRUE(Click(UpdatePage, UpdateNow));
    const std::string installer = (updater_.Folder() / "CorvaneWebInstaller").string();
    EXPECT_EQ(elevating_->elevated, std::vector<std::string>{installer});
    EXPECT_EQ(logger_->Count(2000, L"Couldn't create process"), 1u);
    EXPECT_EQ(logger_->Count(4000, L"Couldn't run as administrator"), 1u);
    EXPECT_FALSE(WindowClosed());

    elevating_->result = 0;
    ASSERT_TRUE(Click(UpdatePage, UpdateNow));
    EXPECT_EQ(elevating_->elevated.size(), 2u);
    EXPECT_TRUE(WindowClosed());
}

}  // namespace
}  // namespace CorvaneDesktopTests
