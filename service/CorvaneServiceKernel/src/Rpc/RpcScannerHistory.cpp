#include "Rpc/RpcScannerHistory.h"

#include "CorvaneScanner/IDirector.h"
#include "ExceptionHelper/Exception.h"
#include "FileSystemHelper/Descriptor.h"
#include "Logger/Log.h"
#include "Modules.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformHelpers/CorvaneCommon/StoreFailure.h"
#include "PlatformHelpers/CorvaneCommon/UserStores.h"
#include "RCF/Exception.h"
#include "Rpc/CallerFileCopy.h"
#include "Rpc/CallerIdentity.h"
#include "Rpc/CallerView.h"
#include "Rpc/ModuleRequired.h"
#include "Rpc/ProtectedChange.h"
#include "StringHelper/StringHelper.h"
#include "TimeHelper/Clock.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcScannerHistoryImplData>;

namespace {

static_assert(ScannerHistoryReport::ServiceStarter == CorvaneScanner::ServiceOwner &&
                  ScannerHistoryReport::UnknownStarter == CorvaneScannerHistory::IReport::UnknownOwner,
              "a report's starter is its owner as the scan history keeps it");

typedef RcfClient<IRpcScannerHistorySignal> Client;

const wchar_t* const Component = L"CorvaneServiceKernel";

// An action that leaves a detection where it is: None and Skip, and a number no action has, which the cleaner
// cannot carry out either.
bool LeavesTheThreat(CorvaneAntiMalwareEngine::ScanAction::Enum action) {
    return action == CorvaneAntiMalwareEngine::ScanAction::None ||
           action == CorvaneAntiMalwareEngine::ScanAction::Skip ||
           action < CorvaneAntiMalwareEngine::ScanAction::Default ||
           action > CorvaneAntiMalwareEngine::ScanAction::Skip;
}

// What one reply of a list holds at most (the scan history's page), so that no reply nears the frame limit (16 MiB)
// however large the store grows: a report of a scan of thousands of long paths once made every program's read of it
// fail. The kernel's own reads of the reports go a page at a time as well.
constexpr std::size_t PageRows = CorvaneCommon::BoundOf(CorvaneCommon::UserStore::ScanHistory).pageRows;
constexpr std::size_t PageBytes = CorvaneCommon::BoundOf(CorvaneCommon::UserStore::ScanHistory).pageBytes;

// The bytes a record takes on the wire, near enough for the page's bound: its texts and a margin for its numbers.
std::size_t WireSize(const ScannerHistoryInfectedObject& record) {
    return 64 + MethodRules::WireBytes(record.ObjectPath) + MethodRules::WireBytes(record.ExtraText) +
           MethodRules::WireBytes(record.ThreatName);
}

std::size_t WireSize(const ScannerHistoryReport& record) {
    std::size_t size = 256 + MethodRules::WireBytes(record.StartTime) + MethodRules::WireBytes(record.EndTime) +
                       MethodRules::WireBytes(record.Failure);
    for (const ScannerHistoryPathNotScanned& path : record.PathsNotScanned)
        size += 8 + MethodRules::WireBytes(path.Path) + MethodRules::WireBytes(path.Reason);
    return size;
}

// Whether a page that holds `rows` records of `bytes` takes one more of `size`: always a first one, whatever its size,
// so a reader that goes on from where a page ended never stops short.
bool PageTakes(std::size_t rows, std::size_t bytes, std::size_t size) {
    return rows == 0 || (rows < PageRows && bytes + size <= PageBytes);
}

// A detection moved to the quarantine whose path leads to a file again was restored since: nothing tells the
// report of a restore, and the path is empty while the file is in the quarantine.
bool Restored(CorvaneAntiMalwareEngine::ObjectStatus::Enum status, const std::wstring& path) {
    struct stat found {};
    return status == CorvaneAntiMalwareEngine::ObjectStatus::Moved &&
           ::lstat(StringHelper::ToNarrow(path).c_str(), &found) == 0;
}

ScannerHistoryFate::Enum FateOf(const CorvaneScannerHistory::DetectionFacts& facts) {
    return ScannerHistoryFate::Of(facts.Status, facts.Action, Restored(facts.Status, facts.Path),
                                  facts.ActionFailed != CorvaneScannerHistory::ActionFailedReason::Unknown);
}

// Every detection of the report, as QueryFacts reads them.
std::vector<CorvaneScannerHistory::DetectionFacts> AllFacts(CorvaneScannerHistory::IInfectedObjects& detections) {
    std::vector<CorvaneScannerHistory::DetectionFacts> facts;
    detections.QueryFacts(0, std::numeric_limits<std::uint64_t>::max(), facts);
    return facts;
}

ScannerHistoryReport WholeRecord(CorvaneScannerHistory::IReport& report) {
    ScannerHistoryReport record;
    record.Id = report.Id();
    record.ScanMode = report.ScanMode();
    record.ScanType = report.ScanType();
    record.StartTime = report.StartTime();
    record.EndTime = report.EndTime();
    record.NotReadableByCaller = report.NotReadableByCaller();
    record.End = static_cast<std::int32_t>(report.End());
    record.FilesScanned = report.FilesScanned();
    record.ArchivesNotOpened = report.ArchivesNotOpened();
    record.Failure = report.Failure();
    record.StartedBy = report.Owner();
    for (const CorvaneScannerHistory::PathNotScanned& path : report.PathsNotScanned())
        record.PathsNotScanned.push_back(ScannerHistoryPathNotScanned{
            path.path, CorvaneScannerHistory::NotScannedReason::ToString(path.reason), path.count});
    return record;
}

// The detection's parent containers and inner object are not carried; the record's fourth text names why the
// engine could not judge the object, when the scan recorded why, or else why the action chosen for it failed.
ScannerHistoryInfectedObject DetectionRecord(CorvaneScannerHistory::IInfectedObject& object) {
    ScannerHistoryInfectedObject record;
    record.Id = object.Id();
    record.ExtraText = CorvaneScannerHistory::NotJudgedReason::ToString(object.NotJudged());
    if (record.ExtraText.empty())
        record.ExtraText = CorvaneScannerHistory::ActionFailedReason::ToString(object.ActionFailed());
    record.ObjectType = object.ObjectType();
    record.ObjectPath = object.ObjectPath();
    record.ObjectStatus = object.ObjectStatus();
    record.ThreatType = object.ThreatType();
    record.ThreatName = object.ThreatName();
    record.ScanAction = object.ScanAction();
    if (record.ExtraText.empty() && Restored(record.ObjectStatus, record.ObjectPath)) record.ExtraText = L"Restored";
    return record;
}

// A folder of the service's own (mode 0700, in the data folder, which only the service may write) that holds the
// module's copy of a report until the caller's copy is made; it goes with everything in it.
class PrivateExportFolder {
  public:
    PrivateExportFolder() {
        std::string pattern = (CorvaneCommon::DataFolder() / "ReportExport.XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't create folder. Path: " + pattern +
                                                           ". Error: " + std::strerror(errno)));
        folder_ = pattern;
    }
    ~PrivateExportFolder() {
        ::unlink(File().c_str());
        ::rmdir(folder_.c_str());
    }
    PrivateExportFolder(const PrivateExportFolder&) = delete;
    PrivateExportFolder& operator=(const PrivateExportFolder&) = delete;

