#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Protection/IRealTimeProtectionCoordinator.h"
#include "CorvaneDesktop/RealTimeProtection/IRealTimeProtectionAdvancedSettings.h"
#include "CorvaneDesktop/RealTimeProtection/IRealTimeProtectionFileSizeLimit.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/IMessageBox.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The real-time protection's advanced settings: the eight settings as the service reports them (all on every new
// connection and on the module's Initialized, each on its own callback), every change sent to the service and
// shown only when the service reports it back; the two costly scans ask first, the size is chosen in the file
// size limit light box. Setter calls go through the protected-change containment: a refusal is told to the user
// and the page keeps what it shows. For the user-interface loop's thread only; its subscriptions end with it.
class RealTimeProtectionAdvancedSettings
    : public MarkupFrame::Presenter<RealTimeProtectionAdvancedSettings, View::IRealTimeProtectionAdvancedSettings> {
  public:
    void OnCoordinator(const boost::shared_ptr<View::IRealTimeProtectionCoordinator>& view) { coordinator_ = view; }
    void OnApplication(const boost::shared_ptr<View::IApplication>& view) { application_ = view; }
    void OnFileSizeLimit(const boost::shared_ptr<View::IRealTimeProtectionFileSizeLimit>& view) {
        fileSizeLimit_ = view;
    }
    void OnMessageBox(const boost::shared_ptr<View::IMessageBox>& view);

    void UpdateAll();
    void UpdateScanAction();
    void UpdateScanArchivedFiles();
    void UpdateScanEmails();
    void UpdateDeepScan();
    void UpdateSmartScan();
    void UpdateScanBootSectors();
    void UpdateScanNetworkFiles();
    void UpdateFileSizeLimit();
    void OnActionChanged(std::int32_t action);
    void ShowRealTimeProtection();
    void OnMessageBoxAction(View::IMessageBox::ActionType::Enum type);
    void OnChooseFileSize();
    void OnFileSizeLimitOn();

    // Bytes as the whole megabytes the light box shows ("0" when the text cannot be made).
    static std::wstring ConvertMaxFileSize(std::uint64_t bytes);

  protected:
    void AttachEvents(const boost::shared_ptr<View::IRealTimeProtectionAdvancedSettings>& view) override;

  private:
    void Keep(boost::signals2::connection connection) { subscriptions_.emplace_back(connection); }
    // The costly scans: the warning with "Yes" and "Cancel", the action type saying which.
    void ShowWarningMessage(const char* text, View::IMessageBox::ActionType::Enum type);
    // The light box with that text in its input.
    void OpenFileSizeLimit(const std::wstring& megabytes);

    boost::weak_ptr<View::IRealTimeProtectionCoordinator> coordinator_;
    boost::weak_ptr<View::IApplication> application_;
    boost::weak_ptr<View::IRealTimeProtectionFileSizeLimit> fileSizeLimit_;
    boost::weak_ptr<View::IMessageBox> messageBox_;
    boost::signals2::scoped_connection messageBoxLeft_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
