#include "Rpc/MethodGuard.h"

#include "Logger/Log.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformHelpers/CorvaneCommon/UserStores.h"
#include "StringHelper/StringHelper.h"

#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace CorvaneServiceKernel {
namespace Detail {

namespace {

const wchar_t* const GuardComponent = L"CorvaneServiceKernel";

// A refusal's line, through the refusal log when the caller is known (the guard runs for a call or a queued change
// of a known requester); a caller nobody can be named for is refused before this by CurrentCaller itself.
void LogRefusal(const char* method, std::uint32_t level, const char* function, const std::wstring& message) {
    std::optional<CallerIdentity> caller;
    try {
        caller = CurrentCaller();
    } catch (const RCF::Exception&) {
    }
    if (caller)
        CORVANE_LOG_REFUSAL((Logger::LineOwner{caller->uid, caller->pid}), method, GuardComponent, function, level,
                            message);
    else
        CORVANE_LOG_FUNCTION(GuardComponent, function, level, message);
}

}  // namespace

void RefuseValue(const char* method, std::size_t argument, const std::string& fault) {
    LogRefusal(method, Logger::LevelInfo, "CorvaneServiceKernel::Detail::RefuseValue",
               L"Refused " + StringHelper::ToWide(method) + L": argument " + std::to_wstring(argument) + L": " +
                   StringHelper::ToWide(fault));
    throw RCF::Exception(RCF::RcfError_UserException,
                         std::string(method) + ": argument " + std::to_string(argument) + ": " + fault,
                         MethodRules::ValueOutOfBoundsError);
}

void RequireAdministratorFor(const char* method, const char* condition) {
    const CallerIdentity caller = CurrentCaller();
    if (IsAdministrator(caller)) return;
    RefuseCaller(method, caller,
                 L"the rule " + StringHelper::ToWide(condition) + L" needs an administrator and the caller is none");
}

void CheckQuota(const char* method, const char* check, CorvaneCommon::UserStore store, const QuotaUse& use) {
    const CorvaneCommon::UserStoreBound& row = CorvaneCommon::BoundOf(store);
    const CallerIdentity caller = CurrentCaller();
    const bool administrator = IsAdministrator(caller);
    const std::uint64_t count = row.records;
    const std::uint64_t bytes =
        administrator ? row.bytes : CorvaneCommon::UserBytesOn(store, CorvaneCommon::DataFolder());
    // Added to what is held as the quota's own width: neither side comes near 2^63 once the caller's own entries
    // are bounded, and a call's addition is bounded by the frame.
    const bool overCount = use.addedCount > count || use.heldCount > count - use.addedCount;
    const bool overBytes = use.addedBytes > bytes || use.heldBytes > bytes - use.addedBytes;
    // All users' total is no one user's share: it says so.
    const std::uint64_t total =
        administrator || !use.usersBytes ? UINT64_MAX : CorvaneCommon::UsersBytesOn(store, CorvaneCommon::DataFolder());
    if (!overCount && !overBytes && use.usersBytes &&
        (use.addedBytes > total || *use.usersBytes > total - use.addedBytes)) {
        const std::string fault =
            std::string("the caller's ") + check + " could not take it: " + CorvaneCommon::UsersTotalReached(row.name);
        LogRefusal(method, Logger::LevelWarning, "CorvaneServiceKernel::Detail::CheckQuota",
                   L"Refused " + StringHelper::ToWide(method) + L": " + StringHelper::ToWide(fault));
        throw RCF::Exception(RCF::RcfError_UserException, std::string(method) + ": " + fault);
    }
    if (overCount || overBytes) {
        const std::string fault = std::string("the caller's ") + check + " would hold more than " +
                                  (overCount ? std::to_string(count) + " entries" : std::to_string(bytes) + " bytes") +
                                  " (it holds " + std::to_string(use.heldCount) + " entries of " +
                                  std::to_string(use.heldBytes) + " bytes)";
        LogRefusal(method, Logger::LevelWarning, "CorvaneServiceKernel::Detail::CheckQuota",
                   L"Refused " + StringHelper::ToWide(method) + L": " + StringHelper::ToWide(fault));
        throw RCF::Exception(RCF::RcfError_UserException, std::string(method) + ": " + fault);
    }
    if (row.onDataDisk) RequireDataFolderRoom(method, caller, use.addedBytes);
}

std::mutex& QuotaWrites(const char* interface, std::uint32_t uid) {
    // One lock a user and interface, made at its first use and kept: there are as many as users who ever added to
    // a store with a quota, and a lock that a waiting call holds must not go.
    static std::mutex guard;
    static std::map<std::pair<std::string, std::uint32_t>, std::unique_ptr<std::mutex>> locks;
    const std::lock_guard<std::mutex> lock(guard);
    std::unique_ptr<std::mutex>& found = locks[{interface, uid}];
    if (!found) found = std::make_unique<std::mutex>();
    return *found;
}

}  // namespace Detail
}  // namespace CorvaneServiceKernel
