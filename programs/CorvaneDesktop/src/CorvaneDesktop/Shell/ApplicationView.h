#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/Window.h"
#include "CorvaneDesktop/Shell/IApplication.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <array>
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace View {

// The main window, page "Application": the window object with "Application.htm", its child pages (the Features
// page in "#features-holder", the light-box pages in "#content-holder") and the light box over its content, which
// shows the front page of the stack of requested light-box pages. For the user-interface loop's thread only.
class Application : public MarkupFrame::BaseView<MarkupFrame::Window, IApplication> {
  public:
    // The child pages in creation order.
    enum Child : std::size_t {
        NetworkProtectionAddZone,
        Resetting,
        RealTimeProtectionFileSizeLimit,
        Features,
        ResetConfirmation,
        WebProtectionAddExceptionUrl,
        MessageBox,
        Loading,
        ParentalControlPresetName,
        NoInternetConnection,
        ResetComplete,
        PinManagement,
        ApplicationFeatureUnavailable,
        FeatureInstallConfirmation,
        ServiceUnavailable,
        NoDefinitions,
        ScanAddExceptionType,
        CompatibilityIssues,
        HomeCheckEmail,
        PinValidation,
        About,
        AppChangeEmail,
        ScanCompleteRebootRequired,
        ChildCount
    };

    Application();

    // Registers the view under "Application" (the page module does so at static initialisation).
    static void Register();
    // The child page names, in creation order.
    static const wchar_t* ChildName(Child child);

    boost::signals2::connection OnFrameEvent(const Slot& slot) override;
    void ShowNetworkProtectionAddZone() override;
    void ShowResetting() override;
    void ShowRealTimeProtectionFileSizeLimit() override;
    void ShowFeatures() override;
    void ShowResetConfirmation() override;
    void ShowWebProtectionAddExceptionUrl() override;
    void ShowMessageBox() override;
    void ShowMessageBoxInFront() override;
    void ShowLoading() override;
    void ShowParentalControlPresetName() override;
    void ShowNoInternetConnection() override;
    void ShowResetComplete() override;
    void ShowPinManagement() override;
    void ShowApplicationFeatureUnavailable() override;
    void ShowFeatureInstallConfirmation() override;
    void ShowServiceUnavailable() override;
    void ShowNoDefinitions() override;
    void ShowScanAddExceptionType() override;
    void ShowCompatibilityIssues() override;
    void ShowHomeCheckEmail() override;
    void ShowPinValidation() override;
    void ShowAbout() override;
    void ShowAppChangeEmail() override;
    void ShowScanCompleteRebootRequired() override;
    boost::signals2::connection OnMinimizeClicked(const Slot& slot) override;
    boost::signals2::connection OnCloseClicked(const Slot& slot) override;
    boost::signals2::connection OnTallomirClicked(const Slot& slot) override;
    boost::signals2::connection OnNotificationCenterClicked(const Slot& slot) override;
    boost::signals2::connection OnInfoClicked(const Slot& slot) override;
    boost::signals2::connection OnFaqClicked(const Slot& slot) override;

    boost::signals2::connection OnWindowCloseRequested(const Slot& slot) override;
    void Show() override;
    void Restore() override;
    void BringToFront() override;
    void Close() override;
    void Minimize() override;
    boost::filesystem::path ChooseFolder() override;
    boost::filesystem::path ChooseFileToOpen(const wchar_t* filter, std::uint32_t flags) override;
    boost::filesystem::path ChooseFileToSave(const wchar_t* filter, const wchar_t* proposedName,
                                             const wchar_t* defaultExtension, std::uint32_t flags) override;
    void HideAppChangeEmail() override;
    void HideWebProtectionAddExceptionUrl() override;
    void HideParentalControlPresetName() override;
    void HideApplicationFeatureUnavailable() override;
    void HideServiceUnavailable() override;
    void HideNoDefinitions() override;
    void HideScanAddExceptionType() override;
    void HideCompatibilityIssues() override;
    void HideFeatureInstallConfirmation() override;
    void HideHomeCheckEmail() override;
    void HideAbout() override;
    void HidePinValidation() override;
    void HidePinManagement() override;
    void HideResetConfirmation() override;
    void HideResetComplete() override;
    void HideResetting() override;
    void HideNetworkProtectionAddZone() override;
    void HideNoInternetConnection() override;
    void HideMessageBox() override;
    void HideLoading() override;
    void HideRealTimeProtectionFileSizeLimit() override;
    void HideScanCompleteRebootRequired() override;
    void SetProtectionStatus(const std::wstring& status) override;
    void SetProtectionJudgement(const std::wstring& state) override;
    void ShowPinRequestAlone() override;
    void ShowNotifications(bool show) override;
    void SetNotificationsCount(const std::wstring& count) override;
    void RefreshLocale() override;
    void HideAllLightBoxes() override;
    void SetIcon() override;
    void SetIconModule(void* module) override;

    // The child page, empty when its name has no view.
    const boost::shared_ptr<MarkupFrame::IClientFactoryObject>& GetChild(Child child) const { return children_[child]; }

  protected:
    void CreateChildren() override;
    void PlaceChildren() override;

  private:
    // Started for the service's PIN request: the prompt alone, and the window goes with it.
    bool pinRequestAlone_ = false;
    typedef boost::shared_ptr<MarkupFrame::IClientFactoryObject> Page;

    // A page already requested keeps its place; a missing page changes nothing.
    void PushLightBox(const Page& page);
    void PushLightBoxFront(const Page& page);
    void RemoveLightBox(const Page& page);
    // Shows the front page of the stack in the light box, or hides the light box when none is requested.
    void UpdateLightBox();
    // The typed PIN is shown only while the PIN management light box is queued.
    void ForgetPinSummaries();
    bool ShowLightBox(bool show);

    std::array<Page, ChildCount> children_;
    // The Close of each light box still to come.
    std::vector<boost::signals2::scoped_connection> placeholderCloses_;
    // The front page is the one shown.
    std::deque<Page> lightBoxes_;
    void* iconModule_ = nullptr;
};

}  // namespace View
}  // namespace CorvaneDesktop
