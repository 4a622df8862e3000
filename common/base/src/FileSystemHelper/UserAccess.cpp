#include "FileSystemHelper/UserAccess.h"

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>

#include <algorithm>

namespace FileSystemHelper {

namespace {

constexpr std::uint32_t OverflowGroup = 65534;

}  // namespace

UserAccess AccountAccess(const std::string& name, std::uint32_t uid, std::uint32_t gid) {
    UserAccess access;
    access.uid = uid;
    access.gid = gid;
    if (!name.empty()) {
        int count = 32;
        std::vector<gid_t> groups(static_cast<std::size_t>(count));
        if (::getgrouplist(name.c_str(), gid, groups.data(), &count) < 0 && count > 0) {
            groups.resize(static_cast<std::size_t>(count));
            if (::getgrouplist(name.c_str(), gid, groups.data(), &count) < 0) count = 0;
        }
        groups.resize(static_cast<std::size_t>(std::max(count, 0)));
        access.groups.assign(groups.begin(), groups.end());
    }
    if (access.groups.empty()) access.groups.push_back(gid);
    return access;
}

UserAccess AccessOfUser(std::uint32_t uid) {
    struct passwd account {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid, &account, buffer.data(), buffer.size(), &found) == 0 && found)
        return AccountAccess(found->pw_name, uid, found->pw_gid);
    return AccountAccess(std::string(), uid, OverflowGroup);
}

}  // namespace FileSystemHelper
