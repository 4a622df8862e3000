/*
 * Limits refusal warnings to one per user and interval. Refused asks Admit, which decides and
 * counts under the mutex, and writes the line after that lock is released.
 */
#include "RefusalLog.h"

#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"
#include "TimeHelper/Clock.h"

namespace RCF::Detail {

RefusalLog& RefusalLog::Instance() {
    // Never destroyed: a connection may be refused while the process ends.
    static RefusalLog* log = new RefusalLog;
    return *log;
}

RefusalLog::RefusalLog(Clock::duration interval) : interval_(interval) {}

bool RefusalLog::Admit(std::uint32_t uid, Clock::time_point now, std::size_t& leftOut) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = users_.find(uid);
    // With a one-minute interval, refusals at 0, 10, 20 and 60 s get lines at 0 and 60, the second
    // with leftOut 2. Suppressed refusals don't move lastLine, so a steady stream still gets its
    // line each interval.
    if (found != users_.end() && now - found->second.lastLine < interval_) {
        ++found->second.leftOut;
        return false;
    }
    // A user's first refusal creates the record here, with leftOut 0.
    User& user = users_[uid];
    leftOut = user.leftOut;
    user.leftOut = 0;
    user.lastLine = now;
    return true;
}

void RefusalLog::ForgetForTesting() {
    std::lock_guard<std::mutex> lock(mutex_);
    users_.clear();
}

void RefusalLog::Refused(std::uint32_t uid, std::int32_t pid, const std::string& reason) {
    std::size_t leftOut = 0;
    if (!Admit(uid, TimeHelper::Clock::System()->Steady(), leftOut)) return;
    CORVANE_LOG(L"RcfServer", Logger::LevelWarning,
                L"refused a connection of user "
                    << uid << L" (pid " << pid << L"): " << StringHelper::ToWide(reason)
                    << (leftOut ? L"; " + std::to_wstring(leftOut) + L" earlier refusals of this user were not logged"
                                : std::wstring()));
}

}  // namespace RCF::Detail
