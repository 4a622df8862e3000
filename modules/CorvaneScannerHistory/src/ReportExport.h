#pragma once

#include "CorvaneScannerHistory/IReport.h"

#include <boost/filesystem/path.hpp>

namespace CorvaneScannerHistory {
namespace Detail {

// Writes the report's scan information and every detection as the XML document of the report export,
// replacing the file once the whole document is on disk: a failure leaves the file as it was. Throws
// ExceptionHelper::Exception when the file cannot be written (a symbolic link in its place is refused).
void ExportReport(IReport& report, const boost::filesystem::path& file);

}  // namespace Detail
}  // namespace CorvaneScannerHistory
