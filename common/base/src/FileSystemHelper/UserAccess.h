#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace FileSystemHelper {

// Whose access the service's opens are made with where it acts for a user (OpensAsUser): the user, the group and
// the supplementary groups a process of that user's holds.
struct UserAccess {
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    std::vector<std::uint32_t> groups;
};

// The access the system gives a process of the account `name` (user `uid`, group `gid`): its group and every group
// the group database lists the name in. An empty name, or one the database does not know, has its group alone.
UserAccess AccountAccess(const std::string& name, std::uint32_t uid, std::uint32_t gid);

// The access of user `uid` as the user database names the account (its group, then AccountAccess). A user the
// database does not know has the overflow group (65534) alone: it is granted nothing a group would give.
UserAccess AccessOfUser(std::uint32_t uid);

// Whether a file may be taken away (moved to the quarantine, deleted) for user `uid`: only when it has no other name
// than the one taken, or is the user's own. A second name of another user's file (a hard link a user made where the
// system allows it) lies in a folder the user may change, but the user's removing it changes nothing of the file,
// whose other names are not the user's to change: the threat would stay, and the user's action would claim it gone.
// Pure, so a forked child may ask it too.
constexpr bool MayTakeAwayFor(std::uint32_t uid, std::uint32_t fileOwner, std::uint64_t names) {
    return names <= 1 || fileOwner == uid;
}

}  // namespace FileSystemHelper
