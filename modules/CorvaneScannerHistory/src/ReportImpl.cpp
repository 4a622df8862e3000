/*
 * Serves a scan report whose data stays in the database: getters select from the row named by id_
 * and setters update it, so other objects of the same report see a change at their next read. Most
 * of them go through Read and Write, which lock the object, take hold of the session for one
 * statement and turn exceptions into a log line. A getter then answers with a fallback value, and
 * a setter leaves its failure in writeFailures_, where WriteFailed and WriteFailure find it.
 * Creating a new report is different: there a failure is thrown to the caller.
 */
#include "ReportImpl.h"

#include "ExceptionHelper/Exception.h"
#include "InfectedObjectsImpl.h"
#include "Log.h"
#include "PlatformHelpers/CorvaneCommon/StoreFailure.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/thread/lock_guard.hpp>

#include <algorithm>
#include <cstdint>

namespace CorvaneScannerHistory {
namespace Detail {

#define REPORT_LOG(operation, level, ...) CORVANE_SCANNER_HISTORY_LOG(ReportFunction, operation, level, __VA_ARGS__)

// session_ is a weak reference, so by itself it does not keep the database open; each operation
// has to lock it again and cope with a session that is gone.
template <class Interface>
ReportImpl<Interface>::ReportImpl(const boost::shared_ptr<sqlitepp::session>& session,
                                  const boost::intrusive_ptr<SignalsImpl<ISignals>>& signals, std::uint64_t id)
    : id_(id),
      session_(session),
      infectedObjects_(DllHelper::Create<InfectedObjectsImpl<IInfectedObjects>>(session, signals, id)),
      signals_(signals) {}

// The row is inserted before any member is built, so a failed insert throws and leaves no object
// behind. The session is dereferenced at once and must not be null.
template <class Interface>
ReportImpl<Interface>::ReportImpl(const boost::shared_ptr<sqlitepp::session>& session,
                                  const boost::intrusive_ptr<SignalsImpl<ISignals>>& signals)
    : ReportImpl(session, signals, CreateReport(*session)) {}

// The id comes back from the insert itself: other threads insert through the same connection, so a separate
// read of the connection's last row id could see theirs.
template <class Interface>
std::uint64_t ReportImpl<Interface>::CreateReport(sqlitepp::session& session) {
    bool created = false;
    std::uint64_t id = 0;
    try {
        sqlitepp::statement statement(session);
        // The null id makes SQLite choose one. The table is declared autoincrement, so ids are not
        // reused: after 7 was given out the next is 8, even if report 7 has been deleted. The
        // other columns stay null, locked included, so Count and Query, which ask for locked=0,
        // pass over the report until Locked(false) is called.
        statement << "insert into reports(id) values(null) returning id", sqlitepp::into(id);
        created = statement.exec();
        // The row is committed only when the statement runs to its end, after the id came back: a full disk
        // fails there, and the id would name a row that was never written.
        if (created) statement.exec();
    } catch (const std::exception& error) {
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("the scan's report could not be stored: " +
                                                         CorvaneCommon::StoreFailureReason(error)));
    }
    // Thrown outside the try block, where the catch above cannot wrap it in a second message.
    if (!created)
        BOOST_THROW_EXCEPTION(
            ExceptionHelper::Exception("the scan's report could not be stored: the scan history gave it no id"));
    return id;
}

// The text must select one column and hold one placeholder, the report id. A null column is not a
// failure: the row was found, so the value goes through the conversion and not to the failure
// argument. Queries that need their own answer for null therefore use ifnull.
template <class Interface>
template <class Value>
Value ReportImpl<Interface>::Read(const char* operation, const char* text, Value failure) {
    const boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    // The shared pointer keeps the session alive for the whole call. It is declared before the
    // statement, so the statement is destroyed first.
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        REPORT_LOG(operation, Logger::LevelError, L"No session");
        return failure;
    }
    try {
        Value value{};
        sqlitepp::statement statement(*session);
        statement << text, sqlitepp::into(value), sqlitepp::use(id_);
        // False from exec means that no row has this id, for example after the report was deleted;
        // that case is not logged.
        return statement.exec() ? value : failure;
    } catch (const std::exception& error) {
        REPORT_LOG(operation, Logger::LevelError, StringHelper::ToWide(error.what()));
        return failure;
    }
}

