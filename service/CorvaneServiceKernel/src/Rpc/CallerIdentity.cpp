/*
 * Works out which user a request acts for and refuses the requests that user may not make. The
 * identity comes from the thread's ActingFor when one is alive, otherwise from the peer
 * credentials of the current RCF session, completed with the process's groups. The Require checks
 * return silently when the call may go on and throw RCF::Exception when it may not, so they must
 * run before the work they guard.
 */
#include "Rpc/CallerIdentity.h"

#include "Logger/Log.h"
#include "PlatformHelpers/CorvaneCommon/DataFolderReserve.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformProcesses/Processes.h"
#include "RCF/Exception.h"
#include "RCF/RcfSession.h"
#include "StringHelper/StringHelper.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <grp.h>
#include <unistd.h>

namespace CorvaneServiceKernel {
namespace Detail {

namespace {

const wchar_t* const Component = L"CorvaneServiceKernel";
const char* const DefaultAdministratorGroup = "sudo";

std::string AdministratorGroupName() {
    // An empty setting counts as unset, so it can't turn into a lookup of a group with an empty
    // name.
    const std::optional<std::string> setting = Platform::Processes::EnvironmentVariable("CORVANE_ADMINISTRATOR_GROUP");
    return setting && !setting->empty() ? *setting : DefaultAdministratorGroup;
}

// The group's id, or nothing when the system does not know the name; an unknown name is logged the first time
// only, as every check of every call meets it again.
std::optional<gid_t> GroupId(const std::string& name) {
    std::vector<char> buffer(1024);
    struct group entry {};
    struct group* found = nullptr;
    int error = 0;
    // ERANGE means the entry didn't fit the buffer, as with a group of many members. The buffer
    // doubles from 1024 bytes up to 1 MiB; if that is still too small, the group counts as
    // unknown.
    while ((error = ::getgrnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (error == 0 && found) return found->gr_gid;

    // Calls on different threads share the set, hence the lock. It is keyed by name, so a changed
    // setting that is also unknown gets its own log line.
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> lock(mutex);
    if (reported.insert(name).second)
        CORVANE_LOG_FUNCTION(Component, "CorvaneServiceKernel::Detail::IsAdministrator", Logger::LevelError,
                             L"The administrators' group " << StringHelper::ToWide(name)
                                                           << L" is unknown to the system; no caller is a member");
    return std::nullopt;
}

}  // namespace

namespace {
// Per thread, so a worker acting for one user doesn't affect threads serving other calls. It
// points at the caller's object and holds no copy.
thread_local const CallerIdentity* actingFor = nullptr;
}  // namespace

// The administrator lookup runs here once, for the log lines' owner, and before the pointer is
// set: if it throws, the thread's identity is unchanged.
ActingFor::ActingFor(const CallerIdentity& caller)
    : earlier_(actingFor), onBehalf_(Logger::LineOwner{caller.uid, caller.pid, IsAdministrator(caller)}) {
    actingFor = &caller;
}

// Puts back what was there before, not null, so an outer ActingFor would be in force again.
ActingFor::~ActingFor() { actingFor = earlier_; }

std::uint32_t RequesterUid() {
    // Must come before the session is asked for: a worker running a queued change serves no call
    // of its own. Unlike CurrentCaller, this path needs only the user id and reads no process
    // entry.
    if (actingFor) return actingFor->uid;
    const RCF::PeerCredentials& peer = RCF::getCurrentRcfSession().getPeerCredentials();
    if (!peer.known) throw RCF::Exception(RCF::RcfError_AccessDenied, "the caller's credentials are unknown");
    return peer.uid;
}

CallerIdentity CurrentCaller() {
    if (actingFor) return *actingFor;
    const std::optional<CallerIdentity> caller = IdentityOf(RCF::getCurrentRcfSession().getPeerCredentials());
    if (!caller) throw RCF::Exception(RCF::RcfError_AccessDenied, "the caller's credentials are unknown");
    return *caller;
}

std::optional<CallerIdentity> IdentityOf(const RCF::PeerCredentials& peer) {
    if (!peer.known) return std::nullopt;
    CallerIdentity caller;
    caller.pid = peer.pid;
    caller.uid = peer.uid;
    caller.gid = peer.gid;
    // Without a usable process id the identity still stands, with user and group from the
    // connection but no supplementary groups.
    if (peer.pid > 0) {
        const std::optional<Platform::Processes::Credentials> process =
            Platform::Processes::ReadCredentials(static_cast<std::uint32_t>(peer.pid));
        // Both ids must match. If the connection says user 1000 and the process now under that id
        // runs as 1001, the groups stay empty, and IsAdministrator can then go only by the user
        // and primary group.
        if (process && process->uid == peer.uid && process->gid == peer.gid)
            caller.groups.assign(process->groups.begin(), process->groups.end());
    }
    return caller;
}

bool IsAdministrator(const CallerIdentity& caller) {
    // Decided before the group lookup, so root and the service's user pass even when the
    // administrators' group doesn't exist.
    if (caller.uid == 0 || caller.uid == ::geteuid()) return true;
    const std::optional<gid_t> administrators = GroupId(AdministratorGroupName());
    if (!administrators) return false;
    // With an administrators' group of id 27, a caller with primary group 1000 and groups 4 and 27
    // passes through the second test.
    return caller.gid == *administrators ||
           std::find(caller.groups.begin(), caller.groups.end(), *administrators) != caller.groups.end();
}

void RequireAdministrator(const char* method) {
    const CallerIdentity caller = CurrentCaller();
    if (IsAdministrator(caller)) return;
    RefuseCaller(method, caller, L"it lowers protection and the caller is no administrator");
}

// Stricter than RequireAdministrator: membership in the administrators' group doesn't help here.
void RequireRootOrServiceUser(const char* method) {
    const CallerIdentity caller = CurrentCaller();
    if (caller.uid == 0 || caller.uid == ::geteuid()) return;
    RefuseCaller(method, caller, L"only root and the service's own user may");
}

// Logs before it throws, so the refusal is on record whatever the program does with the error.
void RefuseCaller(const char* method, const CallerIdentity& caller, const std::wstring& reason) {
    CORVANE_LOG_REFUSAL((Logger::LineOwner{caller.uid, caller.pid}), method, Component,
                        "CorvaneServiceKernel::Detail::RequireAdministrator", Logger::LevelWarning,
                        L"Refused " << StringHelper::ToWide(method) << L" from process " << caller.pid << L" of user "
                                    << caller.uid << L": " << reason);
    throw RCF::Exception(RCF::RcfError_AccessDenied, std::string(method) + " needs an administrator");
}

void RequireDataFolderRoom(const char* method, const CallerIdentity& caller, std::uint64_t bytes) {
    // Administrators leave before the disk is looked at; the reserve is kept for their changes.
    if (IsAdministrator(caller)) return;
    const std::string reason = CorvaneCommon::PastDataFolderReserve(CorvaneCommon::DataFolder(), bytes);
    // An empty reason means that the bytes fit without touching the reserve.
    if (reason.empty()) return;
    CORVANE_LOG_FUNCTION(Component, "CorvaneServiceKernel::Detail::RequireDataFolderRoom", Logger::LevelWarning,
                         L"Refused " << method << L" from process " << caller.pid << L" of user " << caller.uid << L": "
                                     << StringHelper::ToWide(reason));
    // The reason alone, in the words the user is told: the log line names the method.
    throw RCF::Exception(RCF::RcfError_UserException, reason);
}

// Takes no caller because nobody is exempt: a full disk stops an administrator's change too.
// `method` goes into the log line, `function` into the error the program gets.
void RequireServiceRoom(const char* function, const wchar_t* method) {
    if (!CorvaneCommon::ServiceRoomGone(CorvaneCommon::DataFolder())) return;
    CORVANE_LOG_FUNCTION(Component, "CorvaneServiceKernel::Detail::RequireServiceRoom", Logger::LevelWarning,
                         L"Refused " << method << L": the service's data disk holds no room for the change");
    throw RCF::Exception(RCF::RcfError_UserException,
                         std::string(function) + ": the change could not be stored: the service's data disk is full");
}

// Writes no log line of its own; the thrown error is the only trace left here.
void RefuseBusy(const char* function) {
    throw RCF::Exception(RCF::RcfError_Busy, std::string(function) +
                                                 ": the change was not queued; the caller's changes waiting for the "
                                                 "settings lock are as many as it holds, or the service is stopping");
}

}  // namespace Detail
}  // namespace CorvaneServiceKernel
