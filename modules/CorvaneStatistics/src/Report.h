#pragma once

#include "CorvaneStatistics/IMessage.h"

#include <string>

namespace CorvaneStatistics {

// The active-use report: {"app_ver":"11.12.945.9202","install_id":...,"machine_id":...,"product":...}, keys in
// sorted order, no white space, non-ASCII escaped as \uXXXX. The machine identifier is the derived one.
std::wstring MakeStatsJson(const IMessage& message);

// The report from its parts.
std::string StatsJson(const std::string& installId, const std::string& machineId, std::int32_t product);

// The deciphered installation identifier of Statistics/installation, under the key pair "statistics_installation"
// of the module keys. When the key file, or the pair in it, is missing, a random pair is added to it and a random
// identifier (a version-4 UUID) is written enciphered into a new installation file (0644), used from then on. Empty
// text when the key file is refused (never replaced), or the installation file is a link, not the service's, or
// cannot be deciphered (logged).
std::wstring InstallationId();

}  // namespace CorvaneStatistics
