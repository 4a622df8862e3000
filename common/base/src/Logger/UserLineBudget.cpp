#include "Logger/UserLineBudget.h"

#include "StringHelper/StringHelper.h"

#include <algorithm>

namespace Logger {

constexpr UserLineBudget::Limits UserLineBudget::DefaultLimits;
constexpr std::chrono::minutes UserLineBudget::Window;

namespace {

std::wstring Times(std::uint64_t count) {
    return count == 1 ? std::wstring(L"once more") : std::to_wstring(count) + L" more times";
}

}  // namespace

UserLineBudget::UserLineBudget(Limits limits) : limits_(limits) {}

UserLineBudget::UserMinute& UserLineBudget::MinuteOf(std::uint32_t user, SteadyTime now) {
    const auto [minute, made] = users_.try_emplace(user);
    if (made) {
        minute->second.ends = now + Window;
        nextEnd_ = std::min(nextEnd_, minute->second.ends);
    }
    return minute->second;
}

bool UserLineBudget::Take(const LineOwner& owner, std::uint32_t level, std::uint64_t bytes, SteadyTime now) {
    UserMinute& minute = MinuteOf(owner.user, now);
    minute.lastProcess = owner.process;
    if (minute.lines < limits_.lines && bytes <= limits_.bytes - std::min(limits_.bytes, minute.bytes)) {
        ++minute.lines;
        minute.bytes += bytes;
        return true;
    }
    ++minute.leftOut;
    minute.leftOutLevel = std::max(minute.leftOutLevel, level);
    return false;
}

bool UserLineBudget::Admit(const LineOwner& owner, bool budgeted, std::uint32_t level, std::uint64_t bytes,
                           SteadyTime now, std::vector<CountLine>& due) {
    if (AnyEnded(now)) TakeEnded(now, false, due);
    return !budgeted || Take(owner, level, bytes, now);
}

bool UserLineBudget::AdmitRefusal(const LineOwner& owner, bool budgeted, const std::string& what, std::uint32_t level,
                                  const std::wstring& component, const std::string& function, std::uint64_t bytes,
                                  SteadyTime now, std::vector<CountLine>& due) {
    if (AnyEnded(now)) TakeEnded(now, false, due);
    const RefusalKey key(owner.user, what, level);
    const auto open = refusals_.find(key);
    if (open != refusals_.end()) {
        ++open->second.more;
        open->second.lastProcess = owner.process;
        return false;
    }
    // A first refusal past the user's budget opens no minute: the next one is a first again, and each is counted
    // in the user's lines left out.
    if (budgeted && !Take(owner, level, bytes, now)) return false;
    RefusalMinute& minute = refusals_[key];
    minute.ends = now + Window;
    minute.level = level;
    minute.component = component;
    minute.function = function;
    minute.lastProcess = owner.process;
    nextEnd_ = std::min(nextEnd_, minute.ends);
    return true;
}

void UserLineBudget::TakeEnded(SteadyTime now, bool all, std::vector<CountLine>& lines) {
    nextEnd_ = SteadyTime::max();
    for (auto minute = refusals_.begin(); minute != refusals_.end();) {
        if (!all && now < minute->second.ends) {
            nextEnd_ = std::min(nextEnd_, minute->second.ends);
            ++minute;
            continue;
        }
        const RefusalMinute& ended = minute->second;
        const auto& [user, what, level] = minute->first;
        if (ended.more > 0)
            lines.push_back(CountLine{LineOwner{user, ended.lastProcess}, ended.level, ended.component, ended.function,
                                      L"Refused " + StringHelper::ToWide(what) + L" of user " + std::to_wstring(user) +
                                          L" " + Times(ended.more) +
                                          L" in the minute after its first refusal, the last from process " +
                                          std::to_wstring(ended.lastProcess)});
        minute = refusals_.erase(minute);
    }
    for (auto minute = users_.begin(); minute != users_.end();) {
        if (!all && now < minute->second.ends) {
            nextEnd_ = std::min(nextEnd_, minute->second.ends);
            ++minute;
            continue;
        }
        const UserMinute& ended = minute->second;
        if (ended.leftOut > 0)
            lines.push_back(
                CountLine{LineOwner{minute->first, ended.lastProcess}, ended.leftOutLevel, std::wstring(),
                          "Logger::UserLineBudget",
                          L"Left out " + std::to_wstring(ended.leftOut) + (ended.leftOut == 1 ? L" line" : L" lines") +
                              L" written on behalf of user " + std::to_wstring(minute->first) +
                              L" in the minute after its first, past its budget of " + std::to_wstring(limits_.lines) +
                              L" lines and " + std::to_wstring(limits_.bytes) +
                              L" bytes a minute; the last from process " + std::to_wstring(ended.lastProcess)});
        minute = users_.erase(minute);
    }
}

}  // namespace Logger
