#pragma once

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Protection/IRealTimeProtectionCoordinator.h"
#include "CorvaneDesktop/RealTimeProtection/IRealTimeProtectionAdvancedSettings.h"
#include "CorvaneDesktop/RealTimeProtection/IRealTimeProtectionFileSizeLimit.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/IMessageBox.h"
#include "CorvaneDesktop/Shell/SettingBinding.h"
#include "CorvaneRealTimeProtection/Settings.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The real-time protection's advanced settings, bound to the module's table by the page's controls (SettingBinding):
// the eight settings as the service reports them (all on every new connection and on the module's Initialized, each
// on its own callback), every change sent to the service and shown only when the service reports it back; the two
// costly scans ask their controls' questions first, the limit is switched on only with a size, and the size is
// chosen in the file size limit light box. For the user-interface loop's thread only; its subscriptions end with it.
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
    void ShowRealTimeProtection();
    void OnMessageBoxAction(View::IMessageBox::ActionType::Enum type);
    void OnChooseFileSize();

    // Bytes as the whole megabytes the light box shows ("0" when the text cannot be made).
    static std::wstring ConvertMaxFileSize(std::uint64_t bytes);

  protected:
    void AttachEvents(const boost::shared_ptr<View::IRealTimeProtectionAdvancedSettings>& view) override;

  private:
    void Keep(boost::signals2::connection connection) { subscriptions_.emplace_back(connection); }
    // What comes before a change of a setting: a control's question (the warning, with "Yes" and "Cancel"), and for
    // the limit switched on a size first.
    void BeforeChange(const std::string& setting, std::int64_t value, const std::wstring& question,
                      std::function<void()> made);
    // A limit of no size would scan nothing: without a size the light box asks for one, and the limit stays off.
    void OnFileSizeLimitOn(const std::function<void()>& made);
    // The light box with that text in its input.
    void OpenFileSizeLimit(const std::wstring& megabytes);

    boost::weak_ptr<View::IRealTimeProtectionCoordinator> coordinator_;
    boost::weak_ptr<View::IApplication> application_;
    boost::weak_ptr<View::IRealTimeProtectionFileSizeLimit> fileSizeLimit_;
    boost::weak_ptr<View::IMessageBox> messageBox_;
    boost::signals2::scoped_connection messageBoxLeft_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
    // The change the open question waits for.
    std::function<void()> asked_;
    SettingBinding<CorvaneCommon::RealTimeProtectionServer, CorvaneRealTimeProtection::Setting::All> settings_{
        "CorvaneDesktop::Presenter::RealTimeProtectionAdvancedSettings::UpdateAll",
        "CorvaneDesktop::Presenter::RealTimeProtectionAdvancedSettings::ChangeSetting"};
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
