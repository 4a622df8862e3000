#include "DirectorImpl.h"

#include "ExceptionHelper/Exception.h"
#include "HistoryRecords.h"
#include "Log.h"
#include "PlatformHelpers/CorvaneCommon/DataFolderReserve.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformHelpers/CorvaneCommon/StoreFailure.h"
#include "PlatformHelpers/CorvaneCommon/UserStores.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"
#include "sqlitepp/transaction.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/thread/lock_guard.hpp>

#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace CorvaneRealTimeProtectionHistory {
namespace Detail {

namespace {

typedef boost::lock_guard<boost::recursive_mutex> Lock;

// Empty text is stored as NULL and reads back as empty text.
sqlitepp::use_binder Text(const std::wstring& text) {
    return text.empty() ? sqlitepp::use(std::nullopt) : sqlitepp::use(text);
}

// 32-bit values, unsigned ones too, are stored as signed 32-bit integers: the file keeps the bit pattern, and a
// 32-bit reader gets the value back whatever its sign.
sqlitepp::use_binder Int32(std::uint32_t value) { return sqlitepp::use(static_cast<std::int32_t>(value)); }
sqlitepp::use_binder Int32(std::int32_t value) { return sqlitepp::use(value); }

std::wstring Wide(const char* text) { return StringHelper::ToWide(text); }

// What a detection's texts take, as the file stores them: the measure of an owner's share besides its records.
std::uint64_t TextBytes(const CorvaneAntiMalwareEngine::IObjectDetails& details) {
    std::uint64_t bytes = 0;
    for (const std::wstring& text :
         {details.ObjectPath(), details.ParentContainers(), details.InnerObject(), details.ThreatName(),
          details.SystemObjectParentContainers(), details.SystemObjectInnerObject(), details.TempPath()})
        bytes += StringHelper::ToNarrow(text).size();
    return bytes;
}

// The columns of a table, by name.
std::vector<std::string> Columns(sqlitepp::session& session, const char* table) {
    std::vector<std::string> columns;
    std::string name;
    sqlitepp::statement statement(session);
    statement << std::string("select name from pragma_table_info('") + table + "')", sqlitepp::into(name);
    while (statement.exec()) columns.push_back(name);
    return columns;
}

}  // namespace

template <class Interface>
DirectorImpl<Interface>::DirectorImpl(boost::intrusive_ptr<IParameters> parameters,
                                      boost::shared_ptr<const TimeHelper::Clock> clock, OwnerBounds bounds)
    : parameters_(std::move(parameters)), clock_(std::move(clock)), bounds_(bounds) {
    CreateSession();
    usersBytes_ = std::min(
        bounds_.bytes,
        CorvaneCommon::UserBytesOn(CorvaneCommon::UserStore::RealTimeProtectionHistory, DatabasePath().parent_path()));
    usersTotal_ =
        CorvaneCommon::UsersBytesOn(CorvaneCommon::UserStore::RealTimeProtectionHistory, DatabasePath().parent_path());
    signals_ = DllHelper::Create<SignalsImpl<ISignals>>();
}

template <class Interface>
DirectorImpl<Interface>::~DirectorImpl() {
    session_.close();
}

template <class Interface>
boost::filesystem::path DirectorImpl<Interface>::DatabasePath() {
    return CorvaneCommon::DataFolder() / "History" / "RealTimeProtectionHistory.db";
}

template <class Interface>
void DirectorImpl<Interface>::CreateSession() {
    boost::filesystem::path path;
    try {
        path = DatabasePath();
        boost::system::error_code error;
        const boost::filesystem::file_status status = boost::filesystem::status(path.parent_path(), error);
        // A folder that cannot be made shows up as the open's own error below.
        if (error || !boost::filesystem::exists(status))
            boost::filesystem::create_directories(path.parent_path(), error);
        // Paths of every user's files: the service's user alone reads them.
        session_.open_private(path.string());
        // SQLite reads the file only at the first statement, so a file that is no database would otherwise open
        // fine and fail every later statement. Reading the schema finds it here, before the module is handed out.
        std::int64_t tables = 0;
        sqlitepp::statement probe(session_);
        probe << "select count(*) from sqlite_master", sqlitepp::into(tables);
        probe.exec();
        probe.finalize();
        // Every detection is a commit of its own. With the default rollback journal every commit waits for two
        // flushes to disk, which caps a burst of detections at a few dozen a second. A write-ahead log with normal
        // synchronisation survives a crash of the service and stays consistent after a power loss, which at worst
        // takes the last commits before it. A file that cannot switch (read-only) keeps its journal.
        session_.exec("pragma journal_mode = wal");
        session_.exec("pragma synchronous = normal");
        // A burst of detections grows the log until its next checkpoint; past it the log is cut back rather than
        // kept at the burst's size on the data folder.
        session_.exec("pragma journal_size_limit = 4194304");
        // Detections are recorded on a data disk others filled.
        room_ = CorvaneCommon::StoreRoomOn(path.parent_path());
        session_.hold_room(room_);
    } catch (const boost::exception&) {
        const std::string diagnostic = boost::current_exception_diagnostic_information();
        CORVANE_RTP_HISTORY_LOG("CreateSession", Logger::LevelError, StringHelper::ToWide(diagnostic));
        throw;
    } catch (const std::exception& error) {
        CORVANE_RTP_HISTORY_LOG("CreateSession", Logger::LevelError,
                                L"Couldn't open database. Path: " << StringHelper::ToWide(path.string()) << L". Error: "
                                                                  << Wide(error.what()));
        session_.close();
        // The database library's error is no boost exception, and the kernel leaves out only modules whose
        // creation fails with one; a history without its database is better left out than half there.
        BOOST_THROW_EXCEPTION(
            ExceptionHelper::Exception("Couldn't open database. Path: " + path.string() + ". Error: " + error.what()));
    }
    // A store that cannot be brought up to date is never used as it is: on the old schema a record would get the id
    // of a deleted newest one, and an owner's detections would have no share. The session closes, so nothing reads or
    // writes it, and the next opening (the service's next start) tries again.
    try {
        CreateTables();
    } catch (const std::exception& error) {
        closed_ = "real-time protection's history could not be brought up to date (" +
                  CorvaneCommon::StoreFailureReason(error) + "): it stays closed until the service's next start";
        CORVANE_RTP_HISTORY_LOG("CreateSession", Logger::LevelError,
                                Wide(closed_.c_str()) << L". Error: " << Wide(error.what()));
        session_.close();
    }
}

template <class Interface>
std::string DirectorImpl<Interface>::Closed() {
    return closed_;
}

template <class Interface>
void DirectorImpl<Interface>::CreateTables() {
    {
        session_.exec(
            "create table if not exists all_detected_objects(id integer primary key autoincrement, time text not null, "
            "type "
            "integer, object_id integer)");
        session_.exec(
            "create table if not exists rtp_infected_objects(id integer primary key autoincrement, object_type "
            "integer, "
            "object_path text, parent_containers text, inner_object text, object_status integer, threat_type "
            "integer, threat_name text, scan_action integer, object_flags integer, archive_flags integer, "
            "scan_status_flags integer, reg_key integer, pid integer, system_object_parent_containers text, "
            "system_object_inner_object text, temp_path text, depth_level integer)");
        session_.exec(
            "create table if not exists avc_exploit(id integer primary key autoincrement, pid integer, image_path "
            "text, "
            "exploit_name text, exploited_module text, blamed_module text, action integer, is_exploited integer, "
            "is_vulnerable integer)");
        session_.exec(
            "create table if not exists avc_infected_process(id integer primary key autoincrement, pid integer, "
            "image_path text, "
            "points integer, proc_start_time integer, action_flags integer, action integer)");
    }
    UpgradeTables();
}

// A detection's owner (NULL in rows of a file made before owners were kept, which then count in no owner's share),
// the detections its record stands for, whether it is its owner's summary, what its texts take, whether its name is
// another mount namespace's and why it was not cleaned. Rows made before read as one detection each, of the
// service's namespace, cleaned or not by the engine.
template <class Interface>
void DirectorImpl<Interface>::UpgradeTables() {
    static const std::pair<const char*, const char*> added[] = {
        {"owner", "alter table rtp_infected_objects add column owner integer"},
        {"detections", "alter table rtp_infected_objects add column detections integer not null default 1"},
        {"summary", "alter table rtp_infected_objects add column summary integer not null default 0"},
        {"text_bytes", "alter table rtp_infected_objects add column text_bytes integer not null default 0"},
        {"other_namespace", "alter table rtp_infected_objects add column other_namespace integer not null default 0"},
        {"not_cleaned", "alter table rtp_infected_objects add column not_cleaned integer not null default 0"}};
    const std::vector<std::string> columns = Columns(session_, "rtp_infected_objects");
    for (const auto& [column, statement] : added)
        if (std::find(columns.begin(), columns.end(), column) == columns.end()) session_.exec(statement);
    // A detection finds its path's record, and an owner's share is counted, without a walk of the history.
    session_.exec(
        "create index if not exists rtp_infected_objects_owner on rtp_infected_objects(owner, summary, "
        "object_path)");
    session_.exec("create index if not exists all_detected_objects_object on all_detected_objects(object_id)");
    HistoryRecords::KeepWhole(session_);
}

template <class Interface>
boost::intrusive_ptr<ISignals> DirectorImpl<Interface>::Signals() {
    return signals_;
}

// The ISO basic text of the moment: its fixed-width part sorts like the time, and a text without a fraction sorts
// before the later moments of its second, so ordering the texts orders the records.
template <class Interface>
std::wstring DirectorImpl<Interface>::CurrentTimeString() {
    try {
        return StringHelper::ToWide(StringHelper::ToIsoBasicText(TimeHelper::ToUniversalTime(clock_->Now())));
    } catch (const std::exception& error) {
        CORVANE_RTP_HISTORY_LOG("CurrentTimeString", Logger::LevelError, Wide(error.what()));
        return std::wstring();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Additions. The details row comes first and then the index row that points to it; without a transaction, a
// failure between them leaves details no record reaches, which the next opening removes (HistoryRecords); their id is
// never given again. New ids come back from the inserts themselves.

template <class Interface>
void DirectorImpl<Interface>::AddRecord(const AvcEngineInfectedProcess& process) {
    const Lock lock(mutex_);
    if (!closed_.empty()) return;
    if (const std::optional<std::int32_t> id = SaveAvcEngineInfectedProcess(process))
        AddRecordInternal(RecordType::AvcEngineInfectedProcess, *id);
}

template <class Interface>
void DirectorImpl<Interface>::AddRecord(const AvcEngineExploit& exploit) {
    const Lock lock(mutex_);
    if (!closed_.empty()) return;
    if (const std::optional<std::int32_t> id = SaveAvcEngineExploit(exploit))
        AddRecordInternal(RecordType::AvcEngineExploit, *id);
}

template <class Interface>
void DirectorImpl<Interface>::AddRecord(boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails> details,
                                        CorvaneAntiMalwareEngine::ScanAction::Enum action) {
    const Lock lock(mutex_);
    if (!closed_.empty()) return;
    if (!details) {
        CORVANE_RTP_HISTORY_LOG("SaveRTPInfectedObject", Logger::LevelError, L"No object details");
        return;
    }
    if (const std::optional<std::int32_t> id = SaveRTPInfectedObject(*details, action))
        AddRecordInternal(RecordType::RTPInfectedObject, *id);
}

template <class Interface>
void DirectorImpl<Interface>::AddRecord(boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails> details,
                                        CorvaneAntiMalwareEngine::ScanAction::Enum action, std::uint32_t owner) {
    AddRecord(std::move(details), action, owner, DetectionNote());
}

template <class Interface>
void DirectorImpl<Interface>::AddRecord(boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails> details,
                                        CorvaneAntiMalwareEngine::ScanAction::Enum action, std::uint32_t owner,
                                        const DetectionNote& note) {
    const Lock lock(mutex_);
    if (!closed_.empty()) return;
    if (!details) {
        CORVANE_RTP_HISTORY_LOG("SaveRTPInfectedObject", Logger::LevelError, L"No object details");
        return;
    }
    if (bounds_.records == 0) {
        if (const std::optional<std::int32_t> id = SaveRTPInfectedObject(*details, action))
            AddRecordInternal(RecordType::RTPInfectedObject, *id);
        return;
    }
    if (const std::optional<std::int32_t> id = SaveOwnedDetection(*details, action, owner, note))
        AnnounceRecord(*id, RecordType::RTPInfectedObject);
}

template <class Interface>
void DirectorImpl<Interface>::AddRecordInternal(RecordType::Enum type, std::int32_t objectId) {
    if (const std::optional<std::int32_t> id = SaveRecord(type, objectId)) AnnounceRecord(*id, type);
}

template <class Interface>
void DirectorImpl<Interface>::AnnounceRecord(std::int32_t id, RecordType::Enum type) {
    // What the records took of the store's room is given back now and then (a few system calls).
    if (++recorded_ % 64 == 0) session_.hold_room(room_);
    Record record;
    if (!QueryRecord(static_cast<std::uint64_t>(static_cast<std::int64_t>(id)), record)) {
        CORVANE_RTP_HISTORY_LOG(
            "AddRecordInternal", Logger::LevelError,
            L"Couldn't get saved record. Record_id = " << id << L" Type = " << RecordType::ToString(type));
        return;
    }
    CORVANE_RTP_HISTORY_LOG(
        "AddRecordInternal", Logger::LevelDebug,
        L"Record inserted to all_detected_objects. Id = " << record.Id << L" Time = " << record.Time);
    signals_->RaiseRecordAdded(record);
}

template <class Interface>
std::optional<std::int32_t> DirectorImpl<Interface>::SaveRecord(RecordType::Enum type, std::int32_t objectId) {
    CORVANE_RTP_HISTORY_LOG(
        "SaveRecord", Logger::LevelDebug,
        L"Save record to all_detected_objects. Type = " << RecordType::ToString(type) << L" object_id = " << objectId);
    try {
        // An empty time (the clock failed) is bound as NULL, which the not-null column refuses.
        const std::wstring time = CurrentTimeString();
        std::int32_t id = 0;
        sqlitepp::statement statement(session_);
        statement << "INSERT INTO all_detected_objects(id, time, type, object_id) VALUES (null, :time, :type, "
                     ":object_id) RETURNING id",
            sqlitepp::into(id), Text(time), Int32(static_cast<std::int32_t>(type)), Int32(objectId);
        if (!statement.exec()) {
            CORVANE_RTP_HISTORY_LOG("SaveRecord", Logger::LevelError,
                                    L"Couldn't get last inserted id from all_detected_objects");
            return std::nullopt;
        }
        statement.reset();
        return id;
    } catch (const std::exception& error) {
        CORVANE_RTP_HISTORY_LOG("SaveRecord", Logger::LevelError, Wide(error.what()));
        return std::nullopt;
    }
}

// One transaction: the look-up of the path's record or the owner's share and the rows written for the detection are
// one unit, so two detections of one owner at once never both pass the bound, and a failure leaves no details row
// without its record.
template <class Interface>
std::optional<std::int32_t> DirectorImpl<Interface>::SaveOwnedDetection(
    const CorvaneAntiMalwareEngine::IObjectDetails& details, CorvaneAntiMalwareEngine::ScanAction::Enum action,
    std::uint32_t owner, const DetectionNote& note) {
    const auto type = static_cast<std::int32_t>(RecordType::RTPInfectedObject);
    // The refusals of a full queue name no file: they are counted in the owner's one record of them.
    const bool refusals = note.notCleaned == NotCleaned::QueueFull;
    LogSaving(details, action);
    try {
        // An empty time (the clock failed) is bound as NULL, which the not-null column refuses.
        const std::wstring time = CurrentTimeString();
        sqlitepp::transaction transaction(session_, sqlitepp::transaction::mode::immediate);
        // The record of the same object of this owner, or with `summary` the owner's summary.
        const auto find = [&](bool summary, std::int32_t& recordId, std::int32_t& objectId) {
            sqlitepp::statement statement(session_);
            if (summary)
                statement << "SELECT r.id, o.id FROM rtp_infected_objects o JOIN all_detected_objects r ON "
                             "r.object_id = o.id AND r.type = :type WHERE o.owner = :owner AND o.summary = 1 LIMIT 1",
                    sqlitepp::into(recordId), sqlitepp::into(objectId), Int32(type), Int32(owner);
            else
                statement << "SELECT r.id, o.id FROM rtp_infected_objects o JOIN all_detected_objects r ON "
                             "r.object_id = o.id AND r.type = :type WHERE o.owner = :owner AND o.summary = 0 AND "
                             "o.object_path IS :path AND o.object_type = :object_type AND o.parent_containers IS "
                             ":parents AND o.inner_object IS :inner AND o.other_namespace = :other_namespace AND "
                             "(o.not_cleaned = :queue_full) = :refusals LIMIT 1",
                    sqlitepp::into(recordId), sqlitepp::into(objectId), Int32(type), Int32(owner),
                    Text(refusals ? std::wstring() : details.ObjectPath()),
                    Int32(static_cast<std::int32_t>(details.ObjectType())),
                    Text(refusals ? std::wstring() : details.ParentContainers()),
                    Text(refusals ? std::wstring() : details.InnerObject()),
                    sqlitepp::use(static_cast<std::int32_t>(note.otherNamespace ? 1 : 0)),
                    sqlitepp::use(static_cast<std::int32_t>(NotCleaned::QueueFull)),
                    sqlitepp::use(static_cast<std::int32_t>(refusals ? 1 : 0));
            return statement.exec();
        };
        const auto index = [&](std::int32_t objectId) {
            std::int32_t id = 0;
            sqlitepp::statement statement(session_);
            statement << "INSERT INTO all_detected_objects(id, time, type, object_id) VALUES (null, :time, :type, "
                         ":object_id) RETURNING id",
                sqlitepp::into(id), Text(time), Int32(type), Int32(objectId);
            if (!statement.exec()) throw std::runtime_error("Couldn't get last inserted id from all_detected_objects");
            statement.reset();
            return id;
        };
        std::int32_t recordId = 0;
        std::int32_t objectId = 0;
        if (find(false, recordId, objectId)) {
            CountDetection(recordId, objectId, details, action, time, note);
            transaction.commit();
            return recordId;
        }
        if (refusals) {
            // One record of an owner's whatever the owner's share holds: it names no file and only counts.
            recordId = index(InsertDetection(details, action, owner, false, 0, note));
            transaction.commit();
            return recordId;
        }
        Share share;
        if (const auto known = shares_.find(owner); known != shares_.end()) {
            share = known->second;
        } else {
            std::int64_t held = 0;
            std::int64_t heldBytes = 0;
            sqlitepp::statement statement(session_);
            statement
                << "SELECT count(*), coalesce(sum(text_bytes), 0) FROM rtp_infected_objects WHERE owner = :owner AND "
                   "summary = 0",
                sqlitepp::into(held), sqlitepp::into(heldBytes), Int32(owner);
            statement.exec();
            share = {static_cast<std::uint64_t>(held), static_cast<std::uint64_t>(heldBytes)};
        }
        const std::uint64_t bytes = TextBytes(details);
        const bool machines = CorvaneCommon::OwnerMayUseDataFolderReserve(owner);
        const std::uint64_t bound = machines ? bounds_.bytes : usersBytes_;
        // What every user who may not use the reserve holds together, within their total (read once, then kept).
        if (!machines && !usersHeld_) {
            std::int64_t held = 0;
            sqlitepp::statement statement(session_);
            statement << "SELECT coalesce(sum(text_bytes), 0) FROM rtp_infected_objects WHERE summary = 0 AND owner "
                         "NOT NULL AND owner NOT IN (0, :service)",
                sqlitepp::into(held), Int32(static_cast<std::uint32_t>(::geteuid()));
            statement.exec();
            usersHeld_ = static_cast<std::uint64_t>(held);
        }
        const bool usersRoom = machines || *usersHeld_ + bytes <= usersTotal_;
        if (share.records < bounds_.records && share.bytes + bytes <= bound && usersRoom) {
            recordId = index(InsertDetection(details, action, owner, false, bytes, note));
            transaction.commit();
            shares_[owner] = {share.records + 1, share.bytes + bytes};
            if (!machines) *usersHeld_ += bytes;
            return recordId;
        }
        shares_[owner] = share;
        const std::uint64_t held = share.records;
        if (find(true, recordId, objectId)) {
            CountDetection(recordId, objectId, details, action, time, note);
            transaction.commit();
            return recordId;
        }
        recordId = index(InsertDetection(details, action, owner, true, 0, note));
        transaction.commit();
        CORVANE_RTP_HISTORY_LOG("SaveRecord", Logger::LevelWarning,
                                L"The history holds " << held << L" records of the files of user " << owner
                                                      << L": further detections of their new files are counted in "
                                                         L"one record. Record_id = "
                                                      << recordId);
        return recordId;
    } catch (const std::exception& error) {
        CORVANE_RTP_HISTORY_LOG("SaveRecord", Logger::LevelError, Wide(error.what()));
        return std::nullopt;
    }
}

template <class Interface>
std::int32_t DirectorImpl<Interface>::InsertDetection(const CorvaneAntiMalwareEngine::IObjectDetails& details,
                                                      CorvaneAntiMalwareEngine::ScanAction::Enum action,
                                                      std::optional<std::uint32_t> owner, bool summary,
                                                      std::uint64_t textBytes, const DetectionNote& note) {
    // A summary names no file: it stands for many, and so does the count of a full queue's refusals.
    const bool nameless = summary || note.notCleaned == NotCleaned::QueueFull;
    const std::wstring none;
    std::int32_t id = 0;
    sqlitepp::statement statement(session_);
    statement << "INSERT INTO rtp_infected_objects(id, object_type, object_path, parent_containers, inner_object, "
                 "object_status, threat_type, threat_name, scan_action, object_flags, archive_flags, "
                 "scan_status_flags, reg_key, pid, system_object_parent_containers, system_object_inner_object, "
                 "temp_path, depth_level, owner, detections, summary, text_bytes, other_namespace, not_cleaned) VALUES "
                 "(null, :object_type, :object_path, :parent_containers, :inner_object, :object_status, :threat_type, "
                 ":threat_name, :scan_action, :object_flags, :archive_flags, :scan_status_flags, :reg_key, :pid, "
                 ":system_object_parent_containers, :system_object_inner_object, :temp_path, :depth_level, :owner, "
                 ":detections, :summary, :text_bytes, :other_namespace, :not_cleaned) RETURNING id",
        sqlitepp::into(id), Int32(static_cast<std::int32_t>(details.ObjectType())),
        Text(nameless ? none : details.ObjectPath()), Text(nameless ? none : details.ParentContainers()),
        Text(nameless ? none : details.InnerObject()), Int32(static_cast<std::int32_t>(details.ObjectStatus())),
        Int32(static_cast<std::int32_t>(details.ThreatType())), Text(details.ThreatName()),
        Int32(static_cast<std::int32_t>(action)), Int32(details.ObjectFlags()), Int32(details.ArchiveFlags()),
        Int32(details.ScanStatusFlags()), Int32(details.RegKey()), Int32(details.Pid()),
        Text(nameless ? none : details.SystemObjectParentContainers()),
        Text(nameless ? none : details.SystemObjectInnerObject()), Text(nameless ? none : details.TempPath()),
        Int32(details.DepthLevel()), owner ? Int32(*owner) : sqlitepp::use(std::nullopt),
        sqlitepp::use(static_cast<std::int64_t>(std::max<std::uint64_t>(note.count, 1))),
        sqlitepp::use(static_cast<std::int32_t>(summary ? 1 : 0)), sqlitepp::use(static_cast<std::int64_t>(textBytes)),
        sqlitepp::use(static_cast<std::int32_t>(note.otherNamespace ? 1 : 0)),
        sqlitepp::use(static_cast<std::int32_t>(note.notCleaned));
    if (!statement.exec()) throw std::runtime_error("Couldn't get last inserted id from rtp_infected_objects");
    statement.reset();
    return id;
}

template <class Interface>
void DirectorImpl<Interface>::CountDetection(std::int32_t recordId, std::int32_t objectId,
                                             const CorvaneAntiMalwareEngine::IObjectDetails& details,
                                             CorvaneAntiMalwareEngine::ScanAction::Enum action,
                                             const std::wstring& time, const DetectionNote& note) {
    {
        sqlitepp::statement statement(session_);
        statement << "UPDATE rtp_infected_objects SET detections = detections + :count, object_status = "
                     ":object_status, threat_type = :threat_type, threat_name = :threat_name, scan_action = "
                     ":scan_action, object_flags = :object_flags, archive_flags = :archive_flags, scan_status_flags = "
                     ":scan_status_flags, pid = :pid, depth_level = :depth_level, not_cleaned = :not_cleaned WHERE "
                     "id = :id",
            sqlitepp::use(static_cast<std::int64_t>(std::max<std::uint64_t>(note.count, 1))),
            Int32(static_cast<std::int32_t>(details.ObjectStatus())),
            Int32(static_cast<std::int32_t>(details.ThreatType())), Text(details.ThreatName()),
            Int32(static_cast<std::int32_t>(action)), Int32(details.ObjectFlags()), Int32(details.ArchiveFlags()),
            Int32(details.ScanStatusFlags()), Int32(details.Pid()), Int32(details.DepthLevel()),
            sqlitepp::use(static_cast<std::int32_t>(note.notCleaned)), Int32(objectId);
        statement.exec();
    }
    // The record shows when it was detected last, and so comes first in the listing again.
    sqlitepp::statement statement(session_);
    statement << "UPDATE all_detected_objects SET time = :time WHERE id = :id", Text(time), Int32(recordId);
    statement.exec();
}

template <class Interface>
std::optional<std::int32_t> DirectorImpl<Interface>::SaveRTPInfectedObject(
    const CorvaneAntiMalwareEngine::IObjectDetails& details, CorvaneAntiMalwareEngine::ScanAction::Enum action) {
    LogSaving(details, action);
    try {
        return InsertDetection(details, action, std::nullopt, false, TextBytes(details));
    } catch (const std::exception& error) {
        CORVANE_RTP_HISTORY_LOG("SaveRTPInfectedObject", Logger::LevelError, Wide(error.what()));
        return std::nullopt;
    }
}

template <class Interface>
void DirectorImpl<Interface>::LogSaving(const CorvaneAntiMalwareEngine::IObjectDetails& details,
                                        CorvaneAntiMalwareEngine::ScanAction::Enum action) {
    CORVANE_RTP_HISTORY_LOG("SaveRTPInfectedObject", Logger::LevelDebug,
                            L"Save RTP infected object. Path = "
                                << details.ObjectPath() << L" Action = "
                                << CorvaneAntiMalwareEngine::ScanAction::ToString(action) << L" Status = "
                                << CorvaneAntiMalwareEngine::ObjectStatus::ToString(details.ObjectStatus()));
}

template <class Interface>
std::optional<std::int32_t> DirectorImpl<Interface>::SaveAvcEngineExploit(const AvcEngineExploit& exploit) {
    CORVANE_RTP_HISTORY_LOG("SaveAvcEngineExploit", Logger::LevelDebug,
                            L"Save AvcEngine exploit. Path = " << exploit.ImagePath << L" PID = " << exploit.Pid
                                                               << L" Action = " << exploit.Action);
    try {
        std::int32_t id = 0;
        sqlitepp::statement statement(session_);
        statement << "INSERT INTO avc_exploit(id, pid, image_path, exploit_name, exploited_module, blamed_module, "
                     "action, is_exploited, is_vulnerable) VALUES (null, :pid, :image_path, :exploit_name, "
                     ":exploited_module, :blamed_module, :action, :is_exploited, :is_vulnerable) RETURNING id",
            sqlitepp::into(id), Int32(exploit.Pid), Text(exploit.ImagePath), Text(exploit.ExploitName),
            Text(exploit.ExploitedModule), Text(exploit.BlamedModule), Int32(exploit.Action),
            sqlitepp::use(exploit.IsExploited), sqlitepp::use(exploit.IsVulnerable);
        if (!statement.exec()) {
            CORVANE_RTP_HISTORY_LOG("SaveAvcEngineExploit", Logger::LevelError,
                                    L"Couldn't get last inserted id from avc_exploit");
            return std::nullopt;
        }
        statement.reset();
        return id;
    } catch (const std::exception& error) {
        CORVANE_RTP_HISTORY_LOG("SaveAvcEngineExploit", Logger::LevelError, Wide(error.what()));
        return std::nullopt;
    }
}

template <class Interface>
std::optional<std::int32_t> DirectorImpl<Interface>::SaveAvcEngineInfectedProcess(
    const AvcEngineInfectedProcess& process) {
    CORVANE_RTP_HISTORY_LOG("SaveAvcEngineInfectedProcess", Logger::LevelDebug,
                            L"Save AvcEngine infected process. Path = "
                                << process.ImagePath << L" PID = " << process.Pid << L" Action = " << process.Action);
    try {
        std::int32_t id = 0;
        sqlitepp::statement statement(session_);
        statement << "INSERT INTO avc_infected_process(id, pid, image_path, points, proc_start_time, action_flags, "
                     "action) VALUES (null, :pid, :image_path, :points, :proc_start_time, :action_flags, :action) "
                     "RETURNING id",
            sqlitepp::into(id), Int32(process.Pid), Text(process.ImagePath), Int32(process.Points),
            sqlitepp::use(process.ProcStartTime), sqlitepp::use(process.ActionFlags), Int32(process.Action);
        if (!statement.exec()) {
            CORVANE_RTP_HISTORY_LOG("SaveAvcEngineInfectedProcess", Logger::LevelError,
                                    L"Couldn't get last inserted id from avc_infected_process");
            return std::nullopt;
        }
        statement.reset();
        return id;
    } catch (const std::exception& error) {
        CORVANE_RTP_HISTORY_LOG("SaveAvcEngineInfectedProcess", Logger::LevelError, Wide(error.what()));
        return std::nullopt;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Queries.

template <class Interface>
std::uint64_t DirectorImpl<Interface>::TotalRecordsCount() {
    const Lock lock(mutex_);
    if (!closed_.empty()) return 0;
    try {
        std::uint64_t count = 0;
        sqlitepp::statement statement(session_);
        statement << "select count(*) from all_detected_objects", sqlitepp::into(count);
        statement.exec();
        return count;
    } catch (const std::exception& error) {
        CORVANE_RTP_HISTORY_LOG("TotalRecordsCount", Logger::LevelError, Wide(error.what()));
        return 0;
    }
}

// Newest first. Records of the same time text come newest id first, so that pages of one listing never repeat
// or skip one of them. Limit and offset are bound as signed numbers: the largest limit means no limit.
template <class Interface>
void DirectorImpl<Interface>::QueryRecords(std::uint64_t offset, std::uint64_t limit, std::vector<Record>& records) {
    const Lock lock(mutex_);
    if (!closed_.empty()) return;
    std::vector<std::int32_t> ids;
    try {
        std::int32_t id = 0;
        sqlitepp::statement statement(session_);
        statement << "SELECT id FROM all_detected_objects ORDER BY time DESC, id DESC LIMIT :limit OFFSET :offset",
            sqlitepp::into(id), sqlitepp::use(static_cast<std::int64_t>(limit)),
            sqlitepp::use(static_cast<std::int64_t>(offset));
        while (statement.exec()) ids.push_back(id);
    } catch (const std::exception& error) {
        CORVANE_RTP_HISTORY_LOG("QueryRecords", Logger::LevelError, Wide(error.what()));
    }
    for (const std::int32_t id : ids) {
        Record record;
        if (QueryRecord(static_cast<std::uint64_t>(static_cast<std::int64_t>(id)), record))
            records.push_back(record);
        else
            CORVANE_RTP_HISTORY_LOG("QueryRecords", Logger::LevelError, L"Couldn't get record. Id = " << id);
    }
}

template <class Interface>
bool DirectorImpl<Interface>::QueryRecord(std::uint64_t id, Record& record) {
    const Lock lock(mutex_);
    if (!closed_.empty()) return false;
    try {
        Record found;
        std::int32_t type = 0;
        sqlitepp::statement statement(session_);
        statement << "SELECT id, time, type, object_id FROM all_detected_objects WHERE id=:id",
            sqlitepp::into(found.Id), sqlitepp::into(found.Time), sqlitepp::into(type), sqlitepp::into(found.ObjectId),
            sqlitepp::use(id);
        if (!statement.exec()) return false;
        found.Type = static_cast<RecordType::Enum>(type);
        record = found;
        return true;
    } catch (const std::exception& error) {
        CORVANE_RTP_HISTORY_LOG("QueryRecord", Logger::LevelError, Wide(error.what()));
        return false;
    }
}

template <class Interface>
bool DirectorImpl<Interface>::QueryObject(std::uint64_t id, AvcEngineInfectedProcess& process) {
    const Lock lock(mutex_);
    if (!closed_.empty()) return false;
    try {
        AvcEngineInfectedProcess found;
        sqlitepp::statement statement(session_);
        statement << "SELECT id, pid, image_path, points, proc_start_time, action_flags, action FROM "
                     "avc_infected_process WHERE id=:id",
            sqlitepp::into(found.Id), sqlitepp::into(found.Pid), sqlitepp::into(found.ImagePath),
            sqlitepp::into(found.Points), sqlitepp::into(found.ProcStartTime), sqlitepp::into(found.ActionFlags),
            sqlitepp::into(found.Action), sqlitepp::use(id);
        if (!statement.exec()) return false;
        process = found;
        return true;
    } catch (const std::exception& error) {
        CORVANE_RTP_HISTORY_LOG("QueryObject", Logger::LevelError, Wide(error.what()));
        return false;
    }
}

template <class Interface>
bool DirectorImpl<Interface>::QueryObject(std::uint64_t id, AvcEngineExploit& exploit) {
    const Lock lock(mutex_);
    if (!closed_.empty()) return false;
    try {
        AvcEngineExploit found;
        sqlitepp::statement statement(session_);
        statement << "SELECT id, pid, image_path, exploit_name, exploited_module, blamed_module, action, "
                     "is_exploited, is_vulnerable FROM avc_exploit WHERE id=:id",
            sqlitepp::into(found.Id), sqlitepp::into(found.Pid), sqlitepp::into(found.ImagePath),
            sqlitepp::into(found.ExploitName), sqlitepp::into(found.ExploitedModule),
            sqlitepp::into(found.BlamedModule), sqlitepp::into(found.Action), sqlitepp::into(found.IsExploited),
            sqlitepp::into(found.IsVulnerable), sqlitepp::use(id);
        if (!statement.exec()) return false;
        exploit = found;
        return true;
    } catch (const std::exception& error) {
        CORVANE_RTP_HISTORY_LOG("QueryObject", Logger::LevelError, Wide(error.what()));
        return false;
    }
}

template <class Interface>
bool DirectorImpl<Interface>::QueryObject(std::uint64_t id, RTPInfectedObject& object) {
    const Lock lock(mutex_);
    if (!closed_.empty()) return false;
    try {
        RTPInfectedObject found;
        std::int32_t type = 0;
        std::int32_t status = 0;
        std::int32_t threat = 0;
        std::int32_t action = 0;
        std::int64_t detections = 1;
        std::int32_t summary = 0;
        std::int32_t otherNamespace = 0;
        std::int32_t notCleaned = 0;
        sqlitepp::statement statement(session_);
        statement << "SELECT id, object_type, object_path, parent_containers, inner_object, object_status, "
                     "threat_type, threat_name, scan_action, detections, summary, other_namespace, not_cleaned FROM "
                     "rtp_infected_objects WHERE id=:id",
            sqlitepp::into(found.Id), sqlitepp::into(type), sqlitepp::into(found.ObjectPath),
            sqlitepp::into(found.ParentContainers), sqlitepp::into(found.InnerObject), sqlitepp::into(status),
            sqlitepp::into(threat), sqlitepp::into(found.ThreatName), sqlitepp::into(action),
            sqlitepp::into(detections), sqlitepp::into(summary), sqlitepp::into(otherNamespace),
            sqlitepp::into(notCleaned), sqlitepp::use(id);
        if (!statement.exec()) return false;
        found.OtherNamespace = otherNamespace != 0;
        // A reason the file cannot hold (edited, damaged) reads as none.
        found.NotCleanedReason = notCleaned == NotCleaned::Changed || notCleaned == NotCleaned::QueueFull
                                     ? static_cast<NotCleaned::Enum>(notCleaned)
                                     : NotCleaned::No;
        // A count the file cannot hold (edited, damaged) still reads as one detection at least.
        found.Detections = detections > 0 ? static_cast<std::uint64_t>(detections) : 1;
        found.Summary = summary != 0;
        found.ObjectType = static_cast<CorvaneAntiMalwareEngine::ObjectType::Enum>(type);
        found.ObjectStatus = static_cast<CorvaneAntiMalwareEngine::ObjectStatus::Enum>(status);
        found.ThreatType = static_cast<CorvaneAntiMalwareEngine::ThreatType::Enum>(threat);
        found.ScanAction = static_cast<CorvaneAntiMalwareEngine::ScanAction::Enum>(action);
        object = found;
        return true;
    } catch (const std::exception& error) {
        CORVANE_RTP_HISTORY_LOG("QueryObject", Logger::LevelError, Wide(error.what()));
        return false;
    }
}

template <class Interface>
std::uint32_t DirectorImpl<Interface>::SummaryOwner(std::uint64_t id) {
    return StoredOwner(id, true);
}

template <class Interface>
std::uint32_t DirectorImpl<Interface>::DetectionOwner(std::uint64_t id) {
    return StoredOwner(id, false);
}

template <class Interface>
std::uint32_t DirectorImpl<Interface>::StoredOwner(std::uint64_t id, bool summaryOnly) {
    const Lock lock(mutex_);
    if (!closed_.empty()) return IDirector::UnknownOwner;
    try {
        std::int64_t owner = IDirector::UnknownOwner;
        sqlitepp::statement statement(session_);
        statement << "SELECT owner FROM rtp_infected_objects WHERE id=:id AND owner NOT NULL AND (summary = 1 OR "
                     ":any)",
            sqlitepp::into(owner), sqlitepp::use(id), sqlitepp::use(static_cast<std::int32_t>(summaryOnly ? 0 : 1));
        if (!statement.exec()) return IDirector::UnknownOwner;
        // Owners are stored as signed 32-bit numbers.
        return static_cast<std::uint32_t>(owner);
    } catch (const std::exception& error) {
        CORVANE_RTP_HISTORY_LOG("StoredOwner", Logger::LevelError, Wide(error.what()));
        return IDirector::UnknownOwner;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Deletions. One transaction of one statement a table, each over the whole list of ids (the session is the
// module's own and every statement runs under its lock): a list at the rows' bound of 100,000 ids is five
// statements, not three an id. A deletion the store refuses leaves every record as it was, and the caller hears why
// instead of a RecordsDeleted.

namespace {

const char* const NotDeleted = "the records could not be deleted from real-time protection's history";

}  // namespace

template <class Interface>
void DirectorImpl<Interface>::DeleteRecords(const std::vector<std::int32_t>& ids) {
    const Lock lock(mutex_);
    if (!closed_.empty()) throw CorvaneCommon::StoreWriteFailed(NotDeleted, std::runtime_error(closed_));
    shares_.clear();
    usersHeld_.reset();
    CORVANE_RTP_HISTORY_LOG("DeleteRecords", Logger::LevelDebug, L"Delete records. Count = " << ids.size());
    std::vector<std::int32_t> deleted;
    try {
        if (!ids.empty()) {
            sqlitepp::transaction transaction(session_, sqlitepp::transaction::mode::immediate);
            {
                // Details of a kind the module does not know have no table: their index rows go all the same.
                std::int32_t type = 0, objectId = 0;
                sqlitepp::statement unknown(session_);
                unknown << "SELECT type, object_id FROM all_detected_objects WHERE id IN (SELECT value FROM "
                           "json_each(:ids)) AND type NOT IN (:exploit, :process, :object)",
                    sqlitepp::into(type), sqlitepp::into(objectId), sqlitepp::use_set(ids),
                    sqlitepp::use(static_cast<std::int32_t>(RecordType::AvcEngineExploit)),
                    sqlitepp::use(static_cast<std::int32_t>(RecordType::AvcEngineInfectedProcess)),
                    sqlitepp::use(static_cast<std::int32_t>(RecordType::RTPInfectedObject));
                while (unknown.exec())
                    CORVANE_RTP_HISTORY_LOG("RemoveObject", Logger::LevelError,
                                            L"Unknown record type. Type = " << type << L" Id = " << objectId);
            }
            const std::pair<RecordType::Enum, const char*> details[] = {
                {RecordType::AvcEngineExploit, "avc_exploit"},
                {RecordType::AvcEngineInfectedProcess, "avc_infected_process"},
                {RecordType::RTPInfectedObject, "rtp_infected_objects"},
            };
            for (const auto& [type, table] : details) {
                // The table name is one of the module's own constants, never outside text.
                sqlitepp::statement statement(session_);
                statement << std::string("DELETE FROM ") + table +
                                 " WHERE id IN (SELECT object_id FROM all_detected_objects WHERE type=:type AND id IN "
                                 "(SELECT value FROM json_each(:ids)))",
                    sqlitepp::use(static_cast<std::int32_t>(type)), sqlitepp::use_set(ids);
                statement.exec();
            }
            std::int32_t id = 0;
            sqlitepp::statement statement(session_);
            statement
                << "DELETE FROM all_detected_objects WHERE id IN (SELECT value FROM json_each(:ids)) RETURNING id",
                sqlitepp::into(id), sqlitepp::use_set(ids);
            while (statement.exec()) deleted.push_back(id);
            transaction.commit();
        }
    } catch (const std::exception& error) {
        CORVANE_RTP_HISTORY_LOG("DeleteRecords", Logger::LevelError, Wide(error.what()));
        throw CorvaneCommon::StoreWriteFailed(NotDeleted, error);
    }
    std::sort(deleted.begin(), deleted.end());
    if (deleted.size() < ids.size())
        CORVANE_RTP_HISTORY_LOG("DeleteRecords", Logger::LevelError,
                                L"Couldn't get records. Count = " << ids.size() - deleted.size());
    signals_->RaiseRecordsDeleted(deleted);
}

template <class Interface>
void DirectorImpl<Interface>::DeleteAllRecords() {
    const Lock lock(mutex_);
    if (!closed_.empty()) throw CorvaneCommon::StoreWriteFailed(NotDeleted, std::runtime_error(closed_));
    shares_.clear();
    usersHeld_.reset();
    CORVANE_RTP_HISTORY_LOG("DeleteAllRecords", Logger::LevelDebug, L"Delete all records");
    try {
        sqlitepp::transaction transaction(session_, sqlitepp::transaction::mode::immediate);
        // Details rows without a record go too: nothing else can reach them.
        for (const char* table :
             {"all_detected_objects", "avc_exploit", "avc_infected_process", "rtp_infected_objects"})
            DeleteAllFromTable(table);
        transaction.commit();
    } catch (const std::exception& error) {
        CORVANE_RTP_HISTORY_LOG("DeleteAllRecords", Logger::LevelError, Wide(error.what()));
        throw CorvaneCommon::StoreWriteFailed(NotDeleted, error);
    }
    signals_->RaiseRecordsCleared();
}

template <class Interface>
void DirectorImpl<Interface>::DeleteAllFromTable(const char* table) {
    CORVANE_RTP_HISTORY_LOG("DeleteAllFromTable", Logger::LevelDebug, L"Delete all from " << Wide(table));
    sqlitepp::statement statement(session_);
    statement << std::string("DELETE FROM ") + table;
    statement.exec();
}

template class DirectorImpl<IDirector>;

}  // namespace Detail
}  // namespace CorvaneRealTimeProtectionHistory
