#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Scan/IScanComplete.h"
#include "CorvaneDesktop/Scan/IScanCoordinator.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The scan complete page: each scan or cleaning that stops or ends fills it with its report and counts, read
// from the scan history; both links lead to the computer scan page and the view-report button opens the report
// details with the shown report. For the user-interface loop's thread only; its subscriptions end with it.
class ScanComplete : public MarkupFrame::Presenter<ScanComplete, View::IScanComplete> {
  public:
    // The creator under "ScanComplete", then the hook under "ScanCoordinator".
    static void Register();

    void OnScanCoordinator(const boost::shared_ptr<View::IScanCoordinator>& coordinator) { coordinator_ = coordinator; }

  protected:
    void AttachEvents(const boost::shared_ptr<View::IScanComplete>& view) override;

  private:
    friend class MarkupFrame::Presenter<ScanComplete, View::IScanComplete>;
    ScanComplete() = default;
    ~ScanComplete() override = default;

    // `cleaned`: a clean of the report has just ended, so a threat still waiting is one its action did not remove.
    void Update(std::uint64_t reportId, bool cleaned, const std::wstring& failure = std::wstring());

    boost::weak_ptr<View::IScanCoordinator> coordinator_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
