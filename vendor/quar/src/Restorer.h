#pragma once

#include "ContentFile.h"
#include "VendorSdk/Quarantine.h"

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace QuarantineStore {

// Everything a restore writes, prepared before any process is forked: the child of a restore for a caller may
// not allocate (another thread of the service may have held the allocator's lock at the fork).
struct RestorePlan {
    std::vector<std::string> folders;  // below "/", created when missing
    std::string name;
    int content = -1;  // the content file, open for reading; its header checked
    ContentHeader header;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    mode_t mode = 0;
    struct timespec modified {};
    std::vector<unsigned char> buffer;  // scratch for the copy; must not be empty
};

// Creates the missing folders and the file (never through a link, never over an existing entry), writes the
// original bytes back, checks them against the header, then gives the file its owner (only when running as
// root), mode and modification time. On failure the file is removed again. Uses only system calls and the
// plan's buffer, so the child of RestoreAsCaller can run it.
std::int32_t WriteRestoredFile(RestorePlan& plan) noexcept;

// Runs WriteRestoredFile in a child process that has taken the caller's uid, gid and groups (only a root
// service can take another user's), so nothing is made where the caller could not make it.
std::int32_t RestoreAsCaller(RestorePlan& plan, const QuarCaller& caller, const std::vector<gid_t>& groups);

// Whether a restore of the plan could make its file, without writing anything: every folder on the way can be
// passed through, the first missing one's parent (or the last folder) can be written in, and the destination is
// free. QUAR_ERROR_DESTINATION_REFUSED or QUAR_ERROR_ALREADY_EXISTS when not. Fork-safe, as WriteRestoredFile.
std::int32_t CheckDestination(RestorePlan& plan) noexcept;
// CheckDestination in a child process with the caller's identity, as RestoreAsCaller.
std::int32_t CheckDestinationAsCaller(RestorePlan& plan, const QuarCaller& caller, const std::vector<gid_t>& groups);

// Whether the caller could have read a file with this owner, group and mode: the owner bits for its owner, the
// group bits for a member of its group, the other bits for anyone else; root reads everything.
bool MayRead(const QuarCaller& caller, const std::vector<gid_t>& groups, std::uint32_t owner, std::uint32_t group,
             std::uint32_t mode);
// Whether the caller could have passed through a folder with this owner, group and mode (its search bits, by the
// same rule).
bool MaySearch(const QuarCaller& caller, const std::vector<gid_t>& groups, std::uint32_t owner, std::uint32_t group,
               std::uint32_t mode);

}  // namespace QuarantineStore