    std::string File() const { return folder_ + "/Report.xml"; }

  private:
    std::string folder_;
};

using FileSystemHelper::Descriptor;

}  // namespace

RpcScannerHistory::RpcScannerHistory()
    : universalTime_(
          [] { return TimeHelper::WholeSeconds(TimeHelper::ToUniversalTime(TimeHelper::Clock::System()->Now())); }) {}

RpcScannerHistory::~RpcScannerHistory() = default;

void RpcScannerHistory::SetUniversalTimeForTesting(UniversalTime universalTime) {
    universalTime_ = std::move(universalTime);
}

boost::intrusive_ptr<CorvaneScannerHistory::IReports> RpcScannerHistory::Reports() const {
    const boost::intrusive_ptr<CorvaneScannerHistory::IDirector> history =
        modules ? modules->ScannerHistory() : nullptr;
    return history ? history->Reports() : nullptr;
}

// A change needs the reports: a history kept closed refuses it with why (error 38), one that is not there answers
// that the feature is not running.
boost::intrusive_ptr<CorvaneScannerHistory::IReports> RpcScannerHistory::WritableReports() const {
    const boost::intrusive_ptr<CorvaneScannerHistory::IDirector> history =
        modules ? modules->ScannerHistory() : nullptr;
    if (history && !history->Reports() && !history->Closed().empty())
        throw RCF::Exception(RCF::RcfError_UserException, "the change was not stored: " + history->Closed());
    return Detail::Required(history ? history->Reports() : nullptr, "the scan history");
}

void RpcScannerHistory::AttachSignals() {
    const boost::intrusive_ptr<CorvaneScannerHistory::IDirector> history =
        modules ? modules->ScannerHistory() : nullptr;
    if (!history) return;
    const boost::intrusive_ptr<CorvaneScannerHistory::ISignals> signals = history->Signals();
    if (!signals) return;
    allReportsDeleted_ = signals->AllReportsDeleted(Detail::Relay(*this, [](RpcScannerHistory& self) {
        self.Emit<IRpcScannerHistorySignal::Method::AllReportsDeleted>(
            [](Client& client) { client.AllReportsDeleted(RCF::Oneway); });
    }));
    reportsDeleted_ = signals->ReportsDeleted(
        Detail::Relay(*this, [](RpcScannerHistory& self, const std::vector<std::uint64_t>& reportIds) {
            const std::vector<std::uint64_t> copy = reportIds;
            self.Emit<IRpcScannerHistorySignal::Method::ReportsDeleted>(
                [&copy](Client& client) { client.ReportsDeleted(RCF::Oneway, copy); });
        }));
    reportAdded_ = signals->ReportAdded(Detail::Relay(*this, [](RpcScannerHistory& self, std::uint64_t reportId) {
        self.Emit<IRpcScannerHistorySignal::Method::ReportAdded>(
            [reportId](Client& client) { client.ReportAdded(RCF::Oneway, reportId); });
    }));
    nonProcessedInfectedObjectsScanActionChanged_ = signals->NonProcessedInfectedObjectsScanActionChanged(Detail::Relay(
        *this, [](RpcScannerHistory& self, std::uint64_t reportId, CorvaneAntiMalwareEngine::ScanAction::Enum action) {
            self.Emit<IRpcScannerHistorySignal::Method::NonProcessedInfectedObjectsScanActionChanged>(
                [reportId, action](Client& client) {
                    client.NonProcessedInfectedObjectsScanActionChanged(RCF::Oneway, reportId, action);
                });
        }));
}

