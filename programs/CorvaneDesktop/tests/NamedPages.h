#pragma once

#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/AppManagement/ISupportCenter.h"
#include "CorvaneDesktop/AppManagement/ISupportCenterCoordinator.h"
#include "CorvaneDesktop/Notifications/INotificationCenterCoordinator.h"
#include "CorvaneDesktop/Pin/IPinValidation.h"
#include "CorvaneDesktop/Protection/IEmailProtectionCoordinator.h"
#include "CorvaneDesktop/Protection/INetworkProtectionCoordinator.h"
#include "CorvaneDesktop/Protection/IRealTimeProtectionCoordinator.h"
#include "CorvaneDesktop/Protection/IWebProtectionCoordinator.h"
#include "CorvaneDesktop/Shell/ApplicationView.h"
#include "CorvaneDesktop/Shell/IAppManagementCoordinator.h"
#include "CorvaneDesktop/Shell/IFeatures.h"
#include "CorvaneDesktopTest/PageTestSupport.h"
#include "MarkupFrame/ITestDriver.h"
#include "PlatformShell/Shell.h"
#include "StorageCommon/IStorage.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <string>
#include <vector>

namespace CorvaneDesktopTests {

// A child page of the main window that stands for whatever view its name has (or will have): it loads
// "<name>.htm" with one element "#page", offers the operations the shell's presenters call of the Features, PIN
// entry and coordinator pages, and writes each call into a journal the test shares ("Features ShowScan").
class NamedPage : public MarkupFrame::FrameView,
                  public CorvaneDesktop::View::IFeatures,
                  public CorvaneDesktop::View::IPinValidation,
                  public CorvaneDesktop::View::INotificationCenterCoordinator,
                  public CorvaneDesktop::View::ISupportCenterCoordinator,
                  public CorvaneDesktop::View::IRealTimeProtectionCoordinator,
                  public CorvaneDesktop::View::IWebProtectionCoordinator,
                  public CorvaneDesktop::View::IEmailProtectionCoordinator,
                  public CorvaneDesktop::View::INetworkProtectionCoordinator,
                  public CorvaneDesktop::View::IAppManagementCoordinator,
                  public CorvaneDesktop::View::ISupportCenter {
  public:
    typedef boost::function<void()> Slot;

    NamedPage(std::wstring name, std::vector<std::string>& journal);

    // Serves every child name of the main window, the Features page's coordinators and the support form with a
    // page of this kind, for the rest of the process.
    static void RegisterAll(std::vector<std::string>& journal);
    // The default skin's "Application.htm" and one page file per child name.
    static boost::intrusive_ptr<CorvaneDesktopTest::MemoryStorage> Skin();

    std::wstring GetPageFile() override { return name_ + L".htm"; }

    boost::signals2::connection OnPageLoaded(const Slot&) override { return {}; }
    boost::signals2::connection OnFrameEvent(const Slot&) override { return {}; }
    boost::signals2::connection OnHomeClicked(const Slot&) override { return {}; }
    boost::signals2::connection OnScanClicked(const Slot&) override { return {}; }
    boost::signals2::connection OnRealTimeClicked(const Slot&) override { return {}; }
    boost::signals2::connection OnWebProtectionClicked(const Slot&) override { return {}; }
    boost::signals2::connection OnEmailProtectionClicked(const Slot&) override { return {}; }
    boost::signals2::connection OnNetworkProtectionClicked(const Slot&) override { return {}; }
    boost::signals2::connection OnAppClicked(const Slot&) override { return {}; }
    boost::signals2::connection OnSupportCenterClicked(const Slot&) override { return {}; }
    boost::signals2::connection OnNotificationCenterClicked(const Slot&) override { return {}; }
    void ShowEmailProtection() override { Record("ShowEmailProtection"); }
    void ShowEmailProtectionAddToList() override { Record("ShowEmailProtectionAddToList"); }
    void ShowEmailProtectionSafeList() override { Record("ShowEmailProtectionSafeList"); }
    void ShowAppManagement() override { Record("ShowAppManagement"); }
    void ShowAppManagementIgnoredNotifications() override { Record("ShowAppManagementIgnoredNotifications"); }
    boost::signals2::connection ConnectReady(const Slot&) override { return {}; }
    void ShowNetworkProtection() override { Record("ShowNetworkProtection"); }
    void ShowApplicationsRules() override { Record("ShowApplicationsRules"); }
    void ShowAdvancedSettings() override { Record("ShowAdvancedSettings"); }
    void ShowAdapterSettings() override { Record("ShowAdapterSettings"); }
    void ShowAddRule() override { Record("ShowAddRule"); }
    void ShowAdaptersSettings() override { Record("ShowAdaptersSettings"); }
    void ShowWebProtection() override { Record("ShowWebProtection"); }
    boost::signals2::connection ConnectLoaded(const Slot&) override { return {}; }
    void ShowParentalControlExcludes() override { Record("ShowParentalControlExcludes"); }
    void ShowWebProtectionMalwareScannerAdvancedSettings() override {
        Record("ShowWebProtectionMalwareScannerAdvancedSettings");
    }
    void ShowParentalControlAdvancedSettings() override { Record("ShowParentalControlAdvancedSettings"); }
    void ShowWebProtectionAdvancedSettings() override { Record("ShowWebProtectionAdvancedSettings"); }
    void ShowManageParentalControl() override { Record("ShowManageParentalControl"); }
    void ShowHome() override { Record("ShowHome"); }
    void ClearForm() override { Record("ClearForm"); }
    boost::signals2::connection ConnectViewSoftwareManualClicked(const Slot&) override { return {}; }
    boost::signals2::connection ConnectViewFaqClicked(const Slot&) override { return {}; }
    boost::signals2::connection ConnectIdentityProtectionClicked(const Slot&) override { return {}; }
    boost::signals2::connection ConnectForumsClicked(const Slot&) override { return {}; }
    boost::signals2::connection ConnectViewLogFolderClicked(const Slot&) override { return {}; }
    boost::signals2::connection ConnectSendClicked(const Slot&) override { return {}; }
    // The page's name (the support form's name field of a real page).
    std::wstring Name() override { return name_; }
    std::wstring Email() override { return {}; }
    std::wstring Description() override { return {}; }
    bool SendLogs() override { return false; }
    std::int32_t Problem() override { return 1; }
    void ShowScan() override { Record("ShowScan"); }
    void ShowRealTimeProtection() override { Record("ShowRealTimeProtection"); }
    void ShowSupportCenter() override { Record("ShowSupportCenter"); }
    void ShowNotificationCenter() override { Record("ShowNotificationCenter"); }
    void ShowRealTimeProtectionDisabled() override { Record("ShowRealTimeProtectionDisabled"); }
    void ShowEmailProtectionDisabled() override { Record("ShowEmailProtectionDisabled"); }
    void ShowAutomaticDefinitionsUpdateDisabled() override { Record("ShowAutomaticDefinitionsUpdateDisabled"); }
    void ShowNoDefinitions() override { Record("ShowNoDefinitions"); }
    void ShowSoftwareUpdateAvailable() override { Record("ShowSoftwareUpdateAvailable"); }
    void ShowNotice() override { Record("ShowNotice"); }
    void ShowDefinitionsOutOfDate() override { Record("ShowDefinitionsOutOfDate"); }
    void ShowPromo() override { Record("ShowPromo"); }
    void ShowSystemScanOld() override { Record("ShowSystemScanOld"); }
    void ShowRealTimeProtectionHistory() override { Record("ShowRealTimeProtectionHistory"); }
    void ShowRealTimeProtectionAdvancedSettings() override { Record("ShowRealTimeProtectionAdvancedSettings"); }

    boost::signals2::connection ConnectEnterPinSubmit(const IPinValidation::Slot&) override { return {}; }
    boost::signals2::connection ConnectInvalidPinSubmit(const IPinValidation::Slot&) override { return {}; }
    boost::signals2::connection ConnectPinSendingSuccessClose(const IPinValidation::Slot&) override { return {}; }
    boost::signals2::connection ConnectEnterPinForgotKey(const IPinValidation::Slot& slot) override {
        return enterPinForgotKey.connect(slot);
    }
    boost::signals2::connection ConnectEnterPinClose(const IPinValidation::Slot& slot) override {
        return enterPinClose.connect(slot);
    }
    boost::signals2::connection ConnectInvalidPinForgotKey(const IPinValidation::Slot& slot) override {
        return invalidPinForgotKey.connect(slot);
    }
    boost::signals2::connection ConnectInvalidPinClose(const IPinValidation::Slot& slot) override {
        return invalidPinClose.connect(slot);
    }
    void SetFunction(const boost::function<void()>&) override { Record("SetFunction"); }
    ValidationScenario::Enum GetValidationScenario() override { return scenario; }
    void SetValidationScenario(ValidationScenario::Enum value) override;
    void SetInputScenario(InputScenario::Enum value) override;
    bool IsFunctionSet() override { return false; }
    void Execute() override { Record("Execute"); }
    std::wstring GetPin(InputScenario::Enum) override { return std::wstring(); }
    void SetEmailText(InputScenario::Enum, const std::wstring&) override {}
    void ShowForgotKey(bool) override {}
    void ShowLockOut(std::uint32_t, bool) override {}
    void ShowLockOutOver() override {}

    ValidationScenario::Enum scenario = ValidationScenario::None;
    // The user leaving the PIN entry, as a test raises it.
    boost::signals2::signal<void()> enterPinForgotKey, enterPinClose, invalidPinForgotKey, invalidPinClose;

  private:
    void Record(const std::string& call);

    std::wstring name_;
    std::vector<std::string>& journal_;
};

// The names of the main window's child pages the user sees in the light box ("About+Loading" when two are shown,
// which never should be), or "none" when the light box is hidden. The children are named pages.
std::string ShownLightBox(MarkupFrame::ITestDriver& driver, CorvaneDesktop::View::Application& application);

// A shell that records what it is asked to open and opens, elevates and restarts nothing.
class OpeningShell : public Platform::Shell::IShell {
  public:
    int Open(const std::string& target) override;
    int RunAsAdministrator(const std::string&, const std::vector<std::string>&) override;
    int Reboot() override;
    std::vector<std::string> opened;
    // What Open answers: 0, handed on, or the errno of an opener that could not show the target.
    int openResult = 0;
};

// A shell that records the elevated starts ("<program> <arguments>") and answers with the given result; nothing is
// elevated.
class ElevatingShell : public OpeningShell {
  public:
    int RunAsAdministrator(const std::string& program, const std::vector<std::string>& arguments) override {
        std::string line = program;
        for (const std::string& argument : arguments) line += " " + argument;
        elevated.push_back(line);
        return result;
    }
    std::vector<std::string> elevated;
    int result = 0;
};

}  // namespace CorvaneDesktopTests
