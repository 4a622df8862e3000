// The feature installation confirmation, its view and its presenter, on the whole page tree against the fake
// service: the preparations from the not-installed elements, OK behind the PIN road, and the updater's start from
// a test products file, plainly or elevated through a recording shell (nothing is elevated for real).

#include "Pin/PinTestSupport.h"
#include "UpdaterProduct.h"

#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/FeatureInstallConfirmationPresenter.h"
#include "CorvaneDesktop/WebProtection/WebProtectionView.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "Localization/IDirector.h"
#include "PlatformShell/Shell.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace CorvaneDesktopTests {
namespace {

using namespace CorvaneServiceKernel;
using CorvaneTestSupport::ScopedEnvironment;

const wchar_t* const Box = L"FeatureInstallConfirmation";

class FeatureInstallConfirmationTest : public PinPageTree {
  protected:
    void SetUp() override {
        PinPageTree::SetUp();
        Platform::Shell::SetShellForTesting(elevating_);
        // Every protection is missing; nothing stands in the way of installing it.
        fake_->Reply<IRpcRealTimeProtection::Method::Installed>(false);
        fake_->Reply<IRpcEmailProtection::Method::Installed>(false);
        fake_->Reply<IRpcWebProtection::Method::Installed>(false);
    }

    // The updater listed in the products file, with a program that writes its arguments when `withProgram`.
    void InstallUpdater(bool withProgram) {
        const boost::filesystem::path folder = temporary_.Path() / "updater";
        UpdaterProduct::List(products_, folder);
        if (withProgram) UpdaterProduct::WriteRecorder(folder / "CorvaneUpdater", "$@", started_);
    }
    // The updater's arguments, once it ran; empty when it did not within five seconds.
    std::string Started() { return UpdaterProduct::Read(started_); }

    // Connected, the tree loaded, the dashboard in front with every protection not installed.
    void OpenHome() {
        Open();
        Ping();
        ASSERT_TRUE(Click(L"Features", L"#features-show-home"));
    }
    // The e-mail protection's installation asked for from the dashboard.
    void AskForEmailProtection() {
        ASSERT_TRUE(Click(L"Home", L"#home-email-protection-not-installed"));
        ASSERT_EQ(ShownLightBox(), "FeatureInstallConfirmation");
    }
    std::wstring FeatureText() { return Element(Box, L"#feature-install-confirmation-feature-text")->GetText(); }
    bool Ok() { return Click(Box, L"#feature-install-confirmation-ok"); }
    bool WindowClosed() { return driver_->GetWindowState(Window().GetWindow()).closed; }

