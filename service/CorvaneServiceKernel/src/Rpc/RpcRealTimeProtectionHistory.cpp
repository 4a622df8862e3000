/*
 * Answers remote queries about the real-time protection history and relays the module's signals,
 * showing each caller only what it may see. A query fetches the director afresh, takes the current
 * viewer and, unless that viewer sees everything, works out from a record's detail which owner and
 * which path open it. The RecordAdded relay uses the same rule through WhoIsShown and ShownBy, so
 * a record announced to a user is judged as it is in that user's pages. The object keeps no
 * records of its own; its only state here is the module pointer and the three signal connections.
 */
#include "Rpc/RpcRealTimeProtectionHistory.h"

#include "Modules.h"
#include "Rpc/CallerIdentity.h"
#include "Rpc/CallerView.h"
#include "Rpc/ModuleRequired.h"
#include "Rpc/ProtectedChange.h"
#include "StringHelper/StringHelper.h"

#include <algorithm>
#include <limits>

namespace CorvaneServiceKernel {

// Pairs with the extern template declaration in the header: units that include it generate no code
// for this base and link against the instantiation made here.
template class Detail::SignalsEmiterImpl<RpcRealTimeProtectionHistoryImplData>;

namespace {

typedef RcfClient<IRpcRealTimeProtectionHistorySignal> Client;

// The module's ids are 64-bit; a program's 32-bit id keeps its sign, as the module expects.
std::uint64_t Widened(std::int32_t id) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(id)); }

// The module's lookup of one detail type, false and the object untouched without the module.
template <class Object>
bool Find(const boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector>& director, std::int32_t id,
          Object& object) {
    // Without a director the lookup stops before the call. An id of -1 reaches the module as
    // 0xFFFFFFFFFFFFFFFF, not as 0x00000000FFFFFFFF.
    return director && director->QueryObject(Widened(id), object);
}

// The file a detail names: the detected file, or the image of the process the behaviour engine judged.
std::string NamedFile(const CorvaneRealTimeProtectionHistory::RTPInfectedObject& object) {
    return StringHelper::ToNarrow(object.ObjectPath);
}
// Serves both behaviour engine types, which carry ImagePath. For RTPInfectedObject overload
// resolution prefers the plain function above, so a new detail type without ImagePath needs an
// overload of its own.
template <class Process>
std::string NamedFile(const Process& process) {
    return StringHelper::ToNarrow(process.ImagePath);
}

// Whether the caller may see the detail: the file it names, or the owner of a summary of detections.
bool MaySee(const Detail::Viewer& viewer, const boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector>&,
            std::int32_t, const CorvaneRealTimeProtectionHistory::AvcEngineExploit& exploit) {
    return viewer.MaySeePath(NamedFile(exploit));
}
bool MaySee(const Detail::Viewer& viewer, const boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector>&,
            std::int32_t, const CorvaneRealTimeProtectionHistory::AvcEngineInfectedProcess& process) {
    return viewer.MaySeePath(NamedFile(process));
}
bool MaySee(const Detail::Viewer& viewer,
            const boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector>& director, std::int32_t id,
            const CorvaneRealTimeProtectionHistory::RTPInfectedObject& object) {
    // ShownOf dereferences the director unchecked; FindFor gets here only after Find succeeded,
    // which implies there is one.
    return RpcRealTimeProtectionHistory::ShownOf(director, id, object).To(viewer);
}

// The detail for a caller who may see it; false for any other, as for a detail there is not.
template <class Object>
bool FindFor(const Detail::Viewer& viewer,
             const boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector>& director, std::int32_t id,
             Object& object) {
    // The lookup fills a local first, so a refused caller's object stays untouched and carries
    // nothing of the hidden detail.
    Object found;
    if (!Find(director, id, found)) return false;
    if (!viewer.SeesEverything() && !MaySee(viewer, director, id, found)) return false;
    object = std::move(found);
    return true;
}

}  // namespace

RpcRealTimeProtectionHistory::RpcRealTimeProtectionHistory() = default;

RpcRealTimeProtectionHistory::~RpcRealTimeProtectionHistory() = default;

boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector> RpcRealTimeProtectionHistory::Director() const {
    // Null as long as no modules are set or they hold no such module; callers test the result each
    // time instead of keeping it.
    return modules ? modules->RealTimeProtectionHistory() : nullptr;
}

