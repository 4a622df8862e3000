#pragma once

#include <cstdint>
#include <vector>

namespace CorvaneServiceKernel {
namespace Detail {

// The user a program's request acts for: the identity of the process at the other end of the connection, as the
// connection's peer credentials gave it when the request arrived. File work the service does where a program
// asked is done with this identity, never with the service's own.
struct CallerIdentity {
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    // The process's supplementary groups; empty when they could not be read for that very process.
    std::vector<std::uint32_t> groups;
};

// The identity of the program whose call the calling thread serves. The groups come from the peer process's
// /proc entry, and only while that process still has the connection's user and group: a process id that was
// reused by another user's process gives no groups at all, which grants the least. Throws RCF::Exception when
// the thread serves no call.
CallerIdentity CurrentCaller();

}  // namespace Detail
}  // namespace CorvaneServiceKernel