bool RpcScannerHistory::Initialized() { return modules && modules->ScannerHistory(); }

std::uint64_t RpcScannerHistory::ReportsCount() {
    const boost::intrusive_ptr<CorvaneScannerHistory::IReports> reports = Reports();
    return reports ? reports->Count() : 0;
}

bool RpcScannerHistory::Shown(const Detail::Viewer& viewer, std::uint32_t owner,
                              CorvaneScannerHistory::IInfectedObject& detection) {
    const CorvaneScannerHistory::FileIdentity identity = detection.Identity();
    return viewer.MaySeeDetection(owner, StringHelper::ToNarrow(detection.ObjectPath()), identity.Device,
                                  identity.Inode);
}

bool RpcScannerHistory::Shown(const Detail::Viewer& viewer, std::uint32_t owner,
                              const CorvaneScannerHistory::DetectionFacts& detection) {
    return viewer.MaySeeDetection(owner, StringHelper::ToNarrow(detection.Path), detection.Device, detection.Inode);
}

ScannerHistoryReport RpcScannerHistory::Record(const Detail::Viewer& viewer, CorvaneScannerHistory::IReport& report) {
    ScannerHistoryReport record = WholeRecord(report);
    // What the program of another user following the run heard when it failed.
    if (!record.Failure.empty()) record.Failure = viewer.FailureOfRun(report.Owner(), record.Failure);
    const bool everything = viewer.SeesEverything();
    if (!everything) {
        const std::size_t paths = record.PathsNotScanned.size();
        record.PathsNotScanned.erase(std::remove_if(record.PathsNotScanned.begin(), record.PathsNotScanned.end(),
                                                    [&viewer](const ScannerHistoryPathNotScanned& path) {
                                                        return !viewer.MaySeeNotScanned(
                                                            StringHelper::ToNarrow(path.Path), path.Reason);
                                                    }),
                                     record.PathsNotScanned.end());
        record.PathsNotShown = paths - record.PathsNotScanned.size();
    }
    // Each detection counted once by its fate. A hidden object the engine could not judge (recorded with action
    // None) is one more the caller could not read; every other hidden one is a threat the caller is told of, and what
    // became of it, never named.
    const boost::intrusive_ptr<CorvaneScannerHistory::IInfectedObjects> detections = report.InfectedObjects();
    if (!detections) return record;
    const std::uint32_t owner = everything ? 0 : report.Owner();
    for (const CorvaneScannerHistory::DetectionFacts& facts : AllFacts(*detections)) {
        const ScannerHistoryFate::Enum fate = FateOf(facts);
        if (everything || Shown(viewer, owner, facts)) {
            if (fate == ScannerHistoryFate::NotJudged) {
                ++record.NotJudged;
                if (facts.NotJudged == CorvaneScannerHistory::NotJudgedReason::EngineFailed) ++record.NotJudgedByEngine;
            } else
                record.Fates.Add(fate);
        } else if (facts.Action == CorvaneAntiMalwareEngine::ScanAction::None) {
            ++record.NotReadableByCaller;
        } else {
            ++record.ThreatsNotShown;
            record.NotShownFates.Add(fate);
        }
    }
    return record;
}

void RpcScannerHistory::QueryReports(std::uint64_t offset, std::uint64_t limit,
                                     std::vector<ScannerHistoryReport>& reports) {
    const boost::intrusive_ptr<CorvaneScannerHistory::IReports> store = Reports();
    if (!store) return;
    std::vector<boost::intrusive_ptr<CorvaneScannerHistory::IReport>> found;
    store->Query(offset, std::min<std::uint64_t>(limit, PageRows), found);
    const Detail::Viewer viewer = Detail::CurrentViewer();
    std::size_t rows = 0;
    std::size_t bytes = 0;
    for (const boost::intrusive_ptr<CorvaneScannerHistory::IReport>& report : found) {
        if (!report) continue;
        ScannerHistoryReport record = Record(viewer, *report);
        const std::size_t size = WireSize(record);
        if (!PageTakes(rows, bytes, size)) break;
        ++rows;
        bytes += size;
        reports.push_back(std::move(record));
    }
}

void RpcScannerHistory::QueryReport(std::uint64_t reportId, ScannerHistoryReport& report) {
    const boost::intrusive_ptr<CorvaneScannerHistory::IReports> reports = Reports();
    if (!reports) return;
    if (const boost::intrusive_ptr<CorvaneScannerHistory::IReport> found = reports->Find(reportId))
        report = Record(Detail::CurrentViewer(), *found);
}

