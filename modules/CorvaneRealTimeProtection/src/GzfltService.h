#pragma once

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

namespace CorvaneRealTimeProtection {
namespace Detail {

// The minifilter's driver service and its registry data, as the one-time repair leaves them when the minifilter
// does not start. Nothing loads a driver here: the service's key and its parameters in the machine-wide registry
// store are the recorded state. None of these raises for a registry failure; each failure is a log line.

// "gzflt.sys" in the install location of the anti-malware engine product, when that product has its real-time
// protection feature installed locally; empty otherwise.
boost::filesystem::path GzfltDriverPath();

// Records the driver service under "SYSTEM\CurrentControlSet\Services\gzflt" (type, start, error control,
// dependency, image path), unless a service with an image path is recorded already: that one keeps its values.
void CreateGzfltService();

// The service's instance data and parameter lists. The instance values are written whatever was there; a
// parameter list is written only where none is, so a repair never wipes a list an administrator set.
void WriteGzfltRegistryData();

// The parameter "ESProc": the programs whose file accesses the minifilter lets through unscanned. Empty when
// none is recorded or the store cannot be read.
std::vector<std::wstring> ReadExcludedPrograms();

}  // namespace Detail
}  // namespace CorvaneRealTimeProtection
