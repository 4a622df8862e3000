#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Scan/IScanAddExceptionType.h"
#include "CorvaneDesktop/Scan/IScanComputerManageExclusions.h"
#include "CorvaneDesktop/Scan/IScanCoordinator.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/IMessageBox.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The exclusions page: shows the service's excluded folders and extensions, adds a folder the user chooses,
// opens the add-extension light box and deletes the checked entries after a confirmation. The lists change only
// when the service reports a change, and each (re)connection replaces them with the service's. For the
// user-interface loop's thread only; its subscriptions end with it.
class ScanComputerManageExclusions
    : public MarkupFrame::Presenter<ScanComputerManageExclusions, View::IScanComputerManageExclusions> {
  public:
    // The creator under "ScanComputerManageExclusions", then the hooks under "Application", "ScanCoordinator",
    // "MessageBox" and "ScanAddExceptionType".
    static void Register();

    void OnApplication(const boost::shared_ptr<View::IApplication>& application) { application_ = application; }
    void OnScanCoordinator(const boost::shared_ptr<View::IScanCoordinator>& coordinator) { coordinator_ = coordinator; }
    void OnMessageBox(const boost::shared_ptr<View::IMessageBox>& messageBox);
    void OnScanAddExceptionType(const boost::shared_ptr<View::IScanAddExceptionType>& addExtension) {
        addExtension_ = addExtension;
    }

    void LoadExclusions();

  protected:
    void AttachEvents(const boost::shared_ptr<View::IScanComputerManageExclusions>& view) override;

  private:
    friend class MarkupFrame::Presenter<ScanComputerManageExclusions, View::IScanComputerManageExclusions>;
    ScanComputerManageExclusions() = default;
    ~ScanComputerManageExclusions() override = default;

    void AddPath();
    void ShowAddExtension();
    void Confirmed(View::IMessageBox::ActionType::Enum type);

    boost::weak_ptr<View::IApplication> application_;
    boost::weak_ptr<View::IScanCoordinator> coordinator_;
    boost::weak_ptr<View::IMessageBox> messageBox_;
    boost::weak_ptr<View::IScanAddExceptionType> addExtension_;
    boost::signals2::scoped_connection confirmation_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
    // The folder whose exclusion the user is being asked about.
    std::wstring pendingPath_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