// Setters return nothing, so a failure is kept in writeFailures_ as well as logged; a writer can
// make all its calls and ask WriteFailed once at the end.
template <class Interface>
bool ReportImpl<Interface>::Write(const char* operation, const char* text, const sqlitepp::use_binder* value) {
    const boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        REPORT_LOG(operation, Logger::LevelError, L"No session");
        writeFailures_.Failed("the scan history is not open");
        return false;
    }
    try {
        sqlitepp::statement statement(*session);
        statement << text;
        // Values are bound in the order of the placeholders, so the text must name the column's
        // value before the id, as in "set owner=:owner where id=:id". Swapped, the value would be
        // taken for the id.
        if (value) statement, *value;
        statement, sqlitepp::use(id_);
        statement.exec();
        // A row that is not there takes no write: the report is not what its writer told it.
        if (statement.changes() == 0) writeFailures_.Failed("the report is no longer in the scan history");
        // True means that the statement ran, not that a row changed: with no row changed the
        // failure is recorded and the result is still true.
        return true;
    } catch (const std::exception& error) {
        REPORT_LOG(operation, Logger::LevelError, StringHelper::ToWide(error.what()));
        writeFailures_.Failed(error);
        return false;
    }
}

template <class Interface>
std::uint64_t ReportImpl<Interface>::Id() {
    return id_;
}

// The enum's number is what the column holds, so renumbering the enum would change the meaning of
// stored reports. A failed read looks the same as a manual scan.
template <class Interface>
CorvaneCommon::ScanMode::Enum ReportImpl<Interface>::ScanMode() {
    return static_cast<CorvaneCommon::ScanMode::Enum>(
        Read<std::int32_t>("ScanMode", "select scan_mode from reports where id=:id", CorvaneCommon::ScanMode::Manual));
}

template <class Interface>
void ReportImpl<Interface>::ScanMode(CorvaneCommon::ScanMode::Enum value) {
    // Write takes a pointer, so the binder needs a name and must live until the call returns.
    const sqlitepp::use_binder bound = sqlitepp::use(static_cast<std::int32_t>(value));
    Write("ScanMode", "update reports set scan_mode=:scan_mode where id=:id", &bound);
}

template <class Interface>
CorvaneCommon::ScanType::Enum ReportImpl<Interface>::ScanType() {
    return static_cast<CorvaneCommon::ScanType::Enum>(
        Read<std::int32_t>("ScanType", "select scan_type from reports where id=:id", CorvaneCommon::ScanType::Quick));
}

template <class Interface>
void ReportImpl<Interface>::ScanType(CorvaneCommon::ScanType::Enum value) {
    const sqlitepp::use_binder bound = sqlitepp::use(static_cast<std::int32_t>(value));
    Write("ScanType", "update reports set scan_type=:scan_type where id=:id", &bound);
}

template <class Interface>
std::wstring ReportImpl<Interface>::StartTime() {
    return Read<std::wstring>("StartTime", "select start_time from reports where id=:id", std::wstring());
}

template <class Interface>
void ReportImpl<Interface>::StartTime(const std::wstring& value) {
    const sqlitepp::use_binder bound = sqlitepp::use(value);
    Write("StartTime", "update reports set start_time=:start_time where id=:id", &bound);
}

// An empty result can mean a failed read as well as a stored empty text.
template <class Interface>
std::wstring ReportImpl<Interface>::EndTime() {
    return Read<std::wstring>("EndTime", "select end_time from reports where id=:id", std::wstring());
}

// An empty text is stored as empty text, not NULL, so the report then counts as finished.
template <class Interface>
void ReportImpl<Interface>::EndTime(const std::wstring& value) {
    const sqlitepp::use_binder bound = sqlitepp::use(value);
    Write("EndTime", "update reports set end_time=:end_time where id=:id", &bound);
}

// A row that is missing or cannot be read counts as locked.
template <class Interface>
bool ReportImpl<Interface>::Locked() {
    return Read<std::int32_t>("Locked", "select locked from reports where id=:id", 1) == 1;
}

// The collection lists unlocked reports only, so the signals tell the clients that the report left their list
// or joined it. They follow the statement even when no row changed; a failed statement raises nothing.
template <class Interface>
void ReportImpl<Interface>::Locked(bool value) {
    // Held across the update and the signal, so another thread using this object cannot change the
    // mark between them. Write takes the same mutex again, which works because it is recursive.
    const boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    const sqlitepp::use_binder bound = sqlitepp::use(static_cast<std::int32_t>(value ? 1 : 0));
    if (!Write("Locked", "update reports set locked=:locked where id=:id", &bound)) return;
    // The new mark is already stored here, so an exception from a slot is logged and does not undo
    // it.
    try {
        if (value)
            signals_->RaiseReportsDeleted(std::vector<std::uint64_t>{id_});
        else
            signals_->RaiseReportAdded(id_);
    } catch (const std::exception& error) {
        REPORT_LOG("Locked", Logger::LevelError, StringHelper::ToWide(error.what()));
    }
}

