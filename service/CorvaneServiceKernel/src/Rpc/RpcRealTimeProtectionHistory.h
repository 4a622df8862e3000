#pragma once

#include "CorvaneRealTimeProtectionHistory/IDirector.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtectionHistory.h"
#include "PlatformHelpers/CorvaneCommon/UserStores.h"
#include "Rpc/CallerView.h"
#include "Rpc/MethodGuard.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcRealTimeProtectionHistoryImplData>;

// The server object of IRpcRealTimeProtectionHistory: the records of real-time protection and of the behaviour
// engine, page by page and one by one, and their deletion. Reads go to the module on every call; deletions are
// kept to administrators and wait for the PIN lock. The module's three signals go to every recorded program, but
// RecordAdded only to those whose user may see the record.
//
// Who sees what: an administrator every record; any other user only the records of files it could read (Viewer:
// the detected file, or the process's image), in the pages, the count, the single lookups and RecordAdded alike.
// Such a caller's pages and count are worked out from the whole history on every call.
//
// Threads: the methods run on the interface server's threads, queued deletions on the PIN lock's action worker, the
// relays on the thread that changed the history. The connections change only in AttachSignals (before the object
// serves).
class RpcRealTimeProtectionHistory final : public Detail::SignalsEmiterImpl<RpcRealTimeProtectionHistoryImplData>,
                                           public RpcRealTimeProtectionHistoryImplData,
                                           public boost::enable_shared_from_this<RpcRealTimeProtectionHistory> {
  public:
    // The most records one QueryRecords gives, whatever the program asks (the history's page): a reply stays far
    // below the frame limit.
    static constexpr std::uint64_t MaxRecordsPerQuery =
        CorvaneCommon::BoundOf(CorvaneCommon::UserStore::RealTimeProtectionHistory).pageRows;

    RpcRealTimeProtectionHistory();
    ~RpcRealTimeProtectionHistory();

    // Connects the module's signals to the callbacks, each replacing its earlier connection; nothing without the
    // module.
    void AttachSignals();

    bool Initialized();
    std::uint64_t TotalRecordsCount();
    void QueryRecords(std::uint64_t offset, std::uint64_t limit,
                      std::vector<CorvaneRealTimeProtectionHistory::Record>& records);
    bool QueryRecord(std::int32_t id, CorvaneRealTimeProtectionHistory::Record& record);
    bool QueryObject(std::int32_t id, CorvaneRealTimeProtectionHistory::RTPInfectedObject& object);
    bool QueryObject(std::int32_t id, CorvaneRealTimeProtectionHistory::AvcEngineExploit& exploit);
    bool QueryObject(std::int32_t id, CorvaneRealTimeProtectionHistory::AvcEngineInfectedProcess& process);
    void DeleteRecords(const std::vector<std::int32_t>& ids);
    void DeleteAllRecords();

    // What decides who is shown a record: the owner its detail names, and whoever could read the file its detail
    // names (for a real-time detection, the owner of its file as the scan found it, and its path unless that is
    // another mount namespace's name or there is none: an owner's summary and count of refusals name no file);
    // neither when the detail is not there, which is shown to administrators alone.
    struct ShownBy {
        std::optional<std::string> path;
        std::optional<std::uint32_t> owner;
        bool To(const Detail::Viewer& viewer) const;
    };
    static ShownBy ShownOf(const boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector>& director,
                           std::int32_t id, const CorvaneRealTimeProtectionHistory::RTPInfectedObject& object);

  private:
    boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector> Director() const;
    ShownBy WhoIsShown(const CorvaneRealTimeProtectionHistory::Record& record) const;
    bool Visible(const Detail::Viewer& viewer, const CorvaneRealTimeProtectionHistory::Record& record) const;
    // Every record the viewer may see, newest first.
    std::vector<CorvaneRealTimeProtectionHistory::Record> VisibleRecords(const Detail::Viewer& viewer) const;

    boost::signals2::scoped_connection recordAdded_;
    boost::signals2::scoped_connection recordsDeleted_;
    boost::signals2::scoped_connection recordsCleared_;
};

}  // namespace CorvaneServiceKernel

CORVANE_METHOD_GUARD_RULES(RealTimeProtectionHistory)
