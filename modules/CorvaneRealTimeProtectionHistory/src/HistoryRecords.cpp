#include "HistoryRecords.h"

#include "CorvaneRealTimeProtectionHistory/RecordType.h"
#include "Log.h"
#include "PlatformHelpers/CorvaneCommon/StoreRecords.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <exception>
#include <string>

namespace CorvaneRealTimeProtectionHistory {
namespace Detail {

namespace {

// Each kind of record and the table that holds its details.
const std::pair<RecordType::Enum, const char*> Details[] = {
    {RecordType::AvcEngineExploit, "avc_exploit"},
    {RecordType::AvcEngineInfectedProcess, "avc_infected_process"},
    {RecordType::RTPInfectedObject, "rtp_infected_objects"},
};

}  // namespace

void HistoryRecords::KeepWhole(sqlitepp::session& session) {
    if (CorvaneCommon::GiveIdsOnce(session, "all_detected_objects"))
        CORVANE_RTP_HISTORY_LOG("KeepWhole", Logger::LevelInfo, L"The records give each id once now");
    // A record names its details by their id: the next one is put past every id a record still names.
    for (const auto& [type, table] : Details)
        if (CorvaneCommon::GiveIdsOnce(session, table, {{"all_detected_objects", "object_id"}}))
            CORVANE_RTP_HISTORY_LOG("KeepWhole", Logger::LevelInfo,
                                    L"The details in " << StringHelper::ToWide(table) << L" give each id once now");
    // An addition writes the details first and its record then, on its own: one that failed in between left
    // details no record points to, which nothing can reach.
    {
        std::int64_t removed = 0;
        for (const auto& [type, table] : Details) {
            // The table names are the module's own constants, never outside text.
            sqlitepp::statement statement(session);
            statement << std::string("DELETE FROM ") + table +
                             " WHERE id NOT IN (SELECT object_id FROM all_detected_objects WHERE type = :type)",
                sqlitepp::use(static_cast<std::int32_t>(type));
            statement.exec();
            removed += statement.changes();
            statement << std::string(
                             "DELETE FROM all_detected_objects WHERE type = :type AND object_id NOT IN "
                             "(SELECT id FROM ") +
                             table + ")",
                sqlitepp::use(static_cast<std::int32_t>(type));
            statement.exec();
            removed += statement.changes();
        }
        if (removed != 0)
            CORVANE_RTP_HISTORY_LOG("KeepWhole", Logger::LevelInfo,
                                    L"Rows left without their record removed: " << removed);
    }
}

}  // namespace Detail
}  // namespace CorvaneRealTimeProtectionHistory
