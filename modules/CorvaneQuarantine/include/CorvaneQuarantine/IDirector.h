#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneQuarantine/Caller.h"
#include "CorvaneQuarantine/IRecord.h"
#include "CorvaneQuarantine/ISignals.h"
#include "DllHelper/DllObject.h"

#include <boost/filesystem/path.hpp>
#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneQuarantine {

// Pairs of a record id and the path to restore that record to.
typedef std::vector<std::pair<std::wstring, std::wstring>> RestoreRequests;

// The quarantine. It owns the store whose handle the anti-malware engine receives, so the engine must be gone
// before the quarantine director is destroyed.
//
// Restores, deletes and the delete-all share one worker: while one of them runs, the others are dropped (logged
// "Quarantine busy", and thrown to the caller as std::runtime_error), never queued. Each runs on that worker and
// waits for its end, so that its caller hears what it left undone: what is done is raised through Signals as it
// goes, and a record the store refused (the first refusal; the job goes on with the others) or a job cut short by
// Stop is thrown as std::runtime_error ("the files could not be deleted from the quarantine: the service's data
// disk is full"). The count has a worker of its own and returns at once. QueryRecords and Add run on the caller's
// thread, at any time, also while a job runs.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    // Deletes every record on a worker and waits; the argument (the asking program's process id, or 0) goes to the
    // store unchanged. Throws, doing nothing, while another quarantine job runs; throws the store's refusal ("the
    // quarantine could not be emptied: ..."); an empty store is no refusal and raises nothing.
    virtual void DeleteAllRecords(std::uint32_t requester) = 0;
    // The opened store, still owned by this director; null (and logged) when there is none.
    virtual void* Handle() = 0;
    // Stop asks the workers to end (between two records) and returns at once; Join waits until they have ended.
    virtual void Stop() = 0;
    virtual void Join() = 0;

    // The one signals object, the same on every call.
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;
    // Counts the records on a worker; the count arrives as the TotalRecordsCount signal.
    virtual void TotalRecordsCount() = 0;
    // Appends up to count records that follow the first offset records of the store's order.
    virtual void QueryRecords(std::uint32_t offset, std::uint32_t count,
                              std::vector<boost::intrusive_ptr<IRecord>>& records) = 0;
    // Restores each record to its path, as the service itself. Restored ids arrive as RecordsDeleted; a record
    // that could not be restored is thrown once the job ended ("the files could not be restored from the
    // quarantine: a file of that name is already there"), the record kept.
    virtual void RestoreRecords(const RestoreRequests& requests) = 0;
    // Deletes the records; deleted ids arrive as RecordsDeleted. A record that is no longer there is skipped; one
    // the store refused is thrown once the job ended, the record kept.
    virtual void DeleteRecords(const std::vector<std::wstring>& ids) = 0;
    // Moves the file into the store under the threat name and the detection's object status; false (logged) when
    // the store refused it, and the file then stays where it was. The path holds the file name's bytes (make it
    // from wide text with StringHelper::ToNarrow, which is lossless, not through the path's own conversion).
    virtual bool Add(const boost::filesystem::path& path, const std::wstring& threatName,
                     std::int32_t objectStatus) = 0;
    // RestoreRecords for a client: the store creates the file and its missing folders as that caller, and only
    // restores a record whose original the caller could have read.
    virtual void RestoreRecordsAsCaller(const RestoreRequests& requests, const Caller& caller) = 0;
    // Every check a restore of the record to the destination for the caller makes, at once and without writing
    // anything: Error::None, NotFound or InvalidParameter (no such record), AccessDenied (the caller may not have
    // it back), DestinationRefused or AlreadyExists (the caller may not make the file there), or a store failure.
    virtual std::int32_t CheckRestore(const std::wstring& id, const std::wstring& destination,
                                      const Caller& caller) = 0;
};

}  // namespace CorvaneQuarantine
