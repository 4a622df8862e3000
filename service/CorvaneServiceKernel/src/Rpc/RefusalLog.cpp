#include "Rpc/RefusalLog.h"

#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"

#include <vector>

namespace CorvaneServiceKernel {
namespace Detail {

namespace {
const wchar_t* const Component = L"CorvaneServiceKernel";
constexpr std::chrono::minutes Window{1};
}  // namespace

RefusalLog::RefusalLog(boost::shared_ptr<const TimeHelper::Clock> clock) : clock_(std::move(clock)) {}

RefusalLog& RefusalLog::Kernel() {
    static RefusalLog log(TimeHelper::Clock::System());
    return log;
}

void RefusalLog::SetClockForTesting(boost::shared_ptr<const TimeHelper::Clock> clock) {
    std::lock_guard<std::mutex> lock(mutex_);
    clock_ = clock ? std::move(clock) : TimeHelper::Clock::System();
}

void RefusalLog::Refused(std::uint32_t uid, std::int32_t pid, const std::string& method, std::uint32_t level,
                         const std::string& function, const std::wstring& message) {
    std::vector<Line> lines;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const TimeHelper::Clock::SteadyTime now = clock_->Steady();
        TakeEnded(now, false, lines);
        const auto [minute, first] = minutes_.try_emplace(Key(uid, method, level));
        if (first) {
            minute->second.ends = now + Window;
            minute->second.level = level;
            minute->second.function = function;
            lines.push_back(Line{level, function, message});
        } else {
            if (minute->second.more++ == 0) ++counted_;
            minute->second.lastPid = pid;
        }
    }
    Write(lines);
}

void RefusalLog::WriteEnded(bool all) {
    if (!all && counted_.load(std::memory_order_relaxed) == 0) return;
    std::vector<Line> lines;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        TakeEnded(clock_->Steady(), all, lines);
    }
    Write(lines);
}

void RefusalLog::TakeEnded(TimeHelper::Clock::SteadyTime now, bool all, std::vector<Line>& lines) {
    for (auto minute = minutes_.begin(); minute != minutes_.end();) {
        if (!all && now < minute->second.ends) {
            ++minute;
            continue;
        }
        const Minute& ended = minute->second;
        if (ended.more > 0) {
            --counted_;
            const std::wstring times =
                ended.more == 1 ? std::wstring(L"once more") : std::to_wstring(ended.more) + L" more times";
            lines.push_back(Line{ended.level, ended.function,
                                 L"Refused " + StringHelper::ToWide(std::get<1>(minute->first)) + L" of user " +
                                     std::to_wstring(std::get<0>(minute->first)) + L" " + times +
                                     L" in the minute after its first refusal, the last from process " +
                                     std::to_wstring(ended.lastPid)});
        }
        minute = minutes_.erase(minute);
    }
}

void RefusalLog::Write(const std::vector<Line>& lines) {
    for (const Line& line : lines) CORVANE_LOG_FUNCTION(Component, line.function, line.level, line.text);
}

}  // namespace Detail
}  // namespace CorvaneServiceKernel