void RpcRealTimeProtectionHistory::AttachSignals() {
    const boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector> director = Director();
    if (!director) return;
    const boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::ISignals> signals = director->Signals();
    if (!signals) return;
    // Assigning to a scoped_connection disconnects the one it held, so attaching again does not
    // deliver a signal twice. The early returns above leave earlier connections as they were.
    recordAdded_ = signals->RecordAdded(Detail::Relay(
        *this, [](RpcRealTimeProtectionHistory& self, const CorvaneRealTimeProtectionHistory::Record& record) {
            // Worked out once per record, not once per program, since it may query the module for
            // the detail. Both lambdas hold references to locals of this handler and may run only
            // while it does.
            const ShownBy shown = self.WhoIsShown(record);
            self.EmitSignalTo([&shown](const Detail::Viewer& viewer) { return shown.To(viewer); },
                              [&record](Client& client) { client.RecordAdded(RCF::Oneway, record); });
        }));
    // Relayed without a viewer filter: the message carries ids alone, no path and no owner.
    recordsDeleted_ = signals->RecordsDeleted(
        Detail::Relay(*this, [](RpcRealTimeProtectionHistory& self, const std::vector<std::int32_t>& ids) {
            self.EmitSignalIf([&ids](Client& client) { client.RecordsDeleted(RCF::Oneway, ids); });
        }));
    recordsCleared_ = signals->RecordsCleared(Detail::Relay(*this, [](RpcRealTimeProtectionHistory& self) {
        self.EmitSignalIf([](Client& client) { client.RecordsCleared(RCF::Oneway); });
    }));
}

bool RpcRealTimeProtectionHistory::Initialized() { return !!Director(); }

bool RpcRealTimeProtectionHistory::ShownBy::To(const Detail::Viewer& viewer) const {
    if (viewer.SeesEverything()) return true;
    // Either ground is enough. With both empty the answer is false, which leaves the record to
    // viewers who see everything.
    return (owner && viewer.IsUser(*owner)) || (path && viewer.MaySeePath(*path));
}

RpcRealTimeProtectionHistory::ShownBy RpcRealTimeProtectionHistory::ShownOf(
    const boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector>& director, std::int32_t id,
    const CorvaneRealTimeProtectionHistory::RTPInfectedObject& object) {
    namespace History = CorvaneRealTimeProtectionHistory;
    ShownBy shown;
    // The director must not be null here. A summary and a single detection have separate owner
    // lookups: a summary owned by user 1000 ends with owner 1000 and no path, so among ordinary
    // users only 1000 is shown it.
    const std::uint32_t owner =
        object.Summary ? director->SummaryOwner(Widened(id)) : director->DetectionOwner(Widened(id));
    // UnknownOwner is a marker, not a user; stored as an owner it would be compared with real user
    // ids.
    if (owner != History::IDirector::UnknownOwner) shown.owner = owner;
    // A name from another mount namespace leads to another file here, or none: the detection is its owner's alone,
    // never the user's whose file the name happens to match. A record without a name counts its owner's files.
    if (!object.Summary && !object.OtherNamespace && !object.ObjectPath.empty()) shown.path = NamedFile(object);
    return shown;
}

RpcRealTimeProtectionHistory::ShownBy RpcRealTimeProtectionHistory::WhoIsShown(
    const CorvaneRealTimeProtectionHistory::Record& record) const {
    namespace History = CorvaneRealTimeProtectionHistory;
    const auto director = Director();
    ShownBy shown;
    switch (record.Type) {
        case History::RecordType::RTPInfectedObject: {
            History::RTPInfectedObject object;
            // ShownOf runs only after a successful Find, so a missing module or detail leaves both
            // grounds empty.
            if (Find(director, record.ObjectId, object)) shown = ShownOf(director, record.ObjectId, object);
            break;
        }
        case History::RecordType::AvcEngineExploit: {
            History::AvcEngineExploit exploit;
            if (Find(director, record.ObjectId, exploit)) shown.path = NamedFile(exploit);
            break;
        }
        case History::RecordType::AvcEngineInfectedProcess: {
            History::AvcEngineInfectedProcess process;
            if (Find(director, record.ObjectId, process)) shown.path = NamedFile(process);
            break;
        }
        // A record type without a case here gets no owner and no path, so a new type stays hidden
        // from ordinary users until it is handled.
        default:
            break;
    }
    return shown;
}