boost::intrusive_ptr<CorvaneScannerHistory::IReport> RpcScannerHistory::NewestOwnOrServices(
    std::optional<CorvaneCommon::ScanType::Enum> scanType, bool computerScansOfAnyone, bool howeverEnded) {
    const boost::intrusive_ptr<CorvaneScannerHistory::IReports> reports = Reports();
    if (!reports) return nullptr;
    const std::uint32_t caller = Detail::CurrentCaller().uid;
    // The scanner's own runs (scheduled, automatic) are the service's; they protect every user.
    const std::uint32_t service = CorvaneScanner::ServiceOwner;
    const auto counts = [&](const boost::intrusive_ptr<CorvaneScannerHistory::IReport>& report) {
        if (!report || (scanType && report->ScanType() != *scanType)) return false;
        if (computerScansOfAnyone && (report->ScanType() == CorvaneCommon::ScanType::Quick ||
                                      report->ScanType() == CorvaneCommon::ScanType::Full))
            return true;
        // A report from before owners were kept is nobody's in particular: it counts as the service's.
        const std::uint32_t owner = report->Owner();
        return owner == caller || owner == service || owner == CorvaneScannerHistory::IReport::UnknownOwner;
    };
    // The store's own Newest is the newest of all users' (the finished scan of the highest id that was not stopped);
    // when it is another user's, the caller's and the service's are looked for among all, as Newest picks. However
    // they ended, every finished report is looked at.
    if (!howeverEnded) {
        const boost::intrusive_ptr<CorvaneScannerHistory::IReport> newest =
            scanType ? reports->Newest(*scanType) : reports->Newest();
        if (!newest || counts(newest)) return newest;
    }
    constexpr std::uint64_t Page = PageRows;
    boost::intrusive_ptr<CorvaneScannerHistory::IReport> best;
    for (std::uint64_t offset = 0;; offset += Page) {
        std::vector<boost::intrusive_ptr<CorvaneScannerHistory::IReport>> found;
        reports->Query(offset, Page, found);
        for (const auto& report : found) {
            if (!counts(report) || report->EndTime().empty() ||
                (!howeverEnded && (report->End() == CorvaneScannerHistory::ScanEnd::Stopped ||
                                   report->End() == CorvaneScannerHistory::ScanEnd::GaveWay)))
                continue;
            if (!best || report->Id() > best->Id()) best = report;
        }
        if (found.size() < Page) break;
    }
    return best;
}

// The report a program's summary shows: while a report of the caller's own scan holds threats that wait, the newest
// such one, however many other users' scans came after it; otherwise the newest of the caller's own scans and the
// service's, however it ended (stopped, stopped for another scan, ended early or failed: the summary tells that it
// did not run to its end, and a program that follows its own scan finds that scan's end here): another user's scan
// is not this user's last scan.
bool RpcScannerHistory::LastReportId(std::uint64_t& reportId) {
    const boost::intrusive_ptr<CorvaneScannerHistory::IReports> reports = Reports();
    if (!reports) return false;
    if (const boost::intrusive_ptr<CorvaneScanner::IDirector> scanner = modules->Scanner()) {
        const Detail::CallerIdentity caller = Detail::CurrentCaller();
        if (const std::uint64_t waiting = WaitingFor(caller, scanner->WaitingReportsOf(caller.uid), *reports)) {
            reportId = waiting;
            return true;
        }
    }
    const boost::intrusive_ptr<CorvaneScannerHistory::IReport> newest = NewestOwnOrServices(std::nullopt, false, true);
    if (!newest) return false;
    reportId = newest->Id();
    return true;
}

std::uint64_t RpcScannerHistory::WaitingFor(const Detail::CallerIdentity& caller,
                                            const std::vector<std::uint64_t>& waiting,
                                            CorvaneScannerHistory::IReports& reports) {
    if (waiting.empty()) return 0;
    const Detail::Viewer viewer(caller);
    if (viewer.SeesEverything()) return waiting.back();
    // Programs ask for the state often: one detection the caller is shown settles a report.
    for (auto id = waiting.rbegin(); id != waiting.rend(); ++id) {
        const boost::intrusive_ptr<CorvaneScannerHistory::IReport> report = reports.Find(*id);
        const boost::intrusive_ptr<CorvaneScannerHistory::IInfectedObjects> detections =
            report ? report->InfectedObjects() : nullptr;
        if (!detections) continue;
        CorvaneScannerHistory::IInfectedObjects::Objects pending;
        detections->QueryNonProcessed(0, std::numeric_limits<std::uint64_t>::max(), pending);
        const std::uint32_t owner = report->Owner();
        if (std::any_of(pending.begin(), pending.end(),
                        [&](const auto& object) { return object && Shown(viewer, owner, *object); }))
            return *id;
    }
    return 0;
}

boost::intrusive_ptr<CorvaneScannerHistory::IInfectedObjects> RpcScannerHistory::Detections(
    std::uint64_t reportId) const {
    const boost::intrusive_ptr<CorvaneScannerHistory::IReports> reports = Reports();
    const boost::intrusive_ptr<CorvaneScannerHistory::IReport> report = reports ? reports->Find(reportId) : nullptr;
    return report ? report->InfectedObjects() : nullptr;
}

