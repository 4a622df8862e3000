#pragma once

#include "Logger/LinesOnBehalf.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace RCF {
struct PeerCredentials;
}

namespace CorvaneServiceKernel {
namespace Detail {

// The user a program's request acts for: the identity of the process at the other end of the connection, as the
// connection's peer credentials gave it when the request arrived. File work the service does where a program
// asked is done with this identity, never with the service's own.
struct CallerIdentity {
    // The peer's process id as the connection recorded it; only for logs.
    std::int32_t pid = 0;
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    // The process's supplementary groups; empty when they could not be read for that very process.
    std::vector<std::uint32_t> groups;
};

// While it lives, CurrentCaller and RequesterUid on this thread answer `caller`: a change queued behind the PIN lock
// runs on the lock's worker, for the user whose call asked for it, and its body reads that user as a call's would.
// Its lines are written on that user's behalf (an administrator's are the service's own). One on a thread at a
// time; the identity must outlive it.
class ActingFor {
  public:
    explicit ActingFor(const CallerIdentity& caller);
    ~ActingFor();
    ActingFor(const ActingFor&) = delete;
    ActingFor& operator=(const ActingFor&) = delete;

  private:
    const CallerIdentity* earlier_;
    const Logger::LinesOnBehalf onBehalf_;
};

// The identity of the program whose call the calling thread serves. The groups come from the peer process's
// /proc entry, and only while that process still has the connection's user and group: a process id that was
// reused by another user's process gives no groups at all, which grants the least. Throws RCF::Exception when
// the thread serves no call, and RCF::Exception (13) when the caller's credentials are unknown.
CallerIdentity CurrentCaller();

// The identity of the process at the other end of a connection with these peer credentials, read as CurrentCaller
// reads it; nothing when the credentials are unknown.
std::optional<CallerIdentity> IdentityOf(const RCF::PeerCredentials& peer);

// The user id of the program whose call the calling thread serves. The PIN lock binds its sessions and the changes
// it queues to it. Throws RCF::Exception (13) when the thread serves no call or the caller's credentials are
// unknown: a request nobody can be named for is refused, never taken as the service's user's.
std::uint32_t RequesterUid();

// Whether the caller may lower protection: root, the service's own user, or a process whose primary or
// supplementary groups hold the administrators' group, named by $CORVANE_ADMINISTRATOR_GROUP (`sudo` when unset
// or empty). The setting is read at every check; a group the system does not know makes no one a member and is
// logged once per name. Membership counts only as the caller's process holds it: a user listed in the group
// database whose process has not taken the group is no administrator.
bool IsAdministrator(const CallerIdentity& caller);

// Refuses the call the calling thread serves unless its caller is an administrator: one log line naming `method`
// and the caller's process and user, then RCF::Exception with RcfError_AccessDenied (13), which the program gets
// as the call's error. Every remote operation that lowers protection calls it before it does anything else;
// nothing else decides who may.
void RequireAdministrator(const char* method);

// The refusal of RequireAdministrator, for a call whose own rule refused `caller`: the one log line naming `method`,
// the caller's process and user and `reason`, then RCF::Exception with RcfError_AccessDenied (13).
[[noreturn]] void RefuseCaller(const char* method, const CallerIdentity& caller, const std::wstring& reason);

// Refuses the call unless its caller is root or the service's own user (RefuseCaller's answer).
void RequireRootOrServiceUser(const char* method);

// Refuses what a caller who is no administrator would have the service write on its data folder when `bytes` more
// would reach into the reserve it keeps there for administrators' changes and every user's detections
// (CorvaneCommon::DataFolderReserve): error 38 with the reason in the words the user is told, and one log line naming
// `method`. Administrators pass. The guard calls it for the rows that keep the reserve (`Reserve`, `Quota`).
void RequireDataFolderRoom(const char* method, const CallerIdentity& caller, std::uint64_t bytes);

// The answer to a program whose change the PIN lock could not queue (its user's room in the queue is full, or the
// lock stops): RCF::Exception with RcfError_Busy naming `function`, so the change is never reported as made.
[[noreturn]] void RefuseBusy(const char* function);
// A change queued behind the PIN lock is answered before it is stored: while the service's data disk holds no room
// for any store's write (no free block, none held in the stores' files: CorvaneCommon::ServiceRoomGone) it is refused
// now (error 38, "<function>: the change could not be stored: the service's data disk is full", one log line), so
// it is never answered as made and then lost.
void RequireServiceRoom(const char* function, const wchar_t* method);

}  // namespace Detail
}  // namespace CorvaneServiceKernel
