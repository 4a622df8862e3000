#include "HistoryRecords.h"

#include "InfectedObjectsImpl.h"
#include "Log.h"
#include "PlatformHelpers/CorvaneCommon/StoreRecords.h"
#include "ReportsImpl.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <vector>

namespace CorvaneScannerHistory {
namespace Detail {

namespace {

constexpr char HistoryRecordsFunction[] = "CorvaneScannerHistory::Detail::HistoryRecords::";

#define RECORDS_LOG(operation, level, ...) \
    CORVANE_SCANNER_HISTORY_LOG(HistoryRecordsFunction, operation, level, __VA_ARGS__)

// The rows that go with a report, by the column that names it.
const std::vector<CorvaneCommon::RecordRows>& ReportRows() {
    static const std::vector<CorvaneCommon::RecordRows> rows = {
        {"canceled_scans", "id"}, {"paths_not_scanned", "report_id"}, {"infected_objects", "report_id"}};
    return rows;
}

}  // namespace

void HistoryRecords::BringUpToDate(sqlitepp::session& session) {
    ReportsImpl<IReports>::Migrate(session);
    // The detections' table is made here too, not only when a report's detections are first reached: a report's
    // deletion names it.
    InfectedObjectsImpl<IInfectedObjects>::Migrate(session);
    // A report's paths are found by the report in a deletion, as its detections are.
    session.exec("create index if not exists paths_not_scanned_report_id on paths_not_scanned(report_id)");
    if (CorvaneCommon::GiveIdsOnce(session, "reports", ReportRows()))
        RECORDS_LOG("BringUpToDate", Logger::LevelInfo, L"The reports give each id once now");
    if (CorvaneCommon::GiveIdsOnce(session, "infected_objects"))
        RECORDS_LOG("BringUpToDate", Logger::LevelInfo, L"The detections give each id once now");
    session.exec(
        "create trigger if not exists reports_deleted_whole after delete on reports begin "
        "delete from canceled_scans where id = old.id; "
        "delete from paths_not_scanned where report_id = old.id; "
        "delete from infected_objects where report_id = old.id; end");
    const std::uint64_t removed = CorvaneCommon::RemoveRowsWithoutRecord(session, "reports", ReportRows());
    if (removed != 0)
        RECORDS_LOG("BringUpToDate", Logger::LevelInfo, L"Rows left without their report removed: " << removed);
}

}  // namespace Detail
}  // namespace CorvaneScannerHistory