std::uint32_t RpcScannerHistory::ReportOwner(std::uint64_t reportId) const {
    const boost::intrusive_ptr<CorvaneScannerHistory::IReports> reports = Reports();
    const boost::intrusive_ptr<CorvaneScannerHistory::IReport> report = reports ? reports->Find(reportId) : nullptr;
    return report ? report->Owner() : CorvaneScannerHistory::IReport::UnknownOwner;
}

// A detection of another user's scan is shown by what the scan recorded: the file it found, while the path still
// names that file and the viewer could read it there.
CorvaneScannerHistory::IInfectedObjects::Objects RpcScannerHistory::Visible(
    const Detail::Viewer& viewer, std::uint32_t owner, CorvaneScannerHistory::IInfectedObjects& detections,
    ListOperation operation) {
    CorvaneScannerHistory::IInfectedObjects::Objects all;
    (detections.*operation)(0, std::numeric_limits<std::uint64_t>::max(), all);
    CorvaneScannerHistory::IInfectedObjects::Objects visible;
    for (const boost::intrusive_ptr<CorvaneScannerHistory::IInfectedObject>& object : all)
        if (object && Shown(viewer, owner, *object)) visible.push_back(object);
    return visible;
}

std::uint64_t RpcScannerHistory::Count(std::uint64_t reportId, CountOperation count, ListOperation list) {
    const boost::intrusive_ptr<CorvaneScannerHistory::IInfectedObjects> detections = Detections(reportId);
    if (!detections) return 0;
    const Detail::Viewer viewer = Detail::CurrentViewer();
    return viewer.SeesEverything() ? ((*detections).*count)()
                                   : Visible(viewer, ReportOwner(reportId), *detections, list).size();
}

void RpcScannerHistory::List(std::uint64_t reportId, std::uint64_t offset, std::uint64_t limit,
                             std::vector<ScannerHistoryInfectedObject>& objects, ListOperation operation) {
    const boost::intrusive_ptr<CorvaneScannerHistory::IInfectedObjects> detections = Detections(reportId);
    if (!detections) return;
    const std::uint64_t wanted = std::min<std::uint64_t>(limit, PageRows);
    CorvaneScannerHistory::IInfectedObjects::Objects found;
    const Detail::Viewer viewer = Detail::CurrentViewer();
    if (viewer.SeesEverything() && operation == &CorvaneScannerHistory::IInfectedObjects::QueryTotal) {
        detections->QueryTotal(offset, wanted, found);
    } else {
        // A page of what the caller may see, so its pages neither skip nor repeat its own detections. The module's
        // lists of one kind give every object of the kind whatever their offset and limit: the page is cut here.
        CorvaneScannerHistory::IInfectedObjects::Objects all;
        if (viewer.SeesEverything())
            ((*detections).*operation)(0, std::numeric_limits<std::uint64_t>::max(), all);
        else
            all = Visible(viewer, ReportOwner(reportId), *detections, operation);
        for (std::uint64_t index = offset; index < all.size() && index - offset < wanted; ++index)
            found.push_back(all[index]);
    }
    AppendPage(found, objects);
}

void RpcScannerHistory::AppendPage(const CorvaneScannerHistory::IInfectedObjects::Objects& found,
                                   std::vector<ScannerHistoryInfectedObject>& objects) {
    std::size_t rows = 0;
    std::size_t bytes = 0;
    for (const boost::intrusive_ptr<CorvaneScannerHistory::IInfectedObject>& object : found) {
        if (!object) continue;
        ScannerHistoryInfectedObject record = DetectionRecord(*object);
        const std::size_t size = WireSize(record);
        if (!PageTakes(rows, bytes, size)) break;
        ++rows;
        bytes += size;
        objects.push_back(std::move(record));
    }
}

void RpcScannerHistory::QueryInfectedObjectsByFate(std::uint64_t reportId, std::uint32_t fates, std::uint64_t offset,
                                                   std::uint64_t limit,
                                                   std::vector<ScannerHistoryInfectedObject>& objects) {
    const boost::intrusive_ptr<CorvaneScannerHistory::IInfectedObjects> detections = Detections(reportId);
    if (!detections) return;
    const Detail::Viewer viewer = Detail::CurrentViewer();
    const bool everything = viewer.SeesEverything();
    const std::uint32_t owner = everything ? 0 : ReportOwner(reportId);
    // A page of the detections of those fates the caller is shown, so its pages neither skip nor repeat any.
    // The pages go by path, numbers by their value as a file manager orders names: the scan records the objects in
    // the order its workers found them, and a program showing a page cannot order what it has not read.
    const std::uint64_t wanted = std::min<std::uint64_t>(limit, PageRows);
    std::vector<CorvaneScannerHistory::DetectionFacts> listed;
    for (CorvaneScannerHistory::DetectionFacts& facts : AllFacts(*detections))
        if ((FateOf(facts) & fates) != 0 && (everything || Shown(viewer, owner, facts)))
            listed.push_back(std::move(facts));
    std::stable_sort(
        listed.begin(), listed.end(),
        [](const CorvaneScannerHistory::DetectionFacts& left, const CorvaneScannerHistory::DetectionFacts& right) {
            return StringHelper::NaturalLess(left.Path, right.Path);
        });
    CorvaneScannerHistory::IInfectedObjects::Objects found;
    for (std::uint64_t place = offset; place < listed.size() && found.size() < wanted; ++place)
        if (const boost::intrusive_ptr<CorvaneScannerHistory::IInfectedObject> object =
                detections->Find(listed[place].Id))
            found.push_back(object);
    AppendPage(found, objects);
}

