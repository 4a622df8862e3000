#pragma once

#include "FileSystemHelper/UserAccess.h"

#include <sys/types.h>

#include <optional>
#include <vector>

namespace FileSystemHelper {

// While it lives, every look and open of the one open function (OpenObject.h) on the calling thread, and every
// system call an AsUser spans there, is made with the user's file-system identity: the kernel checks it as the
// user's own open (modes, ACLs, search permission on every folder on the way, read-only mounts, security modules),
// so what the user could not open fails with EACCES. The thread's supplementary groups are the user's for the
// object's life (raw setgroups, which changes the calling thread alone where the C library's changes every thread
// of the process; they grant a root thread nothing); its file-system user and group are the user's only for the
// span of each system call, so the thread's other work (an engine call, a history's writes, the logs) stays the
// service's. Where the identity cannot be taken (a service that is not root) every such open fails with EACCES:
// nothing is opened with more access than the user's. No user changes nothing, and neither does a second one on a
// thread that has one. The state is the thread's, within the library or program this file is linked into.
class OpensAsUser {
  public:
    explicit OpensAsUser(const std::optional<UserAccess>& user);
    ~OpensAsUser();
    OpensAsUser(const OpensAsUser&) = delete;
    OpensAsUser& operator=(const OpensAsUser&) = delete;

    // Whether the calling thread's opens are made for a user.
    static bool Active();
    // Whether an open failed because the thread's user may not open it (EACCES or EPERM under a user).
    static bool RefusedToUser(int error);

    // The identity the calling thread's spans take (AsUser); none without an OpensAsUser on the thread.
    struct Identity {
        // The identity could not be taken: every open is refused.
        bool refused = false;
        uid_t uid = 0;
        gid_t gid = 0;
    };
    static std::optional<Identity> Current();

    // The whole access the calling thread's opens are made with (user, group and supplementary groups), as it was
    // given; none without an OpensAsUser on the thread. The identity is the thread's within one library: a call into
    // another library (the scan engine's, the quarantine store's) carries it across by handing this value over,
    // and that library takes it with an OpensAsUser of its own.
    static std::optional<UserAccess> Access();

  private:
    bool active_ = false;
    std::vector<gid_t> groups_;
};

}  // namespace FileSystemHelper
