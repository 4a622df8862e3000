/*
 * Stands in for the main window and turns operations on it into a list of names that a test can
 * compare in order. Show, Hide, Set and window operations pass through one private method that
 * appends to a journal owned by the caller. Event subscriptions, folder and file choosers,
 * initialisation and the frame getter leave no entry and give back empty results. Register makes
 * the view factory build such windows, all writing to the same journal, so the journal must
 * outlive both the registration and the windows made from it.
 */
#pragma once

#include "CorvaneClient/MarkupFrame/DestroyNotify.h"
#include "CorvaneDesktop/Shell/IApplication.h"

#include <string>
#include <vector>

namespace CorvaneDesktopTests {

// A main window that writes down the name of every operation called on it, in a journal the test shares with its
// other slots. It has no window of its own.
class RecordingApplication : public MarkupFrame::DestroyNotify<MarkupFrame::IClientFactoryObject>,
                             public CorvaneDesktop::View::IApplication {
  public:
    // Keeps a reference and copies nothing: entries appear in the caller's vector at once, and the
    // vector must live as long as this object.
    explicit RecordingApplication(std::vector<std::string>& journal) : journal_(journal) {}

    // Makes "Application" pages of this kind until the real view is registered again.
    static void Register(std::vector<std::string>& journal);

    // The factory is dropped, and the call leaves no entry, so a journal begins with the first
    // real operation and not with the set-up of the window.
    void Initialise(boost::intrusive_ptr<MarkupFrame::IFactory>) override {}
    // There is no frame to give, so code that uses the result must cope with null.
    boost::intrusive_ptr<MarkupFrame::IFrame> GetFrame() override { return nullptr; }

    // The slot is not stored and will never be called. The returned connection is a default one,
    // which reports itself as not connected and can be disconnected without effect.
    boost::signals2::connection OnFrameEvent(const Slot&) override { return {}; }
    // Each recorded name equals the method's name letter for letter, since tests compare the text;
    // renaming an operation means changing its string too.
    void ShowNetworkProtectionAddZone() override { Record("ShowNetworkProtectionAddZone"); }
    void ShowResetting() override { Record("ShowResetting"); }
    void ShowRealTimeProtectionFileSizeLimit() override { Record("ShowRealTimeProtectionFileSizeLimit"); }
    void ShowFeatures() override { Record("ShowFeatures"); }
    void ShowResetConfirmation() override { Record("ShowResetConfirmation"); }
    void ShowWebProtectionAddExceptionUrl() override { Record("ShowWebProtectionAddExceptionUrl"); }
    void ShowMessageBox() override { Record("ShowMessageBox"); }
    void ShowMessageBoxInFront() override { Record("ShowMessageBoxInFront"); }
    void ShowLoading() override { Record("ShowLoading"); }
    void ShowParentalControlPresetName() override { Record("ShowParentalControlPresetName"); }
    void ShowNoInternetConnection() override { Record("ShowNoInternetConnection"); }
    void ShowResetComplete() override { Record("ShowResetComplete"); }
    void ShowPinManagement() override { Record("ShowPinManagement"); }
    void ShowApplicationFeatureUnavailable() override { Record("ShowApplicationFeatureUnavailable"); }
    void ShowFeatureInstallConfirmation() override { Record("ShowFeatureInstallConfirmation"); }
    void ShowServiceUnavailable() override { Record("ShowServiceUnavailable"); }
    void ShowNoDefinitions() override { Record("ShowNoDefinitions"); }
    void ShowScanAddExceptionType() override { Record("ShowScanAddExceptionType"); }
    void ShowCompatibilityIssues() override { Record("ShowCompatibilityIssues"); }
    void ShowHomeCheckEmail() override { Record("ShowHomeCheckEmail"); }
    void ShowPinValidation() override { Record("ShowPinValidation"); }
    void ShowAbout() override { Record("ShowAbout"); }
    void ShowAppChangeEmail() override { Record("ShowAppChangeEmail"); }
    void ShowScanCompleteRebootRequired() override { Record("ShowScanCompleteRebootRequired"); }
    // As with frame events, the subscriptions from here to the close request drop their slots, so
    // no click or close can reach the presenter through this window.
    boost::signals2::connection OnMinimizeClicked(const Slot&) override { return {}; }
    boost::signals2::connection OnCloseClicked(const Slot&) override { return {}; }
    boost::signals2::connection OnTallomirClicked(const Slot&) override { return {}; }
    boost::signals2::connection OnNotificationCenterClicked(const Slot&) override { return {}; }
    boost::signals2::connection OnInfoClicked(const Slot&) override { return {}; }
    boost::signals2::connection OnFaqClicked(const Slot&) override { return {}; }
    boost::signals2::connection OnWindowCloseRequested(const Slot&) override { return {}; }
    void Show() override { Record("Show"); }
    void Restore() override { Record("Restore"); }
    void BringToFront() override { Record("BringToFront"); }
    void Close() override { Record("Close"); }
    void Minimize() override { Record("Minimize"); }
    // The choosers answer at once with an empty path, as if nothing had been picked, and write no
    // entry.
    boost::filesystem::path ChooseFolder() override { return {}; }
    boost::filesystem::path ChooseFileToOpen(const wchar_t*, std::uint32_t) override { return {}; }
    boost::filesystem::path ChooseFileToSave(const wchar_t*, const wchar_t*, const wchar_t*, std::uint32_t) override {
        return {};
    }
    void HideAppChangeEmail() override { Record("HideAppChangeEmail"); }
    void HideWebProtectionAddExceptionUrl() override { Record("HideWebProtectionAddExceptionUrl"); }
    void HideParentalControlPresetName() override { Record("HideParentalControlPresetName"); }
    void HideApplicationFeatureUnavailable() override { Record("HideApplicationFeatureUnavailable"); }
    void HideServiceUnavailable() override { Record("HideServiceUnavailable"); }
    void HideNoDefinitions() override { Record("HideNoDefinitions"); }
    void HideScanAddExceptionType() override { Record("HideScanAddExceptionType"); }
    void HideCompatibilityIssues() override { Record("HideCompatibilityIssues"); }
    void HideFeatureInstallConfirmation() override { Record("HideFeatureInstallConfirmation"); }
    void HideHomeCheckEmail() override { Record("HideHomeCheckEmail"); }
    void HideAbout() override { Record("HideAbout"); }
    void HidePinValidation() override { Record("HidePinValidation"); }
    void HidePinManagement() override { Record("HidePinManagement"); }
    void HideResetConfirmation() override { Record("HideResetConfirmation"); }
    void HideResetComplete() override { Record("HideResetComplete"); }
    void HideResetting() override { Record("HideResetting"); }
    void HideNetworkProtectionAddZone() override { Record("HideNetworkProtectionAddZone"); }
    void HideNoInternetConnection() override { Record("HideNoInternetConnection"); }
    void HideMessageBox() override { Record("HideMessageBox"); }
    void HideLoading() override { Record("HideLoading"); }
    void HideRealTimeProtectionFileSizeLimit() override { Record("HideRealTimeProtectionFileSizeLimit"); }
    void HideScanCompleteRebootRequired() override { Record("HideScanCompleteRebootRequired"); }
    // Only the name is recorded, not the text: two calls with different statuses leave two equal
    // entries. The same holds for the judgement, the count and the icon module.
    void SetProtectionStatus(const std::wstring&) override { Record("SetProtectionStatus"); }
    void SetProtectionJudgement(const std::wstring&) override { Record("SetProtectionJudgement"); }
    void ShowPinRequestAlone() override { Record("ShowPinRequestAlone"); }
    // Showing and hiding the notifications look alike in the journal, because the flag is not
    // written.
    void ShowNotifications(bool) override { Record("ShowNotifications"); }
    void SetNotificationsCount(const std::wstring&) override { Record("SetNotificationsCount"); }
    void RefreshLocale() override { Record("RefreshLocale"); }
    // Leaves a single entry of its own; it does not go through the separate Hide operations, so
    // their names don't appear.
    void HideAllLightBoxes() override { Record("HideAllLightBoxes"); }
    void SetIcon() override { Record("SetIcon"); }
    void SetIconModule(void*) override { Record("SetIconModule"); }

  private:
    // Appends without removing repeats, so the journal keeps both the order and the number of
    // calls. There is no locking.
    void Record(const std::string& operation) { journal_.push_back(operation); }

    // Not owned. Several windows may share it, and their entries then mix in the order of the
    // calls.
    std::vector<std::string>& journal_;
};

}  // namespace CorvaneDesktopTests
