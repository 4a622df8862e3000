#pragma once

#include "CorvaneStatistics/IMessage.h"

#include <string>

namespace CorvaneStatistics {

// The active-use report: {"app_ver":"11.12.945.9202","install_id":...,"machine_id":...,"product":...}, keys in
// sorted order, no white space, non-ASCII escaped as \uXXXX. The machine identifier is the derived one.
std::wstring MakeStatsJson(const IMessage& message);

// The report from its parts.
std::string StatsJson(const std::string& installId, const std::string& machineId, std::int32_t product);

// The deciphered installation identifier; empty text when there is none.
std::wstring InstallationId();

}  // namespace CorvaneStatistics
