#include "ReportsImpl.h"

#include "Log.h"
#include "OwnerShare.h"
#include "PlatformHelpers/CorvaneCommon/DataFolderReserve.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformHelpers/CorvaneCommon/StoreFailure.h"
#include "PlatformHelpers/CorvaneCommon/UserStores.h"
#include "ReportExport.h"
#include "ReportImpl.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <unistd.h>

#include <optional>
#include <stdexcept>

namespace CorvaneScannerHistory {
namespace Detail {

#define REPORTS_LOG(operation, level, ...) CORVANE_SCANNER_HISTORY_LOG(ReportsFunction, operation, level, __VA_ARGS__)

template <class Interface>
ReportsImpl<Interface>::ReportsImpl(const boost::shared_ptr<sqlitepp::session>& session,
                                    const boost::intrusive_ptr<SignalsImpl<ISignals>>& signals)
    : session_(session), signals_(signals) {}

template <class Interface>
void ReportsImpl<Interface>::Migrate(sqlitepp::session& session) {
    session.exec(
        "create table if not exists reports(id integer primary key autoincrement, scan_mode integer, scan_type "
        "integer, "
        "start_time text, end_time text, locked integer, owner integer, not_readable integer)");
    session.exec("create table if not exists canceled_scans(id integer primary key)");
    session.exec(
        "create table if not exists paths_not_scanned(report_id integer, path text, reason integer, "
        "count integer)");
    UpdateTable(session);
}

// Databases written before reports had a scan mode, an owner, the count of objects the scan's user could not read,
// how the scan ended, the count of files it scanned or of the archives it left closed, why it failed, or before a path
// not scanned could stand for many files, lack those columns; their rows read them as empty.
template <class Interface>
void ReportsImpl<Interface>::UpdateTable(sqlitepp::session& session) {
    static const char* const columns[][3] = {
        {"reports", "scan_mode", "alter table reports add scan_mode integer"},
        {"reports", "owner", "alter table reports add owner integer"},
        {"reports", "not_readable", "alter table reports add not_readable integer"},
        {"reports", "ended", "alter table reports add ended integer"},
        {"reports", "files_scanned", "alter table reports add files_scanned integer"},
        {"reports", "archives_not_opened", "alter table reports add archives_not_opened integer"},
        {"reports", "failure", "alter table reports add failure text"},
        {"paths_not_scanned", "count", "alter table paths_not_scanned add count integer"}};
    for (const auto& column : columns) {
        bool missing = false;
        try {
            sqlitepp::statement statement(session);
            statement << std::string("select ") + column[1] + " from " + column[0] + " limit 0";
            statement.exec();
        } catch (const std::exception&) {
            missing = true;
        }
        if (missing) session.exec(column[2]);
    }
}

template <class Interface>
std::uint64_t ReportsImpl<Interface>::Count() {
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        REPORTS_LOG("Count", Logger::LevelError, L"No session");
        return 0;
    }
    try {
        std::uint64_t count = 0;
        sqlitepp::statement statement(*session);
        statement << "select count(*) from reports where locked=0", sqlitepp::into(count);
        return statement.exec() ? count : 0;
    } catch (const std::exception& error) {
        REPORTS_LOG("Count", Logger::LevelInfo, StringHelper::ToWide(error.what()));
        return 0;
    }
}

template <class Interface>
void ReportsImpl<Interface>::Query(std::uint64_t offset, std::uint64_t limit,
                                   std::vector<boost::intrusive_ptr<IReport>>& reports) {
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        REPORTS_LOG("Query", Logger::LevelError, L"No session");
        return;
    }
    // The record objects are made once the list statement has ended: each one creates its detection table when
    // missing, which is better not done while a read is under way on the same connection.
    std::vector<std::uint64_t> ids;
    try {
        std::uint64_t id = 0;
        sqlitepp::statement statement(*session);
        statement << "select id from reports where locked=0 limit :limit offset :offset", sqlitepp::into(id),
            sqlitepp::use(limit), sqlitepp::use(offset);
        while (statement.exec()) ids.push_back(id);
    } catch (const std::exception& error) {
        REPORTS_LOG("Query", Logger::LevelError, StringHelper::ToWide(error.what()));
    }
    for (const std::uint64_t id : ids) reports.push_back(Existing(session, id));
}