// Each path once, over every listed report, as the programs' judgement counted them from the rows.
std::uint64_t RpcScannerHistory::RemainingThreatsCount() {
    const boost::intrusive_ptr<CorvaneScannerHistory::IReports> reports = Reports();
    if (!reports) return 0;
    const Detail::Viewer viewer = Detail::CurrentViewer();
    const bool everything = viewer.SeesEverything();
    std::set<std::wstring> remaining;
    constexpr std::uint64_t Page = PageRows;
    for (std::uint64_t offset = 0;; offset += Page) {
        std::vector<boost::intrusive_ptr<CorvaneScannerHistory::IReport>> found;
        reports->Query(offset, Page, found);
        for (const boost::intrusive_ptr<CorvaneScannerHistory::IReport>& report : found) {
            const boost::intrusive_ptr<CorvaneScannerHistory::IInfectedObjects> detections =
                report ? report->InfectedObjects() : nullptr;
            if (!detections) continue;
            const std::uint32_t owner = everything ? 0 : report->Owner();
            for (const CorvaneScannerHistory::DetectionFacts& facts : AllFacts(*detections)) {
                const ScannerHistoryFate::Enum fate = FateOf(facts);
                if (fate != ScannerHistoryFate::Waiting && fate != ScannerHistoryFate::Failed) continue;
                if (remaining.count(facts.Path) != 0 || !(everything || Shown(viewer, owner, facts))) continue;
                struct stat status {};
                if (::lstat(StringHelper::ToNarrow(facts.Path).c_str(), &status) == 0) remaining.insert(facts.Path);
            }
        }
        if (found.size() < Page) break;
    }
    return remaining.size();
}

std::uint64_t RpcScannerHistory::TotalInfectedObjectsCount(std::uint64_t reportId) {
    return Count(reportId, &CorvaneScannerHistory::IInfectedObjects::TotalCount,
                 &CorvaneScannerHistory::IInfectedObjects::QueryTotal);
}

void RpcScannerHistory::QueryTotalInfectedObjects(std::uint64_t reportId, std::uint64_t offset, std::uint64_t limit,
                                                  std::vector<ScannerHistoryInfectedObject>& objects) {
    List(reportId, offset, limit, objects, &CorvaneScannerHistory::IInfectedObjects::QueryTotal);
}

std::uint64_t RpcScannerHistory::NonProcessedInfectedObjectsCount(std::uint64_t reportId) {
    return Count(reportId, &CorvaneScannerHistory::IInfectedObjects::NonProcessedCount,
                 &CorvaneScannerHistory::IInfectedObjects::QueryNonProcessed);
}

void RpcScannerHistory::QueryNonProcessedInfectedObjects(std::uint64_t reportId, std::uint64_t offset,
                                                         std::uint64_t limit,
                                                         std::vector<ScannerHistoryInfectedObject>& objects) {
    List(reportId, offset, limit, objects, &CorvaneScannerHistory::IInfectedObjects::QueryNonProcessed);
}

std::uint64_t RpcScannerHistory::IgnoredInfectedObjectsCount(std::uint64_t reportId) {
    return Count(reportId, &CorvaneScannerHistory::IInfectedObjects::IgnoredCount,
                 &CorvaneScannerHistory::IInfectedObjects::QueryIgnored);
}

void RpcScannerHistory::QueryIgnoredInfectedObjects(std::uint64_t reportId, std::uint64_t offset, std::uint64_t limit,
                                                    std::vector<ScannerHistoryInfectedObject>& objects) {
    List(reportId, offset, limit, objects, &CorvaneScannerHistory::IInfectedObjects::QueryIgnored);
}

std::uint64_t RpcScannerHistory::QuarantinedInfectedObjectsCount(std::uint64_t reportId) {
    return Count(reportId, &CorvaneScannerHistory::IInfectedObjects::QuarantinedCount,
                 &CorvaneScannerHistory::IInfectedObjects::QueryQuarantined);
}

void RpcScannerHistory::QueryQuarantinedInfectedObjects(std::uint64_t reportId, std::uint64_t offset,
                                                        std::uint64_t limit,
                                                        std::vector<ScannerHistoryInfectedObject>& objects) {
    List(reportId, offset, limit, objects, &CorvaneScannerHistory::IInfectedObjects::QueryQuarantined);
}

std::uint64_t RpcScannerHistory::FailedInfectedObjectsCount(std::uint64_t reportId) {
    return Count(reportId, &CorvaneScannerHistory::IInfectedObjects::FailedCount,
                 &CorvaneScannerHistory::IInfectedObjects::QueryFailed);
}

void RpcScannerHistory::QueryFailedInfectedObjects(std::uint64_t reportId, std::uint64_t offset, std::uint64_t limit,
                                                   std::vector<ScannerHistoryInfectedObject>& objects) {
    List(reportId, offset, limit, objects, &CorvaneScannerHistory::IInfectedObjects::QueryFailed);
}

