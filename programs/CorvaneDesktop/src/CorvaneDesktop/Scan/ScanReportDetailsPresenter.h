#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Scan/IScanCoordinator.h"
#include "CorvaneDesktop/Scan/IScanReportDetails.h"
#include "CorvaneDesktop/Scan/IScanReportList.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneServiceKernel/ScannerHistoryReport.h"

#include <boost/filesystem/path.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <optional>
#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The report details: fills the page with one report when the report list opens it, reads the infected objects a
// window at a time and exports the report to a file the user chooses, which the service writes. For the
// user-interface loop's thread only; its subscriptions end with it.
class ScanReportDetails : public MarkupFrame::Presenter<ScanReportDetails, View::IScanReportDetails> {
  public:
    // The creator under "ScanReportDetails", then the hooks under "ScanCoordinator", "ScanReportList" and
    // "Application".
    static void Register();

    // "Corvane_Report_<type>_<mode>_<end>.xml": the English type and mode, the end time in the local time zone in
    // the ISO extended form with "-" for ":". Throws when the end time cannot be read or made local.
    static std::wstring ExportFileName(const CorvaneServiceKernel::ScannerHistoryReport& report);
    // The folder the export proposes: the user's home ($HOME when it is a full path, else the account's), "/" at
    // worst; never a relative name, which the save dialog refuses.
    static boost::filesystem::path UserFolder();

    void OnScanCoordinator(const boost::shared_ptr<View::IScanCoordinator>& coordinator) { coordinator_ = coordinator; }
    void OnScanReportList(const boost::shared_ptr<View::IScanReportList>& list);
    void OnApplication(const boost::shared_ptr<View::IApplication>& application) { application_ = application; }

    void ShowReport(std::uint64_t report);
    void ReportExportAction(std::uint64_t report);
    // The view's window of one list of the shown report, read from the service.
    void QueryInfectedObjects(std::uint64_t report, View::IScanReportDetails::List list, std::uint64_t offset,
                              std::uint64_t count,
                              std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject>* objects);

  protected:
    void AttachEvents(const boost::shared_ptr<View::IScanReportDetails>& view) override;

  private:
    friend class MarkupFrame::Presenter<ScanReportDetails, View::IScanReportDetails>;
    ScanReportDetails() = default;
    ~ScanReportDetails() override = default;

    boost::weak_ptr<View::IScanCoordinator> coordinator_;
    boost::weak_ptr<View::IApplication> application_;
    boost::signals2::scoped_connection reportClick_;
    std::optional<std::uint64_t> report_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