bool RpcRealTimeProtectionHistory::Visible(const Detail::Viewer& viewer,
                                           const CorvaneRealTimeProtectionHistory::Record& record) const {
    // The order matters for cost: a viewer who sees everything is answered without a detail
    // lookup.
    return viewer.SeesEverything() || WhoIsShown(record).To(viewer);
}

std::vector<CorvaneRealTimeProtectionHistory::Record> RpcRealTimeProtectionHistory::VisibleRecords(
    const Detail::Viewer& viewer) const {
    std::vector<CorvaneRealTimeProtectionHistory::Record> all;
    // The largest limit asks for the whole history, since what is visible can only be judged
    // record by record. The module's order is kept.
    if (const auto director = Director()) director->QueryRecords(0, std::numeric_limits<std::uint64_t>::max(), all);
    std::vector<CorvaneRealTimeProtectionHistory::Record> visible;
    for (CorvaneRealTimeProtectionHistory::Record& record : all)
        if (Visible(viewer, record)) visible.push_back(std::move(record));
    return visible;
}

std::uint64_t RpcRealTimeProtectionHistory::TotalRecordsCount() {
    const auto director = Director();
    if (!director) return 0;
    const Detail::Viewer viewer = Detail::CurrentViewer();
    return viewer.SeesEverything() ? director->TotalRecordsCount() : VisibleRecords(viewer).size();
}

void RpcRealTimeProtectionHistory::QueryRecords(std::uint64_t offset, std::uint64_t limit,
                                                std::vector<CorvaneRealTimeProtectionHistory::Record>& records) {
    const auto director = Director();
    if (!director) return;
    // The cap comes before the branch, so it binds administrators too.
    limit = std::min(limit, MaxRecordsPerQuery);
    const Detail::Viewer viewer = Detail::CurrentViewer();
    if (viewer.SeesEverything()) return director->QueryRecords(offset, limit, records);
    // The caller's page is a page of what it may see, so its pages neither skip nor repeat its own entries.
    const std::vector<CorvaneRealTimeProtectionHistory::Record> visible = VisibleRecords(viewer);
    // Subtracting keeps the test right for a huge offset, where offset + limit could wrap. With
    // five visible records, offset 2 and limit 2 give indexes 2 and 3; an offset past the end
    // gives nothing. Entries are appended to what records already holds.
    for (std::uint64_t index = offset; index < visible.size() && index - offset < limit; ++index)
        records.push_back(visible[index]);
}

bool RpcRealTimeProtectionHistory::QueryRecord(std::int32_t id, CorvaneRealTimeProtectionHistory::Record& record) {
    const auto director = Director();
    CorvaneRealTimeProtectionHistory::Record found;
    if (!director || !director->QueryRecord(Widened(id), found)) return false;
    // A record the caller may not see gets the same false as one that does not exist, and the
    // output stays unchanged.
    if (!Visible(Detail::CurrentViewer(), found)) return false;
    record = std::move(found);
    return true;
}

bool RpcRealTimeProtectionHistory::QueryObject(std::int32_t id,
                                               CorvaneRealTimeProtectionHistory::RTPInfectedObject& object) {
    return FindFor(Detail::CurrentViewer(), Director(), id, object);
}

bool RpcRealTimeProtectionHistory::QueryObject(std::int32_t id,
                                               CorvaneRealTimeProtectionHistory::AvcEngineExploit& exploit) {
    return FindFor(Detail::CurrentViewer(), Director(), id, exploit);
}

bool RpcRealTimeProtectionHistory::QueryObject(std::int32_t id,
                                               CorvaneRealTimeProtectionHistory::AvcEngineInfectedProcess& process) {
    return FindFor(Detail::CurrentViewer(), Director(), id, process);
}

void RpcRealTimeProtectionHistory::DeleteRecords(const std::vector<std::int32_t>& ids) {
    // Reads without the module answer empty, zero or false; a deletion passes the director through
    // Required instead. The ids go on as 32-bit values, without Widened.
    Detail::Required(Director(), "the real-time protection history")->DeleteRecords(ids);
}

void RpcRealTimeProtectionHistory::DeleteAllRecords() {
    Detail::Required(Director(), "the real-time protection history")->DeleteAllRecords();
}

}  // namespace CorvaneServiceKernel
