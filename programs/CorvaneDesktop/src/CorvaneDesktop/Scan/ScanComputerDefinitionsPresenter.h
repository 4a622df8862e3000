#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDefinitionsUpdaterScheduler/Settings.h"
#include "CorvaneDesktop/Scan/IScanComputerDefinitions.h"
#include "CorvaneDesktop/Scan/IScanCoordinator.h"
#include "CorvaneDesktop/Shell/SettingBinding.h"
#include "CorvaneServiceKernel/DefinitionsUpdaterProgress.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The definitions page: the installed definitions, a running update as the updater reports it, and the automatic
// update's switch and interval, which change on the page only when the service reports them (its PIN lock may
// hold a change back), both bound to the scheduler's table by the page's controls (SettingBinding). For the
// user-interface loop's thread only; its subscriptions end with it.
class ScanComputerDefinitions : public MarkupFrame::Presenter<ScanComputerDefinitions, View::IScanComputerDefinitions> {
  public:
    // The creator under "ScanComputerDefinitions", then the hook under "ScanCoordinator".
    static void Register();

    void OnScanCoordinator(const boost::shared_ptr<View::IScanCoordinator>& coordinator) { coordinator_ = coordinator; }

    void Refresh();
    void UpdateAutomaticUpdate();
    void UpdateState();
    void UpdateDatabaseInfo();
    void Downloading(const CorvaneServiceKernel::DefinitionsUpdaterProgress& progress);
    void ShowChecking();
    void ShowApplying();
    // The page's "Check for updates": the progress at once, then the updater's events tell how it ends; a start
    // the service refuses or fails is told with its reason.
    void CheckForUpdates();
    void ShowScanPage();

  protected:
    void AttachEvents(const boost::shared_ptr<View::IScanComputerDefinitions>& view) override;

  private:
    friend class MarkupFrame::Presenter<ScanComputerDefinitions, View::IScanComputerDefinitions>;
    ScanComputerDefinitions() = default;
    ~ScanComputerDefinitions() override = default;

    void ProgressVisible(bool visible);
    // The progress hidden and the result shown.
    void Ended(const std::wstring& result);

    boost::weak_ptr<View::IScanCoordinator> coordinator_;
    SettingBinding<CorvaneCommon::DefinitionsUpdaterSchedulerServer, CorvaneDefinitionsUpdaterScheduler::Setting::All>
        settings_{"CorvaneDesktop::Presenter::ScanComputerDefinitions::Refresh",
                  "CorvaneDesktop::Presenter::ScanComputerDefinitions::AttachEvents"};
    std::vector<boost::signals2::scoped_connection> subscriptions_;
    // Whether the run the page follows applied new definitions (the updater said Applying).
    bool applied_ = false;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
