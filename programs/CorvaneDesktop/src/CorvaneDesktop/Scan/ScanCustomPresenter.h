#pragma once

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneCommon/ScanType.h"
#include "CorvaneDesktop/Scan/IScanCoordinator.h"
#include "CorvaneDesktop/Scan/IScanCustom.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/IMessageBox.h"
#include "CorvaneDesktop/Shell/SettingBinding.h"
#include "CorvaneScanner/Settings.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The custom scan page: its options (bound to the scanner's table by the page's check boxes) and its paths are the
// service's, read and written with the scan type Custom only; paths are added through the folder dialog, removed
// after a confirmation, and the table follows the service's callbacks for the custom scan. For the user-interface
// loop's thread only; its subscriptions end with it.
class ScanCustom : public MarkupFrame::Presenter<ScanCustom, View::IScanCustom> {
  public:
    // The creator under "ScanCustom", then the hooks under "Application", "ScanCoordinator" and "MessageBox".
    static void Register();

    void OnApplication(const boost::shared_ptr<View::IApplication>& application) { application_ = application; }
    void OnScanCoordinator(const boost::shared_ptr<View::IScanCoordinator>& coordinator) { coordinator_ = coordinator; }
    void OnMessageBox(const boost::shared_ptr<View::IMessageBox>& messageBox);

    void Refresh();
    void LoadOptions();
    void RefreshPaths();

  protected:
    void AttachEvents(const boost::shared_ptr<View::IScanCustom>& view) override;

  private:
    friend class MarkupFrame::Presenter<ScanCustom, View::IScanCustom>;
    ScanCustom() = default;
    ~ScanCustom() override = default;

    void AddPath();
    void DeleteSelectedPaths(View::IMessageBox::ActionType::Enum type);
    void StartScan();

    boost::weak_ptr<View::IApplication> application_;
    boost::weak_ptr<View::IScanCoordinator> coordinator_;
    boost::weak_ptr<View::IMessageBox> messageBox_;
    boost::signals2::scoped_connection confirmation_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
    SettingBinding<CorvaneCommon::ScannerServer, CorvaneScanner::Setting::All, CorvaneCommon::ScanType::Enum> options_{
        "CorvaneDesktop::Presenter::ScanCustom::LoadOptions", "CorvaneDesktop::Presenter::ScanCustom::ChangeOption",
        CorvaneCommon::ScanType::Custom};
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
