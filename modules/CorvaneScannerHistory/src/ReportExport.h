#pragma once

#include "CorvaneScannerHistory/IInfectedObjects.h"
#include "CorvaneScannerHistory/IReport.h"

#include <boost/filesystem/path.hpp>

#include <functional>

namespace CorvaneScannerHistory {
namespace Detail {

// Writes the report's scan information and every detection as the XML document of the report export,
// replacing the file once the whole document is on disk: a failure leaves the file as it was. Throws
// ExceptionHelper::Exception when the file cannot be written (a symbolic link in its place is refused).
// Only the detections `shown` answers true for are named (all without it); the others are counted as `NotShown`.
void ExportReport(IReport& report, const boost::filesystem::path& file,
                  const std::function<bool(IInfectedObject&)>& shown = nullptr);

}  // namespace Detail
}  // namespace CorvaneScannerHistory