// Hands out the same collection object at each call.
template <class Interface>
boost::intrusive_ptr<IInfectedObjects> ReportImpl<Interface>::InfectedObjects() {
    return infectedObjects_;
}

template <class Interface>
bool ReportImpl<Interface>::RebootNeeded() {
    const boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        REPORT_LOG("RebootNeeded", Logger::LevelError, L"No session");
        return false;
    }
    try {
        sqlitepp::statement statement(*session);
        // Read binds the report id alone; this query also needs the two statuses, so it has its
        // own session check and error handling.
        statement << "select 1 from infected_objects where report_id=:report_id and object_status in "
                     "(:object_status1, :object_status2)",
            sqlitepp::use(id_),
            sqlitepp::use(static_cast<std::int32_t>(CorvaneAntiMalwareEngine::ObjectStatus::MovedReboot)),
            sqlitepp::use(static_cast<std::int32_t>(CorvaneAntiMalwareEngine::ObjectStatus::DeletedReboot));
        // One step is enough: the first matching detection already answers the question.
        return statement.exec();
    } catch (const std::exception& error) {
        REPORT_LOG("RebootNeeded", Logger::LevelInfo, StringHelper::ToWide(error.what()));
        return false;
    }
}

// A second call for the same report breaks the primary key of canceled_scans; that failure is only logged.
template <class Interface>
void ReportImpl<Interface>::ScanStopped() {
    // The text has no value besides the id, hence the null pointer. The mark keeps the report out
    // of ReportsImpl::Newest.
    Write("ScanStopped", "insert into canceled_scans(id) values(:id)", nullptr);
}

// Stored as a wider number: the service's own owner (0xFFFFFFFF) is no negative number in the column.
template <class Interface>
std::uint32_t ReportImpl<Interface>::Owner() {
    const std::int64_t owner = Read<std::int64_t>("Owner", "select ifnull(owner, -1) from reports where id=:id", -1);
    // Null and a failed read both arrive as -1. So 1000 comes back as 1000 and 4294967295 as
    // itself, while -1 and 4294967296 give UnknownOwner.
    return owner < 0 || owner > 0xFFFFFFFFll ? IReport::UnknownOwner : static_cast<std::uint32_t>(owner);
}

// ReportsImpl::MakeRoomFor finds a user's reports by this column; a report without an owner counts
// towards no user's share.
template <class Interface>
void ReportImpl<Interface>::Owner(std::uint32_t value) {
    const sqlitepp::use_binder bound = sqlitepp::use(static_cast<std::int64_t>(value));
    Write("Owner", "update reports set owner=:owner where id=:id", &bound);
}

