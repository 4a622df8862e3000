#pragma once

#include "CorvaneScanner/IDirector.h"
#include "CorvaneScannerHistory/IDirector.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "Rpc/CallerView.h"
#include "Rpc/MethodGuard.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcScannerHistoryImplData>;

// The server object of IRpcScannerHistory: the scan reports and their detections as the scan history module
// holds them, the scan action of detections, whether the last system scan is old, and the export of a report.
// Deleting reports waits for the PIN lock. The module's four events, and the object's own change of a single
// detection's scan action, go to every recorded program.
//
// The export writes where the program asked, so it writes as that program's user: the module writes the report
// into a private folder of the service, and a child process with the caller's identity copies it to the
// destination (see CopyFileAsCaller).
//
// Who sees what: reports (their times and kinds name no file) are every user's; the detections in them, and their
// counts, an administrator sees all of, any other user those of files it could read (Viewer). The export of a
// report that names a file such a caller could not read is refused (13), as the report lists every detection.
//
// Every list (reports, detections) gives at most 1000 records and about 4 MiB of text in one reply, whatever limit
// was asked for, so no reply nears the frame limit however large a report grows; a reader goes on from the offset
// it reached. A report's record counts its detections by fate, so a program needs no row to say what it holds.
//
// Threads: the methods run on the interface server's threads, queued deletions on the PIN lock's action worker,
// the relay on the thread that changed the history (scan and clean threads, the PIN worker, a server thread).
// The connections change only in AttachSignals (before the object serves).
class RpcScannerHistory final : public Detail::SignalsEmiterImpl<RpcScannerHistoryImplData>,
                                public RpcScannerHistoryImplData,
                                public boost::enable_shared_from_this<RpcScannerHistory> {
  public:
    typedef boost::function<boost::posix_time::ptime()> UniversalTime;

    RpcScannerHistory();
    ~RpcScannerHistory();

    // Connects the module's four signals to the callbacks; nothing without the module.
    void AttachSignals();

    bool Initialized();
    std::uint64_t ReportsCount();
    void QueryReports(std::uint64_t offset, std::uint64_t limit, std::vector<ScannerHistoryReport>& reports);
    void QueryReport(std::uint64_t reportId, ScannerHistoryReport& report);
    void DeleteReports(const std::vector<std::uint64_t>& reportIds);
    void DeleteAllReports();
    std::uint64_t TotalInfectedObjectsCount(std::uint64_t reportId);
    void QueryTotalInfectedObjects(std::uint64_t reportId, std::uint64_t offset, std::uint64_t limit,
                                   std::vector<ScannerHistoryInfectedObject>& objects);
    std::uint64_t NonProcessedInfectedObjectsCount(std::uint64_t reportId);
    void QueryNonProcessedInfectedObjects(std::uint64_t reportId, std::uint64_t offset, std::uint64_t limit,
                                          std::vector<ScannerHistoryInfectedObject>& objects);
    std::uint64_t IgnoredInfectedObjectsCount(std::uint64_t reportId);
    void QueryIgnoredInfectedObjects(std::uint64_t reportId, std::uint64_t offset, std::uint64_t limit,
                                     std::vector<ScannerHistoryInfectedObject>& objects);
    std::uint64_t QuarantinedInfectedObjectsCount(std::uint64_t reportId);
    void QueryQuarantinedInfectedObjects(std::uint64_t reportId, std::uint64_t offset, std::uint64_t limit,
                                         std::vector<ScannerHistoryInfectedObject>& objects);
    std::uint64_t FailedInfectedObjectsCount(std::uint64_t reportId);
    void QueryFailedInfectedObjects(std::uint64_t reportId, std::uint64_t offset, std::uint64_t limit,
                                    std::vector<ScannerHistoryInfectedObject>& objects);
    std::uint64_t DeletedInfectedObjectsCount(std::uint64_t reportId);
    void QueryDeletedInfectedObjects(std::uint64_t reportId, std::uint64_t offset, std::uint64_t limit,
                                     std::vector<ScannerHistoryInfectedObject>& objects);
    std::uint64_t DisinfectedObjectsCount(std::uint64_t reportId);
    void QueryDisinfectedObjects(std::uint64_t reportId, std::uint64_t offset, std::uint64_t limit,
                                 std::vector<ScannerHistoryInfectedObject>& objects);
    void InfectedObjectScanAction(std::uint64_t infectedObjectId, CorvaneAntiMalwareEngine::ScanAction::Enum action);
    void NonProcessedInfectedObjectsScanAction(std::uint64_t reportId,
                                               CorvaneAntiMalwareEngine::ScanAction::Enum action);
    bool RebootNeeded(std::uint64_t reportId);
    bool SystemScanOld();
    std::wstring LastScan();
    std::wstring LastScan(CorvaneCommon::ScanType::Enum scanType);
    void ExportReport(std::uint64_t reportId, const std::wstring& path);
    bool LastReportId(std::uint64_t& reportId);
    // A page of the report's detections whose fates are among `fates` (ScannerHistoryFate's bits) that the caller is
    // shown, in the report's order.
    void QueryInfectedObjectsByFate(std::uint64_t reportId, std::uint32_t fates, std::uint64_t offset,
                                    std::uint64_t limit, std::vector<ScannerHistoryInfectedObject>& objects);
    // The threats of every report the caller is shown that wait or whose action failed and whose file is still at
    // its path, each path once.
    std::uint64_t RemainingThreatsCount();

    // Of `waiting`, the reports of the caller's own scans that the scanner says wait for it, oldest first
    // (IDirector::WaitingReportsOf), the newest whose threats wait for the caller: one that holds a detection left to
    // deal with which the caller is shown. A detection its owner is not shown (a file of another user its scan of the
    // machine's lists found) waits for an administrator and holds none of the owner's scans. 0 when none does.
    static std::uint64_t WaitingFor(const Detail::CallerIdentity& caller, const std::vector<std::uint64_t>& waiting,
                                    CorvaneScannerHistory::IReports& reports);

    // Where SystemScanOld reads the current UTC time (the system's clock in whole seconds unless set).
    void SetUniversalTimeForTesting(UniversalTime universalTime);

    // The rows' conditions (IRpcScannerHistory.h): the actions on a report's detections are what its clean will do,
    // so they are its owner's to choose (or an administrator's) for what the owner is shown, and an action that
    // leaves a threat where it is (None, Skip) is an administrator's alone.
    bool MayChooseForDetection(const Detail::CallerIdentity& caller, std::uint64_t infectedObjectId,
                               CorvaneAntiMalwareEngine::ScanAction::Enum action);
    bool MayChooseForReport(const Detail::CallerIdentity& caller, std::uint64_t reportId,
                            CorvaneAntiMalwareEngine::ScanAction::Enum action);
    // What an export writes on the data folder first, as its row reads it (Reserve): a report holds at most what the
    // history keeps for one user, written out.
    static std::uint64_t ExportBytes(std::uint64_t, const std::wstring&) {
        return 2 * CorvaneScannerHistory::IReports::DetectionBytesPerOwner;
    }

  private:
    typedef std::uint64_t (CorvaneScannerHistory::IInfectedObjects::*CountOperation)();
    typedef void (CorvaneScannerHistory::IInfectedObjects::*ListOperation)(
        std::uint64_t, std::uint64_t, CorvaneScannerHistory::IInfectedObjects::Objects&);

    boost::intrusive_ptr<CorvaneScannerHistory::IReports> Reports() const;
    // The detections of a report; empty when there is no such report.
    boost::intrusive_ptr<CorvaneScannerHistory::IInfectedObjects> Detections(std::uint64_t reportId) const;
    // The detections of the kind `operation` lists that the viewer may see, in the module's order.
    // `owner`: the report's (whoever's scan made it).
    static CorvaneScannerHistory::IInfectedObjects::Objects Visible(const Detail::Viewer& viewer, std::uint32_t owner,
                                                                    CorvaneScannerHistory::IInfectedObjects& detections,
                                                                    ListOperation operation);
    static bool Shown(const Detail::Viewer& viewer, std::uint32_t owner,
                      CorvaneScannerHistory::IInfectedObject& detection);
    static bool Shown(const Detail::Viewer& viewer, std::uint32_t owner,
                      const CorvaneScannerHistory::DetectionFacts& detection);
    // Appends the records of `found` in order, as many as one reply's page holds (at least one).
    static void AppendPage(const CorvaneScannerHistory::IInfectedObjects::Objects& found,
                           std::vector<ScannerHistoryInfectedObject>& objects);
    // The report as the viewer is shown it: the paths not scanned it may not see left out, what it holds that the
    // viewer is not shown counted, and every detection counted by its fate.
    static ScannerHistoryReport Record(const Detail::Viewer& viewer, CorvaneScannerHistory::IReport& report);
    // The newest report of a scan of the caller's own or of the service's (scheduled and automatic scans, which
    // protect everyone), among those of `scanType` when it is given: what a user's home and tray judge by. With
    // `computerScansOfAnyone` a quick or full scan counts whoever ran it: it looked at the whole computer, every
    // user's files among it. A scan that did not run to its end counts only with `howeverEnded` (a stopped one, one
    // that gave way, ended early or failed): it is the caller's last scan, though it covered not all it was asked.
    boost::intrusive_ptr<CorvaneScannerHistory::IReport> NewestOwnOrServices(
        std::optional<CorvaneCommon::ScanType::Enum> scanType, bool computerScansOfAnyone = false,
        bool howeverEnded = false);
    std::uint32_t ReportOwner(std::uint64_t reportId) const;
    boost::intrusive_ptr<CorvaneScannerHistory::IReports> WritableReports() const;
    // The number of detections of a kind the caller may see: the module's own count (`count`) for an
    // administrator, those of `list` it may see for anyone else.
    std::uint64_t Count(std::uint64_t reportId, CountOperation count, ListOperation list);
    void List(std::uint64_t reportId, std::uint64_t offset, std::uint64_t limit,
              std::vector<ScannerHistoryInfectedObject>& objects, ListOperation operation);
    // Whether the report's scan ended 72 hours ago or more; an empty report, or an end time that cannot be read,
    // counts as old.
    bool Old(const boost::intrusive_ptr<CorvaneScannerHistory::IReport>& report);

    UniversalTime universalTime_;
    boost::signals2::scoped_connection allReportsDeleted_;
    boost::signals2::scoped_connection reportsDeleted_;
    boost::signals2::scoped_connection reportAdded_;
    boost::signals2::scoped_connection nonProcessedInfectedObjectsScanActionChanged_;
};

}  // namespace CorvaneServiceKernel

CORVANE_METHOD_GUARD_RULES(ScannerHistory)
