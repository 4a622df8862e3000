#pragma once

#include "CorvaneScannerHistory/IReport.h"

#include <boost/filesystem/path.hpp>

namespace CorvaneScannerHistory {
namespace Detail {

// Writes the report's scan information and every detection as the XML document of the report export,
// replacing the file. The whole document is built before the file is opened, so a failure while reading the
// report leaves the file untouched. Throws ExceptionHelper::Exception when the file cannot be opened or
// written (a symbolic link in its place is refused).
void ExportReport(IReport& report, const boost::filesystem::path& file);

}  // namespace Detail
}  // namespace CorvaneScannerHistory