template <class Interface>
std::uint64_t ReportImpl<Interface>::NotReadableByCaller() {
    const std::int64_t count =
        Read<std::int64_t>("NotReadableByCaller", "select ifnull(not_readable, 0) from reports where id=:id", 0);
    // SQLite integers are signed. Without this check a stored -1 would turn into
    // 18446744073709551615.
    return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

template <class Interface>
void ReportImpl<Interface>::NotReadableByCaller(std::uint64_t value) {
    const sqlitepp::use_binder bound = sqlitepp::use(static_cast<std::int64_t>(value));
    Write("NotReadableByCaller", "update reports set not_readable=:not_readable where id=:id", &bound);
}

// A report written before the end was kept has no value in the column: a stopped scan's id is among the stopped
// ones.
template <class Interface>
ScanEnd::Enum ReportImpl<Interface>::End() {
    // A stored end wins over the mark in canceled_scans. With ended null, a report whose id is in
    // that table gives 1 and any other gives 0. A failed read gives Stopped, so it does not pass
    // for a whole scan.
    const std::int32_t end = Read<std::int32_t>(
        "End",
        "select ifnull(ended, case when id in (select id from canceled_scans) then 1 else 0 end) from reports "
        "where id=:id",
        ScanEnd::Stopped);
    // An end added to ScanEnd needs a case here too, or it will read back as EndedEarly.
    switch (end) {
        case ScanEnd::Whole:
        case ScanEnd::Stopped:
        case ScanEnd::EndedEarly:
        case ScanEnd::GaveWay:
            return static_cast<ScanEnd::Enum>(end);
    }
    // A number no end has is no whole scan.
    return ScanEnd::EndedEarly;
}

template <class Interface>
void ReportImpl<Interface>::End(ScanEnd::Enum value) {
    const sqlitepp::use_binder bound = sqlitepp::use(static_cast<std::int32_t>(value));
    Write("End", "update reports set ended=:ended where id=:id", &bound);
}

// Zero can mean no files, a row without a count or a failed read.
template <class Interface>
std::uint64_t ReportImpl<Interface>::FilesScanned() {
    const std::int64_t count =
        Read<std::int64_t>("FilesScanned", "select ifnull(files_scanned, 0) from reports where id=:id", 0);
    return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

template <class Interface>
void ReportImpl<Interface>::FilesScanned(std::uint64_t value) {
    // Counts above the largest signed value are stored as that value: 9223372036854775808 becomes
    // 9223372036854775807 and not a negative number, which the getter would read as 0.
    const sqlitepp::use_binder bound =
        sqlitepp::use(static_cast<std::int64_t>(std::min<std::uint64_t>(value, INT64_MAX)));
    Write("FilesScanned", "update reports set files_scanned=:files_scanned where id=:id", &bound);
}

template <class Interface>
std::uint64_t ReportImpl<Interface>::ArchivesNotOpened() {
    const std::int64_t count =
        Read<std::int64_t>("ArchivesNotOpened", "select ifnull(archives_not_opened, 0) from reports where id=:id", 0);
    return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

template <class Interface>
void ReportImpl<Interface>::ArchivesNotOpened(std::uint64_t value) {
    const sqlitepp::use_binder bound =
        sqlitepp::use(static_cast<std::int64_t>(std::min<std::uint64_t>(value, INT64_MAX)));
    Write("ArchivesNotOpened", "update reports set archives_not_opened=:archives_not_opened where id=:id", &bound);
}

// Empty when no failure was stored, and also when the read itself fails.
template <class Interface>
std::wstring ReportImpl<Interface>::Failure() {
    return Read<std::wstring>("Failure", "select ifnull(failure, '') from reports where id=:id", std::wstring());
}

template <class Interface>
void ReportImpl<Interface>::Failure(const std::wstring& value) {
    const sqlitepp::use_binder bound = sqlitepp::use(value);
    Write("Failure", "update reports set failure=:failure where id=:id", &bound);
}

template <class Interface>
std::vector<PathNotScanned> ReportImpl<Interface>::PathsNotScanned() {
    const boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    std::vector<PathNotScanned> paths;
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        REPORT_LOG("PathsNotScanned", Logger::LevelError, L"No session");
        return paths;
    }
    try {
        // These are bound once and overwritten by each step of the statement, so they are declared
        // before it and copied into the list row by row.
        std::wstring path;
        std::int32_t reason = 0;
        std::int64_t count = 0;
        sqlitepp::statement statement(*session);
        // Ordering by rowid gives the paths in the order they were inserted.
        statement << "select path, reason, ifnull(count, 0) from paths_not_scanned where report_id=:report_id "
                     "order by rowid",
            sqlitepp::into(path), sqlitepp::into(reason), sqlitepp::into(count), sqlitepp::use(id_);
        while (statement.exec()) {
            // The stored number is turned into its name and back, so callers get a reason that
            // FromString yields and not the raw number cast to the enum.
            const NotScannedReason::Enum known =
                NotScannedReason::FromString(NotScannedReason::ToString(static_cast<NotScannedReason::Enum>(reason)));
            paths.push_back(PathNotScanned{path, known, count < 0 ? 0 : static_cast<std::uint64_t>(count)});
        }
    } catch (const std::exception& error) {
        REPORT_LOG("PathsNotScanned", Logger::LevelError, StringHelper::ToWide(error.what()));
        // All or nothing: if the third row fails, the two already read are dropped, so a partial
        // list is not taken for the full one.
        paths.clear();
    }
    return paths;
}

// Inserts a row of several values, which Write cannot bind, so it repeats Write's session check
// and records failures in the same way.
template <class Interface>
void ReportImpl<Interface>::AddPathNotScanned(const PathNotScanned& path) {
    const boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        REPORT_LOG("AddPathNotScanned", Logger::LevelError, L"No session");
        writeFailures_.Failed("the scan history is not open");
        return;
    }
    try {
        sqlitepp::statement statement(*session);
        statement << "insert into paths_not_scanned(report_id, path, reason, count) "
                     "values(:report_id, :path, :reason, :count)",
            sqlitepp::use(id_), sqlitepp::use(path.path), sqlitepp::use(static_cast<std::int32_t>(path.reason)),
            sqlitepp::use(static_cast<std::int64_t>(std::min<std::uint64_t>(path.count, INT64_MAX)));
        statement.exec();
    } catch (const std::exception& error) {
        REPORT_LOG("AddPathNotScanned", Logger::LevelError, StringHelper::ToWide(error.what()));
        writeFailures_.Failed(error);
    }
}

// The member definitions are in this source file and not in the header, so this instantiation is
// what lets ReportsImpl.cpp link when it creates ReportImpl<IReport>.
template class ReportImpl<IReport>;

}  // namespace Detail
}  // namespace CorvaneScannerHistory
