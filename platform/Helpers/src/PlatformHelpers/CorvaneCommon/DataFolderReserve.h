#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>

namespace CorvaneCommon {

// The part of the data folder's file system the service keeps for administrators' changes and every user's
// detections: a tenth of the file system, at least 16 MiB and at most 1 GiB. What a user who is no administrator
// makes the service write (a quarantined file of theirs, the report of their scan) stops where only the reserve is
// left, so that one user filling the disk through the service never costs root a detection record or a stored
// setting. Free space is no reserve against what users write beside the data folder on the same file system (a
// folder of theirs there), so the service holds room in its stores' own files besides (StoreRoom).
std::uint64_t DataFolderReserve(std::uint64_t fileSystemBytes);

// The room each of the service's stores holds in its own files (sqlitepp::session::hold_room: past the end of its
// database and past the end of its journal, each): a sixteenth of the reserve, at least 64 KiB and at most 4 MiB, and
// never more than a sixty-fourth of the file system, so that a small one keeps most of its room for what is stored.
// A file system filled from outside the data folder still leaves every store that room for its writes as root, the
// detections, reports and administrators' changes the service records. StoreRoomOn reads the file system that holds
// `folder` (none when it cannot be asked).
std::uint64_t StoreRoom(std::uint64_t fileSystemBytes);
std::uint64_t StoreRoomOn(const boost::filesystem::path& folder);

// The room the service's writes still have in the data folder (`dataFolder`): the file system's free blocks (those
// kept for root included: the service writes as root) and what the folder's files hold past their ends (a rollback
// journal's left out: it holds a transaction's original pages, never what the store stores). A change that
// would be stored there is refused while it is below a store's smallest write (ServiceRoomGone), so that it is never
// answered as made and then lost.
std::uint64_t ServiceRoomLeft(const boost::filesystem::path& dataFolder);
bool ServiceRoomGone(const boost::filesystem::path& dataFolder);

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