template <class Interface>
boost::intrusive_ptr<IReport> ReportsImpl<Interface>::Add() {
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        REPORTS_LOG("Add", Logger::LevelError, L"No session");
        return nullptr;
    }
    return DllHelper::Create<ReportImpl<IReport>>(session, signals_);
}

template <class Interface>
boost::intrusive_ptr<IReport> ReportsImpl<Interface>::Find(std::uint64_t id) {
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        REPORTS_LOG("Find", Logger::LevelError, L"No session");
        return nullptr;
    }
    bool found = false;
    try {
        sqlitepp::statement statement(*session);
        statement << "select 1 from reports where id=:id", sqlitepp::use(id);
        found = statement.exec();
    } catch (const std::exception& error) {
        REPORTS_LOG("Find", Logger::LevelError, StringHelper::ToWide(error.what()));
        return nullptr;
    }
    return found ? Existing(session, id) : nullptr;
}

// The reports table is not consulted: a detection whose report row is gone still yields that report's object.
template <class Interface>
boost::intrusive_ptr<IReport> ReportsImpl<Interface>::FindByInfectedObjectId(std::uint64_t id) {
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        REPORTS_LOG("FindByInfectedObjectId", Logger::LevelError, L"No session");
        return nullptr;
    }
    bool found = false;
    std::uint64_t reportId = 0;
    try {
        sqlitepp::statement statement(*session);
        statement << "select report_id from infected_objects where id=:id", sqlitepp::into(reportId), sqlitepp::use(id);
        found = statement.exec();
    } catch (const std::exception& error) {
        REPORTS_LOG("FindByInfectedObjectId", Logger::LevelError, StringHelper::ToWide(error.what()));
        return nullptr;
    }
    return found ? Existing(session, reportId) : nullptr;
}

template <class Interface>
void ReportsImpl<Interface>::Delete(const std::vector<std::uint64_t>& ids) {
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        REPORTS_LOG("Delete", Logger::LevelError, L"No session");
        throw std::runtime_error("the reports could not be deleted: the scan history is not open");
    }
    if (ids.empty()) return;
    try {
        DeleteReports(session, ids);
    } catch (const std::exception& error) {
        throw CorvaneCommon::StoreWriteFailed("the reports could not be deleted", error);
    }
    try {
        signals_->RaiseReportsDeleted(ids);
    } catch (const std::exception& error) {
        REPORTS_LOG("Delete", Logger::LevelError, StringHelper::ToWide(error.what()));
    }
}

// One statement for the whole list, whole or not at all: the reports' trigger deletes each report's stopped mark,
// paths not scanned and detections within it (HistoryRecords), so the session needs no transaction, which would take
// in every other thread's statements. A deletion the store refuses leaves every report as it was.
template <class Interface>
void ReportsImpl<Interface>::DeleteReports(const boost::shared_ptr<sqlitepp::session>& session,
                                           const std::vector<std::uint64_t>& ids) {
    try {
        sqlitepp::statement statement(*session);
        statement << "delete from reports where id in (select value from json_each(:report_ids))",
            sqlitepp::use_set(ids);
        statement.exec();
    } catch (const std::exception& error) {
        REPORTS_LOG("DeleteReport", Logger::LevelError, StringHelper::ToWide(error.what()));
        throw;
    }
}

template <class Interface>
void ReportsImpl<Interface>::DeleteAll() {
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        REPORTS_LOG("DeleteAll", Logger::LevelError, L"No session");
        throw std::runtime_error("the reports could not be deleted: the scan history is not open");
    }
    // As DeleteReports, for every report: the rows go with them in the one statement.
    try {
        sqlitepp::statement statement(*session);
        statement << "delete from reports";
        statement.exec();
    } catch (const std::exception& error) {
        REPORTS_LOG("DeleteAll", Logger::LevelError, StringHelper::ToWide(error.what()));
        throw CorvaneCommon::StoreWriteFailed("the reports could not be deleted", error);
    }
    try {
        signals_->RaiseAllReportsDeleted();
    } catch (const std::exception& error) {
        REPORTS_LOG("DeleteAll", Logger::LevelError, StringHelper::ToWide(error.what()));
    }
}

template <class Interface>
boost::intrusive_ptr<IReport> ReportsImpl<Interface>::Newest() {
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        REPORTS_LOG("Newest", Logger::LevelError, L"No session");
        return nullptr;
    }
    return NewestOf(session,
                    "select max(id) as max_id from reports where end_time not null and id not in (select id from "
                    "canceled_scans)",
                    nullptr);
}

