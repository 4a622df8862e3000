#pragma once

#include <boost/filesystem/path.hpp>

#include <string>

namespace CorvaneCommon {

// The two folder names that place the suite's data under an application-data folder.
std::wstring CompanyName();
std::wstring ProductFolderName();

// The suite's data folder below an all-users application-data folder. The platform layers that keep files there
// ask the system for that folder themselves; everything else asks DataFolder (CorvaneCommon/ProductFolder.h).
boost::filesystem::path DataFolderIn(const boost::filesystem::path& allUsersDataFolder);

}  // namespace CorvaneCommon
