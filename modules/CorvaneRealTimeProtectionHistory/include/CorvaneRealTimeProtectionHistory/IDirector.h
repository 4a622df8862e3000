#pragma once

#include "CorvaneAntiMalwareEngine/IObjectDetails.h"
#include "CorvaneAntiMalwareEngine/ScanAction.h"
#include "CorvaneCommon/Visibility.h"
#include "CorvaneRealTimeProtectionHistory/AvcEngineExploit.h"
#include "CorvaneRealTimeProtectionHistory/AvcEngineInfectedProcess.h"
#include "CorvaneRealTimeProtectionHistory/ISignals.h"
#include "CorvaneRealTimeProtectionHistory/RTPInfectedObject.h"
#include "CorvaneRealTimeProtectionHistory/Record.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneRealTimeProtectionHistory {

// The history of real-time detections and of the behaviour engine's findings, in
// History/RealTimeProtectionHistory.db: one record per event in a time-ordered index, its details in the table of
// its kind. Every operation but Signals() runs under one lock, signals included, so a page, a count or a deletion
// never sees half of an addition. A read or an addition the database fails is logged and gives its empty result;
// a deletion it refuses throws CorvaneCommon::StoreWriteFailed ("the records could not be deleted from real-time
// protection's history: the service's data disk is full"), leaves every record as it was and announces nothing.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    // Empties the history, details without a record included, in one transaction; then raises RecordsCleared.
    // An exception of a RecordsCleared slot leaves the call.
    virtual void DeleteAllRecords() = 0;

    // The one signals object, the same on every call.
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;
    // The number of records.
    virtual std::uint64_t TotalRecordsCount() = 0;
    // Add one record with the current time and raise RecordAdded with it as stored. An exception of a
    // RecordAdded slot leaves the call.
    virtual void AddRecord(const AvcEngineInfectedProcess& process) = 0;
    virtual void AddRecord(const AvcEngineExploit& exploit) = 0;
    // A real-time detection with the action real-time protection applied, a record of its own whatever the history
    // holds (real-time protection adds through the bounded overload with the owner below). The details must not be
    // null.
    virtual void AddRecord(boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails> details,
                           CorvaneAntiMalwareEngine::ScanAction::Enum action) = 0;
    // Appends up to limit records after skipping offset of them, newest first; never clears records.
    virtual void QueryRecords(std::uint64_t offset, std::uint64_t limit, std::vector<Record>& records) = 0;
    // The details of a record by its ObjectId, in the overload of its Type. False, and the structure unchanged,
    // when there is no such row. Callers holding 32-bit ids widen them with sign extension.
    virtual bool QueryObject(std::uint64_t id, AvcEngineInfectedProcess& process) = 0;
    virtual bool QueryObject(std::uint64_t id, AvcEngineExploit& exploit) = 0;
    virtual bool QueryObject(std::uint64_t id, RTPInfectedObject& object) = 0;
    // One record by its Id. False, and the record unchanged, when there is none.
    virtual bool QueryRecord(std::uint64_t id, Record& record) = 0;
    // Deletes the records with their details, all of them or none (one transaction, however many ids), then
    // raises RecordsDeleted with the ids that had a record, in id order, also when there is none.
    virtual void DeleteRecords(const std::vector<std::int32_t>& ids) = 0;

    // What one owner's detections may hold: records, and bytes of their texts.
    static constexpr std::uint64_t RecordsPerOwner = CorvaneRealTimeProtectionHistory::RecordsPerOwner;
    static constexpr std::uint64_t BytesPerOwner = CorvaneRealTimeProtectionHistory::BytesPerOwner;
    // The owner of a detection whose file's owner is not known (and of every detection added without one).
    static constexpr std::uint32_t UnknownOwner = 0xFFFFFFFEu;
    // A real-time detection of a file of `owner` (its user id), bounded per owner so that one user's files cannot
    // fill the history: a detection of a path (and inner object) the owner's history holds already is counted in
    // that record, which takes the new time, status, threat and action; a detection of a new path once the owner's
    // records are at RecordsPerOwner or BytesPerOwner is counted in the owner's one summary record (no path) instead.
    // RecordAdded is raised with the record as stored in every case, also when it existed.
    virtual void AddRecord(boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails> details,
                           CorvaneAntiMalwareEngine::ScanAction::Enum action, std::uint32_t owner) = 0;
    // The owner whose summary the detection with that ObjectId is (it names no file to judge who may see it by);
    // UnknownOwner for any other detection, and when there is none.
    virtual std::uint32_t SummaryOwner(std::uint64_t id) = 0;
    // AddRecord with the owner, with what real-time protection tells beside the engine's report: the detection's
    // namespace mark and why it was not cleaned are kept with it, and it counts as note.count detections. A
    // detection of another mount namespace is a record apart from one of the same path in the service's; the
    // refusals of a full queue (NotCleaned::QueueFull) are counted in one record of the owner's, without a path.
    virtual void AddRecord(boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails> details,
                           CorvaneAntiMalwareEngine::ScanAction::Enum action, std::uint32_t owner,
                           const DetectionNote& note) = 0;
    // The owner of the file of the detection with that ObjectId, as real-time protection recorded it; UnknownOwner
    // for a detection without one, and when there is none.
    virtual std::uint32_t DetectionOwner(std::uint64_t id) = 0;
    // Why the store is kept closed, in the words its users are told ("real-time protection's history could not be
    // brought up to date (the service's data disk is full): ..."): its opening could not bring it up to date, so it
    // reads empty, records nothing and refuses every deletion with these words until an opening does. Empty while it
    // is open.
    virtual std::string Closed() { return std::string(); }
};

}  // namespace CorvaneRealTimeProtectionHistory
