#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"

#include <boost/filesystem/path.hpp>
#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>

namespace CorvaneDesktop {
namespace View {

// The main window's events and one show operation per child page, in the children's creation order.
class IApplicationBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IApplicationBase() = default;

    // The window's page has loaded.
    virtual boost::signals2::connection OnFrameEvent(const Slot& slot) = 0;

    // Each requests its light-box page (ShowFeatures does nothing: the Features page is always there).
    virtual void ShowNetworkProtectionAddZone() = 0;
    virtual void ShowResetting() = 0;
    virtual void ShowRealTimeProtectionFileSizeLimit() = 0;
    virtual void ShowFeatures() = 0;
    virtual void ShowResetConfirmation() = 0;
    virtual void ShowWebProtectionAddExceptionUrl() = 0;
    virtual void ShowMessageBox() = 0;
    // The message box before every light box already open (moved there when it waits behind one): a box that tells
    // the outcome of what the user did in the open one is seen at once.
    virtual void ShowMessageBoxInFront() = 0;
    virtual void ShowLoading() = 0;
    virtual void ShowParentalControlPresetName() = 0;
    virtual void ShowNoInternetConnection() = 0;
    virtual void ShowResetComplete() = 0;
    virtual void ShowPinManagement() = 0;
    virtual void ShowApplicationFeatureUnavailable() = 0;
    virtual void ShowFeatureInstallConfirmation() = 0;
    virtual void ShowServiceUnavailable() = 0;
    virtual void ShowNoDefinitions() = 0;
    virtual void ShowScanAddExceptionType() = 0;
    virtual void ShowCompatibilityIssues() = 0;
    virtual void ShowHomeCheckEmail() = 0;
    virtual void ShowPinValidation() = 0;
    virtual void ShowAbout() = 0;
    virtual void ShowAppChangeEmail() = 0;
    virtual void ShowScanCompleteRebootRequired() = 0;

    virtual boost::signals2::connection OnMinimizeClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnCloseClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnTallomirClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnNotificationCenterClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnInfoClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnFaqClicked(const Slot& slot) = 0;
};

// The main window as the presenters see it: the window commands, the light box, the status and the icon. For the
// user-interface loop's thread only.
class IApplication : public IApplicationBase {
  public:
    // The user asks to close the window by the system menu or the keyboard (not "#application-close").
    virtual boost::signals2::connection OnWindowCloseRequested(const Slot& slot) = 0;

    virtual void Show() = 0;
    virtual void Restore() = 0;
    virtual void BringToFront() = 0;
    virtual void Close() = 0;
    virtual void Minimize() = 0;

    // Each returns an empty path when the user cancels. A filter is a list of description and pattern texts, each
    // ended by a zero character, the list by a second one; flags are the common file dialogs' flags.
    virtual boost::filesystem::path ChooseFolder() = 0;
    virtual boost::filesystem::path ChooseFileToOpen(const wchar_t* filter, std::uint32_t flags) = 0;
    virtual boost::filesystem::path ChooseFileToSave(const wchar_t* filter, const wchar_t* proposedName,
                                                     const wchar_t* defaultExtension, std::uint32_t flags) = 0;

    // Each withdraws its light-box page.
    virtual void HideAppChangeEmail() = 0;
    virtual void HideWebProtectionAddExceptionUrl() = 0;
    virtual void HideParentalControlPresetName() = 0;
    virtual void HideApplicationFeatureUnavailable() = 0;
    virtual void HideServiceUnavailable() = 0;
    virtual void HideNoDefinitions() = 0;
    virtual void HideScanAddExceptionType() = 0;
    virtual void HideCompatibilityIssues() = 0;
    virtual void HideFeatureInstallConfirmation() = 0;
    virtual void HideHomeCheckEmail() = 0;
    virtual void HideAbout() = 0;
    virtual void HidePinValidation() = 0;
    virtual void HidePinManagement() = 0;
    virtual void HideResetConfirmation() = 0;
    virtual void HideResetComplete() = 0;
    virtual void HideResetting() = 0;
    virtual void HideNetworkProtectionAddZone() = 0;
    virtual void HideNoInternetConnection() = 0;
    virtual void HideMessageBox() = 0;
    virtual void HideLoading() = 0;
    virtual void HideRealTimeProtectionFileSizeLimit() = 0;
    virtual void HideScanCompleteRebootRequired() = 0;

    // The attribute "protection-status" of "#application-body".
    virtual void SetProtectionStatus(const std::wstring& status) = 0;
    // The attribute "judgement" of "#application-body": the one judgement's state ("protected", "attention"), by
    // which the header takes the colour of the home page's headline over that of the service's word.
    virtual void SetProtectionJudgement(const std::wstring& state) = 0;
    // The window shows the PIN prompt alone, a small window of its own in place of the main window (the program
    // was started for the service's PIN request); it closes once the prompt goes.
    virtual void ShowPinRequestAlone() = 0;
    virtual void ShowNotifications(bool show) = 0;
    virtual void SetNotificationsCount(const std::wstring& count) = 0;
    // Shows the page again in the language now chosen.
    virtual void RefreshLocale() = 0;
    // Forgets every requested light-box page and hides the light box.
    virtual void HideAllLightBoxes() = 0;
    // The window icon, from the module SetIconModule gave.
    virtual void SetIcon() = 0;
    // The program's own module handle.
    virtual void SetIconModule(void* module) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop

namespace MarkupFrame {

// The main window names its page-ready event OnFrameEvent.
template <>
struct LoadedEvent<CorvaneDesktop::View::IApplication> {
    static boost::signals2::connection Connect(CorvaneDesktop::View::IApplication& view,
                                               const boost::function<void()>& slot) {
        return view.OnFrameEvent(slot);
    }
};

}  // namespace MarkupFrame