template <class Interface>
boost::intrusive_ptr<IReport> ReportsImpl<Interface>::Newest(CorvaneCommon::ScanType::Enum scanType) {
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        REPORTS_LOG("Newest", Logger::LevelError, L"No session");
        return nullptr;
    }
    return NewestOf(session,
                    "select max(id) as max_id from reports where scan_type=:scan_type and end_time not null and id "
                    "not in (select id from canceled_scans)",
                    &scanType);
}

// A finished scan has an end time; a stopped one has its id in canceled_scans. The locked mark plays no part.
template <class Interface>
boost::intrusive_ptr<IReport> ReportsImpl<Interface>::NewestOf(const boost::shared_ptr<sqlitepp::session>& session,
                                                               const char* text,
                                                               const CorvaneCommon::ScanType::Enum* scanType) {
    bool found = false;
    // No such report gives a NULL maximum, which reads as 0, an id no report has.
    std::uint64_t id = 0;
    try {
        sqlitepp::statement statement(*session);
        statement << text, sqlitepp::into(id);
        if (scanType) statement, sqlitepp::use(static_cast<std::int32_t>(*scanType));
        found = statement.exec();
    } catch (const std::exception& error) {
        REPORTS_LOG("Newest", Logger::LevelError, StringHelper::ToWide(error.what()));
        return nullptr;
    }
    return found ? Find(id) : nullptr;
}

template <class Interface>
void ReportsImpl<Interface>::Export(std::uint64_t id, const boost::filesystem::path& file,
                                    const IReports::Shown& shown) {
    const boost::intrusive_ptr<IReport> report = Find(id);
    if (!report) {
        REPORTS_LOG("Export", Logger::LevelError, L"No report. Id: " << id);
        return;
    }
    try {
        ExportReport(*report, file, shown);
    } catch (const std::exception& error) {
        REPORTS_LOG("Export", Logger::LevelError, StringHelper::ToWide(error.what()));
        throw;
    }
}

template <class Interface>
void ReportsImpl<Interface>::QueryLocked(std::vector<boost::intrusive_ptr<IReport>>& reports) {
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        REPORTS_LOG("QueryLocked", Logger::LevelError, L"No session");
        return;
    }
    // As in Query, the record objects are made once the list statement has ended.
    std::vector<std::uint64_t> ids;
    try {
        std::uint64_t id = 0;
        sqlitepp::statement statement(*session);
        // A new row's mark is empty until its writer unlocks it; an empty mark is not listed either.
        statement << "select id from reports where locked is not 0 order by id", sqlitepp::into(id);
        while (statement.exec()) ids.push_back(id);
    } catch (const std::exception& error) {
        REPORTS_LOG("QueryLocked", Logger::LevelError, StringHelper::ToWide(error.what()));
    }
    for (const std::uint64_t id : ids) reports.push_back(Existing(session, id));
}

// The bytes of a detection's texts as the file stores them.
constexpr char DetectionBytes[] =
    "coalesce(sum(length(cast(coalesce(object_path, '') as blob)) + length(cast(coalesce(parent_containers, '') as "
    "blob)) + length(cast(coalesce(inner_object, '') as blob)) + length(cast(coalesce(threat_name, '') as blob))), "
    "0)";

