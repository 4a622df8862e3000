#include "DataFolders.h"

#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"

namespace CorvaneCommon {

boost::filesystem::path LogsFolder() { return DataFolder() / "Logs"; }

boost::filesystem::path CrashDumpsFolder() { return DataFolder() / "CrashDumps"; }

}  // namespace CorvaneCommon
