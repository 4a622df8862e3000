#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Scan/IScanCoordinator.h"
#include "CorvaneDesktop/Scan/IScanReportList.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/IMessageBox.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The report list: answers the table with the service's count and windows of reports, deletes the checked reports
// or all after a confirmation, and reloads the table when the history changes, on each connection and on each
// language change. Opening a report is the details page's. For the user-interface loop's thread only; its
// subscriptions end with it.
class ScanReportList : public MarkupFrame::Presenter<ScanReportList, View::IScanReportList> {
  public:
    // The creator under "ScanReportList", then the hooks under "ScanCoordinator", "Application" and "MessageBox".
    static void Register();

    void OnScanCoordinator(const boost::shared_ptr<View::IScanCoordinator>& coordinator) { coordinator_ = coordinator; }
    void OnApplication(const boost::shared_ptr<View::IApplication>& application) { application_ = application; }
    void OnMessageBox(const boost::shared_ptr<View::IMessageBox>& messageBox);

  protected:
    void AttachEvents(const boost::shared_ptr<View::IScanReportList>& view) override;

  private:
    friend class MarkupFrame::Presenter<ScanReportList, View::IScanReportList>;
    ScanReportList() = default;
    ~ScanReportList() override = default;

    void Confirmed(View::IMessageBox::ActionType::Enum type);
    void Refresh();

    boost::weak_ptr<View::IScanCoordinator> coordinator_;
    boost::weak_ptr<View::IApplication> application_;
    boost::weak_ptr<View::IMessageBox> messageBox_;
    boost::signals2::scoped_connection confirmation_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
