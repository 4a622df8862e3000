#pragma once

#include "CorvaneQuarantine/Caller.h"
#include "CorvaneQuarantine/IDirector.h"
#include "CorvaneServiceKernel/IRpcQuarantine.h"
#include "Rpc/CallerIdentity.h"
#include "Rpc/CallerView.h"
#include "Rpc/MethodGuard.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcQuarantineImplData>;

// The server object of IRpcQuarantine: the quarantine module's records, listed page by page and counted (the
// count arrives as a callback), and its restores and deletions, which wait for the PIN lock. The module's events
// go to every recorded program.
//
// A restore acts for the program that asked: its user, group and groups are taken from the connection when the
// request arrives and go with the queued change to the module, which writes the restored file as that user. Each
// pair is checked with the store on the connection's thread before anything is queued: an unknown record and a
// destination the caller may not make answer error 38 with the reason, a record the caller may not have back 13,
// and one refused pair refuses the whole request. A restore that fails once queued (the write fails) is logged and
// its record stays listed: only restored ids go out as RecordsDeleted.
//
// Who sees what: an administrator every record; any other user only the records of files it owned when they were
// quarantined or could read where they were (Viewer), in the pages and in the count its program gets (the count
// callback is worked out for each program's user). Such a caller's pages are worked out from the whole store.
//
// Threads: the methods run on the interface server's threads; queued changes on the PIN lock's action worker;
// the relay on the quarantine's job and count threads. The object keeps no state of its own besides its
// connections, which only AttachSignals changes (before the object serves).
class RpcQuarantine final : public Detail::SignalsEmiterImpl<RpcQuarantineImplData>,
                            public RpcQuarantineImplData,
                            public boost::enable_shared_from_this<RpcQuarantine> {
  public:
    RpcQuarantine();
    ~RpcQuarantine();

    // Connects the module's three signals to the callbacks; nothing without the module.
    void AttachSignals();

    bool Initialized();
    void TotalRecordsCount();
    void QueryRecords(std::uint32_t first, std::uint32_t count, std::vector<QuarantineRecord>& records);
    void RestoreRecords(const QuarantineRestoreRequests& requests);
    void DeleteRecords(const std::vector<std::wstring>& ids);
    void DeleteAllRecords(std::uint32_t processId);

    // The rows' conditions (IRpcQuarantine.h): every record named that the store holds was quarantined from a file
    // of the caller's (an id it does not hold takes nothing from anyone); every pair of a restore is one the store
    // would do for the caller (error 13 or 38 with the reason otherwise), checked before anything is queued, so a
    // request with one refused pair is refused whole and nothing answers success that will not happen.
    bool OwnsRecords(const Detail::CallerIdentity& caller, const std::vector<std::wstring>& ids) const;
    bool OwnsRestoredRecords(const Detail::CallerIdentity& caller, const QuarantineRestoreRequests& requests) const;
    void CheckRestores(const QuarantineRestoreRequests& requests);

  private:
    typedef std::vector<boost::intrusive_ptr<CorvaneQuarantine::IRecord>> Records;

    boost::intrusive_ptr<CorvaneQuarantine::IDirector> Quarantine() const;
    // Every record of the store, in its order.
    Records AllRecords() const;
    // The records of `records` the viewer may see, in their order.
    static Records Visible(const Detail::Viewer& viewer, const Records& records);
    static std::vector<std::wstring> RequestedIds(const QuarantineRestoreRequests& requests);
    // Answers the refusal of one pair of a restore request (an RCF::Exception), or returns when the store would do
    // it.
    static void CheckRestore(CorvaneQuarantine::IDirector& quarantine, const std::wstring& id,
                             const std::wstring& destination, const Detail::CallerIdentity& identity,
                             const CorvaneQuarantine::Caller& caller);

    boost::signals2::scoped_connection recordsDeleted_;
    boost::signals2::scoped_connection allRecordsDeleted_;
    boost::signals2::scoped_connection totalRecordsCount_;
};

}  // namespace CorvaneServiceKernel

CORVANE_METHOD_GUARD_RULES(Quarantine)