    const std::shared_ptr<ElevatingShell> elevating_ = std::make_shared<ElevatingShell>();
    const CorvaneTestSupport::TemporaryFolder temporary_;
    const boost::filesystem::path products_ = temporary_.Path() / "InstalledProducts.json";
    const boost::filesystem::path started_ = temporary_.Path() / "started";
    const ScopedEnvironment productsSetting_{"CORVANE_INSTALLED_PRODUCTS", products_.string()};
};

TEST_F(FeatureInstallConfirmationTest, EmailProtectionFromTheDashboardStartsTheUpdaterAndClosesTheWindow) {
    const ScopedEnvironment administrators("CORVANE_ADMINISTRATOR_PROGRAMS", "none");
    InstallUpdater(true);
    OpenHome();
    // This system is no version that asks an administrator's consent.
    EXPECT_EQ(Element(Box, L"#feature-install-confirmation-ok")->GetAttribute("shield"), L"no");
    AskForEmailProtection();
    EXPECT_EQ(FeatureText(), L"Email Protection Unavailable");
    fake_->ClearRecords();
    ASSERT_TRUE(Ok());
    EXPECT_EQ(Started(), "--install-firewall");
    EXPECT_TRUE(WindowClosed());
    // The lock is off: the PIN is not asked.
    EXPECT_EQ(CountCalls<IRpcPinCode::Method::Enabled>(), 1u);
    EXPECT_EQ(CountCalls<IRpcPinCode::Method::PinCodeConfirmed>(), 0u);
    EXPECT_TRUE(elevating_->elevated.empty());
    const auto path = logger_->Find(2000, L"Updater path: ");
    ASSERT_EQ(path.size(), 1u);
    EXPECT_EQ(path[0].message, L"Updater path: " + (temporary_.Path() / "updater" / "CorvaneUpdater").wstring());
}

TEST_F(FeatureInstallConfirmationTest, EachNotInstalledElementPreparesItsFeatureAndTheLastOneCounts) {
    InstallUpdater(true);
    const ScopedEnvironment administrators("CORVANE_ADMINISTRATOR_PROGRAMS", "none");
    OpenHome();
    const struct {
        const wchar_t* page;
        const wchar_t* element;
        const wchar_t* text;
    } rows[] = {
        {L"Home", L"#home-real-time-protection-not-installed", L"Real-Time Protection Unavailable"},
        {L"Home", L"#home-web-protection-not-installed", L"Web Protection Unavailable"},
        {L"Home", L"#home-network-protection-not-installed", L"Network Protection Unavailable"},
        {L"RealTimeProtection", L"#real-time-protection-active-virus-control-not-installed",
         L"Active Virus Control Unavailable"},
        {L"WebProtection", L"#web-protection-parental-control-not-installed", L"Web Protection Unavailable"},
        {L"EmailProtection", L"#email-protection-not-installed", L"Email Protection Unavailable"},
        {L"NetworkProtection", L"#network-protection-not-installed", L"Network Protection Unavailable"},
        {L"RealTimeProtection", L"#real-time-protection-real-time-protection-not-installed",
         L"Real-Time Protection Unavailable"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(StringHelper::ToNarrow(row.element));
        // What the user clicks, whether or not the page is in front now.
        boost::dynamic_pointer_cast<MarkupFrame::IViewEvent>(FindPage(row.page))
            ->ButtonClick(Element(row.page, row.element));
        RunUntilIdle();
        EXPECT_EQ(FeatureText(), row.text);
    }
    // Cancel hides the light box and keeps the last preparation.
    Window().ShowFeatureInstallConfirmation();
    ASSERT_TRUE(Click(Box, L"#feature-install-confirmation-cancel"));
    EXPECT_EQ(ShownLightBox(), "none");
    Window().ShowFeatureInstallConfirmation();
    ASSERT_TRUE(Ok());
    EXPECT_EQ(Started(), "--install-real-time-protection");
}

TEST_F(FeatureInstallConfirmationTest, WithTheLockOnAndThePinConfirmedOkStartsAtOnce) {
    const ScopedEnvironment administrators("CORVANE_ADMINISTRATOR_PROGRAMS", "none");
    InstallUpdater(true);
    OpenHome();
    Lock(true, true);
    AskForEmailProtection();
    ASSERT_TRUE(Ok());
    EXPECT_EQ(Started(), "--install-firewall");
    EXPECT_EQ(CountCalls<IRpcPinCode::Method::PinCodeConfirmed>(), 1u);
    EXPECT_TRUE(WindowClosed());
}

TEST_F(FeatureInstallConfirmationTest, WithoutAConfirmedPinOkStartsOnlyOnceThePromptAcceptedIt) {
    const ScopedEnvironment administrators("CORVANE_ADMINISTRATOR_PROGRAMS", "none");
    InstallUpdater(true);
    OpenHome();
    // Lock on, not confirmed: the prompt first, and the updater only once the PIN is right, once.
    Lock(true, false);
    AskForEmailProtection();
    ASSERT_TRUE(Ok());
    EXPECT_EQ(ShownLightBox(), "PinValidation");
    EXPECT_EQ(Prompt().GetValidationScenario(), CorvaneDesktop::View::IPinValidation::ValidationScenario::Desktop);
    EXPECT_EQ(Screen(), L"enter-pin");
    const auto asked = logger_->Find(2000, L"Show pin code request");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].function, "CorvaneDesktop::Presenter::FeatureInstallConfirmation::CallWithPin");
    EXPECT_FALSE(boost::filesystem::exists(started_));
    TypePin(L"enter-pin", L"1234");
    ASSERT_TRUE(Click(L"PinValidation", L"#pin-validation-enter-pin-submit"));
    EXPECT_EQ(Screen(), L"invalid-pin");
    Lock(true, true);
    TypePin(L"invalid-pin", L"4321");
    ASSERT_TRUE(Click(L"PinValidation", L"#pin-validation-invalid-pin-submit"));
    EXPECT_EQ(Started(), "--install-firewall");
    Prompt().Execute();
    EXPECT_EQ(Started(), "--install-firewall");
}

