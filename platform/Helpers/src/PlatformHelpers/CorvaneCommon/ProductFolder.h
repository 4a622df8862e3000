#pragma once

#include "CorvaneCommon/ProductName.h"

#include <boost/filesystem/path.hpp>

namespace CorvaneCommon {

// The suite's data folder: the all-users application-data folder, CompanyName, ProductFolderName.
boost::filesystem::path DataFolder();

// Creates the data folder tree with the owners' modes, all the service's (0755): the data folder, Options and History
// (settings and histories), Logs and CrashDumps (the service's own logs and crash reports; the users' programs keep
// theirs in their own folders, UserStateFolder). Existing folders keep their modes, but for Logs and CrashDumps, which
// earlier versions made open to every user (1777): they are made the service's own again (its user, 0755), and what
// other users left in them goes, every entry reached through the folder that holds it and no link followed, a folder
// of another user's taken from that user before its content goes. Only the service and the install step call it;
// user programs never create the tree. Throws ExceptionHelper::Windows when a folder cannot be made.
void CreateDataFolderTree();

// The suite's folder in the user's own state folder (Platform::System::UserStateFolder, CompanyName,
// ProductFolderName), where the user's programs keep their logs ("Logs") and crash reports ("CrashDumps"): the user's
// own disk and quota hold them, and no other user can write there. Empty when the user has no state folder (no
// home).
boost::filesystem::path UserStateFolder();

}  // namespace CorvaneCommon
