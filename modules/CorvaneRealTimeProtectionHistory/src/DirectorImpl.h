#pragma once

#include "CorvaneRealTimeProtectionHistory/IDirector.h"
#include "CorvaneRealTimeProtectionHistory/IParameters.h"
#include "SignalsImpl.h"
#include "TimeHelper/Clock.h"
#include "sqlitepp/session.h"

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/recursive_mutex.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace CorvaneRealTimeProtectionHistory {
namespace Detail {

// The real-time protection history. The director alone uses its connection, and mutex_ is held by every
// operation but Signals() from its start to its end, signals included: the module's database work is one
// statement sequence at a time. The lock is recursive because operations read records back through
// QueryRecord, and because a slot may call the director again on the raising thread.
// What each owner's detections may hold (IDirector::RecordsPerOwner, BytesPerOwner); records 0 is no bound at all,
// each detection a record of its own as before the bound, for the benchmark that compares the two.
struct OwnerBounds {
    std::uint64_t records = IDirector::RecordsPerOwner;
    std::uint64_t bytes = IDirector::BytesPerOwner;
};

template <class Interface>
class DirectorImpl : public Interface {
  public:
    // Opens the database and creates its tables when missing. Throws ExceptionHelper::Exception (a boost
    // exception, which the kernel answers by leaving the module out) when the database cannot be opened or is
    // not a database; the cause is logged first.
    // `clock` gives the time of a new record: its wall clock, in UTC with microseconds.
    explicit DirectorImpl(boost::intrusive_ptr<IParameters> parameters,
                          boost::shared_ptr<const TimeHelper::Clock> clock = TimeHelper::Clock::System(),
                          OwnerBounds bounds = OwnerBounds());
    ~DirectorImpl() override;

    void DeleteAllRecords() override;
    boost::intrusive_ptr<ISignals> Signals() override;
    std::uint64_t TotalRecordsCount() override;
    void AddRecord(const AvcEngineInfectedProcess& process) override;
    void AddRecord(const AvcEngineExploit& exploit) override;
    void AddRecord(boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails> details,
                   CorvaneAntiMalwareEngine::ScanAction::Enum action) override;
    void QueryRecords(std::uint64_t offset, std::uint64_t limit, std::vector<Record>& records) override;
    bool QueryObject(std::uint64_t id, AvcEngineInfectedProcess& process) override;
    bool QueryObject(std::uint64_t id, AvcEngineExploit& exploit) override;
    bool QueryObject(std::uint64_t id, RTPInfectedObject& object) override;
    bool QueryRecord(std::uint64_t id, Record& record) override;
    void DeleteRecords(const std::vector<std::int32_t>& ids) override;
    void AddRecord(boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails> details,
                   CorvaneAntiMalwareEngine::ScanAction::Enum action, std::uint32_t owner) override;
    std::uint32_t SummaryOwner(std::uint64_t id) override;
    void AddRecord(boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails> details,
                   CorvaneAntiMalwareEngine::ScanAction::Enum action, std::uint32_t owner,
                   const DetectionNote& note) override;
    std::uint32_t DetectionOwner(std::uint64_t id) override;
    std::string Closed() override;

    // History/RealTimeProtectionHistory.db in the suite's data folder.
    static boost::filesystem::path DatabasePath();

  private:
    void CreateSession();
    // Brings the store up to date at its opening: tables, then the columns and indexes a file made before them lacks
    // (UpgradeTables), then HistoryRecords. Throws at the first step the store refuses; the store then stays closed.
    void CreateTables();
    void UpgradeTables();
    std::wstring CurrentTimeString();

    // Each writes the details row of one kind and gives its id; nothing on failure (logged).
    std::optional<std::int32_t> SaveRTPInfectedObject(const CorvaneAntiMalwareEngine::IObjectDetails& details,
                                                      CorvaneAntiMalwareEngine::ScanAction::Enum action);
    std::optional<std::int32_t> SaveAvcEngineExploit(const AvcEngineExploit& exploit);
    std::optional<std::int32_t> SaveAvcEngineInfectedProcess(const AvcEngineInfectedProcess& process);
    // Writes the index row for a details row, reads it back and announces it.
    void AddRecordInternal(RecordType::Enum type, std::int32_t objectId);
    std::optional<std::int32_t> SaveRecord(RecordType::Enum type, std::int32_t objectId);
    // The bounded road of one detection, in one transaction: the index row's id, nothing on failure (logged).
    std::optional<std::int32_t> SaveOwnedDetection(const CorvaneAntiMalwareEngine::IObjectDetails& details,
                                                   CorvaneAntiMalwareEngine::ScanAction::Enum action,
                                                   std::uint32_t owner, const DetectionNote& note);
    // The details row of a detection, with its owner (none on the unbounded road), note and summary mark. Throws
    // when it cannot be written.
    std::int32_t InsertDetection(const CorvaneAntiMalwareEngine::IObjectDetails& details,
                                 CorvaneAntiMalwareEngine::ScanAction::Enum action, std::optional<std::uint32_t> owner,
                                 bool summary, std::uint64_t textBytes, const DetectionNote& note = DetectionNote());
    void LogSaving(const CorvaneAntiMalwareEngine::IObjectDetails& details,
                   CorvaneAntiMalwareEngine::ScanAction::Enum action);
    // Counts one more detection in an existing details row, which takes its values, and moves its index row to now.
    void CountDetection(std::int32_t recordId, std::int32_t objectId,
                        const CorvaneAntiMalwareEngine::IObjectDetails& details,
                        CorvaneAntiMalwareEngine::ScanAction::Enum action, const std::wstring& time,
                        const DetectionNote& note);
    // The owner a detection's row names (a summary's alone with summaryOnly); UnknownOwner without one.
    std::uint32_t StoredOwner(std::uint64_t id, bool summaryOnly);
    // Raises RecordAdded with the index row as stored.
    void AnnounceRecord(std::int32_t id, RecordType::Enum type);

    void DeleteAllFromTable(const char* table);

    // Declaration order is destruction order reversed: the lock, the session, the signals, the parameters.
    boost::intrusive_ptr<IParameters> parameters_;
    boost::intrusive_ptr<SignalsImpl<ISignals>> signals_;
    sqlitepp::session session_;
    boost::recursive_mutex mutex_;
    const boost::shared_ptr<const TimeHelper::Clock> clock_;
    const OwnerBounds bounds_;
    // The bytes an owner who may not use the data folder's reserve may hold: the bound, or less on a data disk where
    // the user's shares of every store together would pass the user's part of it (CorvaneCommon::UserBytesOf).
    // Read once, at the start: a file system keeps its size.
    std::uint64_t usersBytes_ = 0;
    // What each owner holds as the bounded road counts it (records but the summary, bytes of their texts): read from
    // the file at the owner's first detection, then kept up to date, since every write goes through this director
    // under mutex_; any deletion forgets every owner's, to be read again.
    struct Share {
        std::uint64_t records = 0;
        std::uint64_t bytes = 0;
    };
    std::map<std::uint32_t, Share> shares_;
    // What all users who may not use the reserve may hold together (CorvaneCommon::UsersBytesOf), read at the start,
    // and what they hold, read at the first detection of such a user's, then kept up to date as shares_ is.
    std::uint64_t usersTotal_ = 0;
    std::optional<std::uint64_t> usersHeld_;
    // The room the store holds in its files (sqlitepp::session::hold_room), topped up every 64 records stored.
    std::uint64_t room_ = 0;
    std::uint64_t recorded_ = 0;
    // Why the store is kept closed (Closed); written at the opening alone. While it is, every read answers empty,
    // every addition stores nothing, every deletion is refused with it.
    std::string closed_;
};

}  // namespace Detail
}  // namespace CorvaneRealTimeProtectionHistory
