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
#include <optional>
#include <string>

namespace CorvaneRealTimeProtectionHistory {
namespace Detail {

// The real-time protection history. The director alone uses its connection, and mutex_ is held by every
// operation but Signals() from its start to its end, signals included: the module's database work is one
// statement sequence at a time. The lock is recursive because operations read records back through
// QueryRecord, and because a slot may call the director again on the raising thread.
template <class Interface>
class DirectorImpl : public Interface {
  public:
    // Opens the database and creates its tables when missing. Throws ExceptionHelper::Exception (a boost
    // exception, which the kernel answers by leaving the module out) when the database cannot be opened or is
    // not a database; the cause is logged first.
    // `clock` gives the time of a new record: its wall clock, in UTC with microseconds.
    explicit DirectorImpl(boost::intrusive_ptr<IParameters> parameters,
                          boost::shared_ptr<const TimeHelper::Clock> clock = TimeHelper::Clock::System());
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

    // History/RealTimeProtectionHistory.db in the suite's data folder.
    static boost::filesystem::path DatabasePath();

  private:
    void CreateSession();
    void CreateTables();
    std::wstring CurrentTimeString();

    // Each writes the details row of one kind and gives its id; nothing on failure (logged).
    std::optional<std::int32_t> SaveRTPInfectedObject(const CorvaneAntiMalwareEngine::IObjectDetails& details,
                                                      CorvaneAntiMalwareEngine::ScanAction::Enum action);
    std::optional<std::int32_t> SaveAvcEngineExploit(const AvcEngineExploit& exploit);
    std::optional<std::int32_t> SaveAvcEngineInfectedProcess(const AvcEngineInfectedProcess& process);
    // Writes the index row for a details row, reads it back and announces it.
    void AddRecordInternal(RecordType::Enum type, std::int32_t objectId);
    std::optional<std::int32_t> SaveRecord(RecordType::Enum type, std::int32_t objectId);

    void RemoveObject(RecordType::Enum type, std::int32_t objectId);
    void DeleteFromTable(const char* table, std::int32_t id);
    void DeleteAllFromTable(const char* table);

    // Declaration order is destruction order reversed: the lock, the session, the signals, the parameters.
    boost::intrusive_ptr<IParameters> parameters_;
    boost::intrusive_ptr<SignalsImpl<ISignals>> signals_;
    sqlitepp::session session_;
    boost::recursive_mutex mutex_;
    const boost::shared_ptr<const TimeHelper::Clock> clock_;
};

}  // namespace Detail
}  // namespace CorvaneRealTimeProtectionHistory
