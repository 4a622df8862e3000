#pragma once

#include <cstdint>
#include <vector>

namespace CorvaneQuarantine {

// Who a restore acts for: the identity of the client that asked, as its connection's peer credentials gave it
// when the request arrived. The store writes the restored file, and any folder it has to make, as this user,
// and refuses a record whose original this user could not have read.
struct Caller {
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    std::vector<std::uint32_t> groups;
    // One of the machine's administrators, as the service decides: may have back any record.
    bool administrator = false;
};

}  // namespace CorvaneQuarantine
