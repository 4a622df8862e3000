#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Scan/IScanCoordinator.h"
#include "CorvaneDesktop/Scan/IScanSummary.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/IMessageBox.h"
#include "CorvaneServiceKernel/ScannerHistoryReport.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The scan summary: shows the report of an ended scan (or, on each connection, the one still waiting for the
// user), sends the chosen actions and starts the cleaning, asking before e-mail is cleaned. The one page it switches
// to is the scan section's first page, on its way back; the threats stay waiting there.
// For the user-interface loop's thread only; its subscriptions end with it.
class ScanSummary : public MarkupFrame::Presenter<ScanSummary, View::IScanSummary> {
  public:
    // The creator under "ScanSummary", then the hooks under "Application", "MessageBox" and "ScanCoordinator".
    static void Register();

    void OnApplication(const boost::shared_ptr<View::IApplication>& application) { application_ = application; }
    void OnMessageBox(const boost::shared_ptr<View::IMessageBox>& messageBox);
    void OnScanCoordinator(const boost::shared_ptr<View::IScanCoordinator>& coordinator) { coordinator_ = coordinator; }

    void ShowReport(std::uint64_t report);
    void ShowLastReport();
    // The view's window of one list of the shown report, read from the service.
    void QueryInfectedObjects(std::uint64_t report, View::IScanSummary::List list, std::uint64_t offset,
                              std::uint64_t limit,
                              std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject>* objects);
    // Reads the shown report's counts again (an action changed) and redraws both lists.
    void Reload();
    void SetInfectedObjectScanAction(std::uint64_t id, CorvaneAntiMalwareEngine::ScanAction::Enum action);
    void SetNonProcessedInfectedObjectsScanAction(std::uint64_t report,
                                                  CorvaneAntiMalwareEngine::ScanAction::Enum action);
    void Clean(std::uint64_t report);
    void StartCleaning(std::uint64_t report, bool confirmEmailClean);
    void AskEmailCleanConfirmation();
    void OnMessageBoxRightButton(View::IMessageBox::ActionType::Enum type);

  protected:
    void AttachEvents(const boost::shared_ptr<View::IScanSummary>& view) override;

  private:
    friend class MarkupFrame::Presenter<ScanSummary, View::IScanSummary>;
    ScanSummary() = default;
    ~ScanSummary() override = default;

    // The report's record, and how many objects each list holds.
    CorvaneServiceKernel::ScannerHistoryReport Load(std::uint64_t report);

    boost::weak_ptr<View::IApplication> application_;
    boost::weak_ptr<View::IMessageBox> messageBox_;
    boost::weak_ptr<View::IScanCoordinator> coordinator_;
    // The report of the last Clean on this page, cleaned again when the user consents to e-mail cleaning.
    std::optional<std::uint64_t> cleanReport_;
    // The shown report, and how many objects its two lists hold (what waits, and apart the objects the engine could
    // not judge), as the service counts them.
    std::optional<std::uint64_t> report_;
    std::uint64_t threats_ = 0;
    std::uint64_t notJudged_ = 0;
    boost::signals2::scoped_connection continued_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