TEST_F(FeatureInstallConfirmationTest, WithoutThePinConnectionOrTheUpdaterNothingStarts) {
    OpenHome();
    AskForEmailProtection();
    // Not listed: its line, nothing started, the light box stays for another try.
    std::ofstream(products_.string()) << R"({"products": []})";
    ASSERT_TRUE(Ok());
    EXPECT_EQ(logger_->Count(4000, L"Couldn't get product by name. Component id: CorvaneUpdater"), 1u);
    EXPECT_EQ(ShownLightBox(), "FeatureInstallConfirmation");
    EXPECT_FALSE(WindowClosed());

    // Not connected: OK does nothing at all.
    InstallUpdater(true);
    fake_->Stop();
    Ping();
    Window().HideAllLightBoxes();
    Window().ShowFeatureInstallConfirmation();
    logger_->Clear();
    ASSERT_TRUE(Ok());
    EXPECT_EQ(logger_->Count(2000, L"Updater path: "), 0u);
    EXPECT_FALSE(boost::filesystem::exists(started_));
    EXPECT_FALSE(WindowClosed());
}

TEST_F(FeatureInstallConfirmationTest, ARefusedStartIsTriedElevatedAndAFailedOneKeepsTheLightBox) {
    // The program is missing, so the plain start fails as a refused one does.
    const ScopedEnvironment administrators("CORVANE_ADMINISTRATOR_PROGRAMS", "none");
    InstallUpdater(false);
    OpenHome();
    AskForEmailProtection();
    elevating_->result = EPERM;
    ASSERT_TRUE(Ok());
    const std::string updater = (temporary_.Path() / "updater" / "CorvaneUpdater").string();
    EXPECT_EQ(elevating_->elevated, std::vector<std::string>{updater + " --install-firewall"});
    EXPECT_EQ(logger_->Count(2000, L"Couldn't create process"), 1u);
    EXPECT_EQ(logger_->Count(4000, L"Couldn't run as administrator"), 1u);
    EXPECT_EQ(ShownLightBox(), "FeatureInstallConfirmation");
    EXPECT_FALSE(WindowClosed());

    elevating_->result = 0;
    ASSERT_TRUE(Ok());
    EXPECT_EQ(elevating_->elevated.size(), 2u);
    EXPECT_TRUE(WindowClosed());
}

TEST_F(FeatureInstallConfirmationTest, AProgramThatNeedsAnAdministratorIsStartedElevatedForAnotherUser) {
    if (::geteuid() == 0) GTEST_SKIP() << "root starts every program itself";
    InstallUpdater(true);
    OpenHome();
    AskForEmailProtection();
    ASSERT_TRUE(Ok());
    EXPECT_EQ(elevating_->elevated.size(), 1u);
    EXPECT_FALSE(boost::filesystem::exists(started_));
    EXPECT_TRUE(WindowClosed());
}

TEST_F(FeatureInstallConfirmationTest, ALanguageChangeSetsTheShieldAgain) {
    LoadLocalization();
    OpenHome();
    const auto ok = Element(Box, L"#feature-install-confirmation-ok");
    EXPECT_EQ(ok->GetAttribute("shield"), L"no");
    ok->RemoveAttribute("shield");
    const boost::intrusive_ptr<Localization::IDirector> director =
        CorvaneDesktop::Main::Instance()->LocalizationDirector();
    ASSERT_TRUE(director);
    director->SetCurrentLocale(7);
    RunUntilIdle();
    EXPECT_EQ(Element(Box, L"#feature-install-confirmation-ok")->GetAttribute("shield"), L"no");
}

}  // namespace
}  // namespace CorvaneDesktopTests
