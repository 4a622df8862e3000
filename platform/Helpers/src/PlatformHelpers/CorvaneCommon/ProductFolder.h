#pragma once

#include "CorvaneCommon/ProductName.h"

#include <boost/filesystem/path.hpp>

namespace CorvaneCommon {

// The suite's data folder: the all-users application-data folder, CompanyName, ProductFolderName.
boost::filesystem::path DataFolder();

// Creates the data folder tree with the owners' modes: the data folder, Options and History 0755 (settings
// and histories are the service's), Logs and CrashDumps 1777 with the sticky bit (every program writes its own
// log and crash report there). Existing folders keep their modes. Only the service and the install step call
// it; user programs never create the tree. Throws ExceptionHelper::Windows when a folder cannot be made.
void CreateDataFolderTree();

}  // namespace CorvaneCommon
