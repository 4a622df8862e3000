#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Scan/IScanComputerQuarantine.h"
#include "CorvaneDesktop/Scan/IScanCoordinator.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/IMessageBox.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The quarantine page: answers the table from the last count the service reported and with windows of records,
// restores the checked records, deletes them or all after a confirmation, and drops rows only when the service
// reports them gone. For the user-interface loop's thread only; its subscriptions end with it.
class ScanComputerQuarantine : public MarkupFrame::Presenter<ScanComputerQuarantine, View::IScanComputerQuarantine> {
  public:
    // The creator under "ScanComputerQuarantine", then the hooks under "ScanCoordinator", "Application" and
    // "MessageBox".
    static void Register();

    void OnScanCoordinator(const boost::shared_ptr<View::IScanCoordinator>& coordinator) { coordinator_ = coordinator; }
    void OnApplication(const boost::shared_ptr<View::IApplication>& application) { application_ = application; }
    void OnMessageBox(const boost::shared_ptr<View::IMessageBox>& messageBox);

  protected:
    void AttachEvents(const boost::shared_ptr<View::IScanComputerQuarantine>& view) override;

  private:
    friend class MarkupFrame::Presenter<ScanComputerQuarantine, View::IScanComputerQuarantine>;
    ScanComputerQuarantine() = default;
    ~ScanComputerQuarantine() override = default;

    void CountRequest(std::uint64_t* count);
    void RecordsRequest(std::uint32_t offset, std::uint32_t count,
                        std::vector<CorvaneServiceKernel::QuarantineRecord>* records);
    // Asks first when a checked record names its threat: restoring puts that threat back where it was.
    void Restore();
    void RestoreSelected();
    void Confirmed(View::IMessageBox::ActionType::Enum type);
    void RecordsDeleted(const std::vector<std::wstring>& ids);
    void AllRecordsDeleted();
    void TotalRecordsCount(std::uint64_t count);
    // Asks the service for a new count, which comes back as a callback.
    void QueryTotalRecordsCount();
    // The same after rows went, with a log line.
    void QueryTotalRecordsCountAfterRemoval();

    boost::weak_ptr<View::IScanCoordinator> coordinator_;
    boost::weak_ptr<View::IApplication> application_;
    boost::weak_ptr<View::IMessageBox> messageBox_;
    // The count the service reported last; the largest value until it reported one, which the view takes for no
    // count (an empty table, not said to be empty).
    std::atomic<std::uint64_t> totalRecordsCount_{std::numeric_limits<std::uint64_t>::max()};
    boost::signals2::scoped_connection confirmation_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