template <class Interface>
IReports::Room ReportsImpl<Interface>::MakeRoomFor(std::uint32_t owner) {
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        REPORTS_LOG("MakeRoomFor", Logger::LevelError, L"No session");
        return IReports::Room();
    }
    struct Held {
        std::uint64_t id = 0;
        bool locked = false;
        std::uint64_t detections = 0;
        std::uint64_t bytes = 0;
        bool waiting = false;
    };
    std::vector<Held> held;
    try {
        {
            Held report;
            std::int64_t locked = 0;
            sqlitepp::statement statement(*session);
            // A new row's mark is empty until its writer unlocks it: it counts as locked.
            statement << "select id, coalesce(locked, 1) from reports where owner = :owner order by id",
                sqlitepp::into(report.id), sqlitepp::into(locked), sqlitepp::use(static_cast<std::int64_t>(owner));
            while (statement.exec()) {
                report.locked = locked != 0;
                held.push_back(report);
            }
        }
        for (Held& report : held) {
            try {
                std::int64_t waiting = 0;
                sqlitepp::statement statement(*session);
                statement << std::string("select count(*), ") + DetectionBytes +
                                 ", coalesce(sum(object_status in (:suspicious, :infected) and scan_action != :skip), "
                                 "0) from infected_objects where report_id = :id",
                    sqlitepp::into(report.detections), sqlitepp::into(report.bytes), sqlitepp::into(waiting),
                    sqlitepp::use(static_cast<std::int32_t>(CorvaneAntiMalwareEngine::ObjectStatus::Suspicious)),
                    sqlitepp::use(static_cast<std::int32_t>(CorvaneAntiMalwareEngine::ObjectStatus::Infected)),
                    sqlitepp::use(static_cast<std::int32_t>(CorvaneAntiMalwareEngine::ScanAction::Skip)),
                    sqlitepp::use(report.id);
                statement.exec();
                report.waiting = waiting != 0;
            } catch (const sqlitepp::exception&) {
                // No detection table yet: no report holds a detection.
            }
        }
    } catch (const std::exception& error) {
        REPORTS_LOG("MakeRoomFor", Logger::LevelError, StringHelper::ToWide(error.what()));
        return IReports::Room();
    }
    std::uint64_t reports = held.size();
    std::uint64_t detections = 0;
    std::uint64_t bytes = 0;
    for (const Held& report : held) {
        detections += report.detections;
        bytes += report.bytes;
    }
    const OwnerShare share = OwnerShare::Of(owner);
    const auto full = [&] { return share.WantsRoom(reports, detections, bytes); };
    // The oldest first, until the new report and what its scan may record fit, then deleted together: one statement
    // a table for the whole set.
    std::vector<std::uint64_t> deleted;
    std::uint64_t keptReports = reports, keptDetections = detections, keptBytes = bytes;
    for (const Held& report : held) {
        if (!full()) break;
        if (report.locked || report.waiting) continue;
        deleted.push_back(report.id);
        --reports;
        detections -= report.detections;
        bytes -= report.bytes;
    }
    bool stored = true;
    if (!deleted.empty()) {
        try {
            DeleteReports(session, deleted);
        } catch (const std::exception&) {
            stored = false;
        }
    }
    if (!stored) {
        deleted.clear();
        reports = keptReports;
        detections = keptDetections;
        bytes = keptBytes;
    }
    if (!deleted.empty()) {
        REPORTS_LOG("MakeRoomFor", Logger::LevelInfo,
                    L"The oldest " << deleted.size() << L" reports of user " << owner
                                   << L" without threats waiting made room for a new one. Last id: " << deleted.back());
        try {
            signals_->RaiseReportsDeleted(deleted);
        } catch (const std::exception& error) {
            REPORTS_LOG("MakeRoomFor", Logger::LevelError, StringHelper::ToWide(error.what()));
        }
    }
    IReports::Room room = share.RoomLeft(reports, detections, bytes);
    // What every user who may not use the reserve keeps together, within their total: the room left to all of them
    // bounds this one's.
    if (!CorvaneCommon::OwnerMayUseDataFolderReserve(owner)) {
        std::int64_t usersHeld = 0;
        try {
            sqlitepp::statement statement(*session);
            statement << std::string("select ") + DetectionBytes +
                             " from infected_objects where report_id in (select id from reports where owner is not "
                             "null and owner not in (0, :service))",
                sqlitepp::into(usersHeld), sqlitepp::use(static_cast<std::int64_t>(::geteuid()));
            statement.exec();
        } catch (const sqlitepp::exception&) {
            // No detection table yet: the users hold nothing.
        }
        const std::uint64_t total =
            CorvaneCommon::UsersBytesOn(CorvaneCommon::UserStore::ScanHistory, CorvaneCommon::DataFolder());
        const std::uint64_t left =
            total > static_cast<std::uint64_t>(usersHeld) ? total - static_cast<std::uint64_t>(usersHeld) : 0;
        if (left < room.bytes) {
            room.bytes = left;
            room.usersTotal = true;
        }
    }
    return room;
}

template <class Interface>
boost::intrusive_ptr<IReport> ReportsImpl<Interface>::Existing(const boost::shared_ptr<sqlitepp::session>& session,
                                                               std::uint64_t id) {
    return DllHelper::Create<ReportImpl<IReport>>(session, signals_, id);
}

template class ReportsImpl<IReports>;

}  // namespace Detail
}  // namespace CorvaneScannerHistory
