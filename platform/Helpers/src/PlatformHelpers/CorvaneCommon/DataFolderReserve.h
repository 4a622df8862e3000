#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>

namespace CorvaneCommon {

// The part of the data folder's file system the service keeps for administrators' changes and every user's
// detections: a tenth of the file system, at least 16 MiB and at most 1 GiB. What a user who is no administrator
// makes the service write (a quarantined file of theirs, the report of their scan) stops where only the reserve is
// left, so that one user filling the disk never costs root a detection record or a stored setting.
std::uint64_t DataFolderReserve(std::uint64_t fileSystemBytes);

// Empty when `bytes` more may be written on the file system that holds `folder` (a descriptor of a folder on it, or
// its path) by a write that must leave the reserve free; otherwise why not, in the words the user is told. A file
// system that cannot be asked refuses nothing here: the write itself then tells whether it fits.
std::string PastDataFolderReserve(int folder, std::uint64_t bytes);
std::string PastDataFolderReserve(const boost::filesystem::path& folder, std::uint64_t bytes);

// Whether what a store keeps for the owner of a file may use the reserve: root's and the service's own user's
// files, the machine's own. A user's files never do, whatever the user's groups (a file has an owner, no process
// whose groups could be read).
bool OwnerMayUseDataFolderReserve(std::uint32_t owner);

}  // namespace CorvaneCommon
