#include "Report.h"

#include "PlatformHelpers/SystemHelper/Computer.h"
#include "StringHelper/StringHelper.h"

#include <nlohmann/json.hpp>

namespace CorvaneStatistics {

namespace {

constexpr const char* Version = "11.12.945.9202";

}  // namespace

std::string StatsJson(const std::string& installId, const std::string& machineId, std::int32_t product) {
    // An object keeps its keys sorted; dump without indent writes no white space.
    nlohmann::json report = nlohmann::json::object();
    report["app_ver"] = Version;
    report["install_id"] = installId;
    report["machine_id"] = machineId;
    report["product"] = product;
    return report.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

std::wstring MakeStatsJson(const IMessage& message) {
    return StringHelper::ToWide(StatsJson(StringHelper::ToNarrow(InstallationId()),
                                          StringHelper::ToNarrow(SystemHelper::Computer::Uuid()), message.Product()));
}

}  // namespace CorvaneStatistics