std::uint64_t RpcScannerHistory::DeletedInfectedObjectsCount(std::uint64_t reportId) {
    return Count(reportId, &CorvaneScannerHistory::IInfectedObjects::DeletedCount,
                 &CorvaneScannerHistory::IInfectedObjects::QueryDeleted);
}

void RpcScannerHistory::QueryDeletedInfectedObjects(std::uint64_t reportId, std::uint64_t offset, std::uint64_t limit,
                                                    std::vector<ScannerHistoryInfectedObject>& objects) {
    List(reportId, offset, limit, objects, &CorvaneScannerHistory::IInfectedObjects::QueryDeleted);
}

std::uint64_t RpcScannerHistory::DisinfectedObjectsCount(std::uint64_t reportId) {
    return Count(reportId, &CorvaneScannerHistory::IInfectedObjects::DisinfectedCount,
                 &CorvaneScannerHistory::IInfectedObjects::QueryDisinfected);
}

void RpcScannerHistory::QueryDisinfectedObjects(std::uint64_t reportId, std::uint64_t offset, std::uint64_t limit,
                                                std::vector<ScannerHistoryInfectedObject>& objects) {
    List(reportId, offset, limit, objects, &CorvaneScannerHistory::IInfectedObjects::QueryDisinfected);
}

bool RpcScannerHistory::MayChooseForDetection(const Detail::CallerIdentity& caller, std::uint64_t infectedObjectId,
                                              CorvaneAntiMalwareEngine::ScanAction::Enum action) {
    if (LeavesTheThreat(action)) return false;
    const boost::intrusive_ptr<CorvaneScannerHistory::IReports> reports = Reports();
    const boost::intrusive_ptr<CorvaneScannerHistory::IReport> report =
        reports ? reports->FindByInfectedObjectId(infectedObjectId) : nullptr;
    // No such detection: the call changes nothing.
    if (!report) return true;
    if (report->Owner() != caller.uid) return false;
    const boost::intrusive_ptr<CorvaneScannerHistory::IInfectedObjects> objects = report->InfectedObjects();
    const boost::intrusive_ptr<CorvaneScannerHistory::IInfectedObject> object =
        objects ? objects->Find(infectedObjectId) : nullptr;
    // A detection the owner is not shown (a file its scan of the machine's lists read as the service) waits for an
    // administrator: its owner chooses nothing for it.
    return !object || Shown(Detail::Viewer(caller), report->Owner(), *object);
}

bool RpcScannerHistory::MayChooseForReport(const Detail::CallerIdentity& caller, std::uint64_t reportId,
                                           CorvaneAntiMalwareEngine::ScanAction::Enum action) {
    if (LeavesTheThreat(action)) return false;
    const boost::intrusive_ptr<CorvaneScannerHistory::IReports> reports = Reports();
    const boost::intrusive_ptr<CorvaneScannerHistory::IReport> report = reports ? reports->Find(reportId) : nullptr;
    return !report || report->Owner() == caller.uid;
}

void RpcScannerHistory::InfectedObjectScanAction(std::uint64_t infectedObjectId,
                                                 CorvaneAntiMalwareEngine::ScanAction::Enum action) {
    const auto reports = WritableReports();
    const boost::intrusive_ptr<CorvaneScannerHistory::IReport> report =
        reports->FindByInfectedObjectId(infectedObjectId);
    const boost::intrusive_ptr<CorvaneScannerHistory::IInfectedObjects> objects =
        report ? report->InfectedObjects() : nullptr;
    const boost::intrusive_ptr<CorvaneScannerHistory::IInfectedObject> object =
        objects ? objects->Find(infectedObjectId) : nullptr;
    if (!object) throw std::invalid_argument("the scan history holds no such detection");
    // An object the engine could not judge is no threat: it takes no action, so nothing ever reads it as one.
    const CorvaneAntiMalwareEngine::ObjectStatus::Enum status = object->ObjectStatus();
    if ((status == CorvaneAntiMalwareEngine::ObjectStatus::ScanFailed ||
         status == CorvaneAntiMalwareEngine::ObjectStatus::PasswordProtected) &&
        object->ScanAction() == CorvaneAntiMalwareEngine::ScanAction::None) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneServiceKernel::RpcScannerHistory::InfectedObjectScanAction",
                             Logger::LevelInfo, L"Not judged, no action set. Id: " << infectedObjectId);
        return;
    }
    object->ScanAction(action);
    // The object tells no failure by itself: an action that is not stored is the caller's error, and no program
    // hears of it.
    if (object->WriteFailed()) throw std::runtime_error("the action could not be stored: " + object->WriteFailure());
    // The module raises nothing for one detection's change: this callback is the programs' only notice of it.
    Emit<IRpcScannerHistorySignal::Method::InfectedObjectScanActionChanged>([infectedObjectId, action](Client& client) {
        client.InfectedObjectScanActionChanged(RCF::Oneway, infectedObjectId, action);
    });
}

// The owner's choice for the whole report leaves the detections it is not shown as they were: those wait for an
// administrator.
void RpcScannerHistory::NonProcessedInfectedObjectsScanAction(std::uint64_t reportId,
                                                              CorvaneAntiMalwareEngine::ScanAction::Enum action) {
    const auto reports = WritableReports();
    const boost::intrusive_ptr<CorvaneScannerHistory::IReport> report = reports->Find(reportId);
    const boost::intrusive_ptr<CorvaneScannerHistory::IInfectedObjects> objects =
        report ? report->InfectedObjects() : nullptr;
    if (!objects) throw std::invalid_argument("the scan history holds no such report");
    const Detail::Viewer viewer = Detail::CurrentViewer();
    if (viewer.SeesEverything()) return objects->NonProcessedAction(action);
    for (const boost::intrusive_ptr<CorvaneScannerHistory::IInfectedObject>& object :
         Visible(viewer, report->Owner(), *objects, &CorvaneScannerHistory::IInfectedObjects::QueryNonProcessed)) {
        object->ScanAction(action);
        if (object->WriteFailed())
            throw std::runtime_error("the actions could not be stored: " + object->WriteFailure());
    }
}

bool RpcScannerHistory::RebootNeeded(std::uint64_t reportId) {
    const boost::intrusive_ptr<CorvaneScannerHistory::IReports> reports = Reports();
    if (!reports) return false;
    const boost::intrusive_ptr<CorvaneScannerHistory::IReport> report = reports->Find(reportId);
    return report && report->RebootNeeded();
}

bool RpcScannerHistory::Old(const boost::intrusive_ptr<CorvaneScannerHistory::IReport>& report) {
    if (!report) return true;
    try {
        const std::string endTime = StringHelper::ToNarrow(report->EndTime());
        const boost::posix_time::ptime end = boost::posix_time::from_iso_string(endTime);
        if (end.is_special()) throw std::invalid_argument("Not a time: " + endTime);
        const boost::posix_time::ptime now = universalTime_();
        return (now - end).hours() >= 72;
    } catch (const std::exception& error) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneServiceKernel::RpcScannerHistory::Old", Logger::LevelError,
                             StringHelper::ToWide(error.what()));
        return true;
    }
}

bool RpcScannerHistory::SystemScanOld() {
    const boost::intrusive_ptr<CorvaneScannerHistory::IReports> reports = Reports();
    if (!reports) return false;
    if (!Old(reports->Newest(CorvaneCommon::ScanType::Quick))) return false;
    return Old(reports->Newest(CorvaneCommon::ScanType::Full));
}

// The caller's own last scan (or the service's), or the last quick or full scan of anyone's: another user's custom
// scan is not this user's, but a scan of the whole computer covered this user's files too.
std::wstring RpcScannerHistory::LastScan() {
    const boost::intrusive_ptr<CorvaneScannerHistory::IReport> newest = NewestOwnOrServices(std::nullopt, true);
    return newest ? newest->EndTime() : std::wstring();
}

std::wstring RpcScannerHistory::LastScan(CorvaneCommon::ScanType::Enum scanType) {
    const boost::intrusive_ptr<CorvaneScannerHistory::IReport> newest = NewestOwnOrServices(scanType, true);
    return newest ? newest->EndTime() : std::wstring();
}

// A failed export answers an error, so the program never tells its user the report was saved when it was not;
// the caller's file is then as it was.
void RpcScannerHistory::ExportReport(std::uint64_t reportId, const std::wstring& path) {
    const boost::intrusive_ptr<CorvaneScannerHistory::IReports> reports = Reports();
    if (!reports) throw RCF::Exception(RCF::RcfError_UserException, "The scan history is not available");
    const Detail::CallerIdentity caller = Detail::CurrentCaller();
    // The export names what the caller is shown of the report, and counts the rest.
    const Detail::Viewer viewer(caller);
    const std::uint32_t owner = ReportOwner(reportId);
    CorvaneScannerHistory::IReports::Shown shown;
    if (!viewer.SeesEverything())
        shown = [&viewer, owner](CorvaneScannerHistory::IInfectedObject& object) {
            return Shown(viewer, owner, object);
        };
    const std::string destination = StringHelper::ToNarrow(path);
    std::string failure;
    try {
        // The module writes the file as the service; it does so only inside the service's own folder, and puts
        // it there only once it is written in whole. What fails there is the data folder's, told as such.
        std::optional<PrivateExportFolder> folder;
        try {
            folder.emplace();
            reports->Export(reportId, folder->File(), shown);
        } catch (const std::exception& error) {
            throw CorvaneCommon::StoreWriteFailed("the report could not be exported", error);
        }
        const Descriptor report(::open(folder->File().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        // No file: the module had nothing to write (no such report), and logged so.
        if (report.Get() < 0)
            failure = "the report could not be exported: there is no such report";
        else
            Detail::CopyFileAsCaller(caller, report.Get(), destination);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (failure.empty()) return;
    CORVANE_LOG(Component, Logger::LevelError,
                L"Couldn't export report. Id: " << reportId << L". " << StringHelper::ToWide(failure));
    throw RCF::Exception(RCF::RcfError_UserException, failure);
}

void RpcScannerHistory::DeleteReports(const std::vector<std::uint64_t>& reportIds) {
    WritableReports()->Delete(reportIds);
}

void RpcScannerHistory::DeleteAllReports() { WritableReports()->DeleteAll(); }

}  // namespace CorvaneServiceKernel
