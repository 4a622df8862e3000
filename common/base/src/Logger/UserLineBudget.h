#pragma once

#include "Logger/ILogger.h"
#include "TimeHelper/Clock.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace Logger {

// The one budget of the lines a program writes on its users' behalf, keyed by user and windowed by the minute. A
// user's minute starts with its first line; in it the user's lines are written while they stay within the budget
// (Limits: lines and bytes of their text), the rest are counted, and once the minute is over one line says how many
// of that user's were left out. A refusal is keyed further by what was refused and its level: only the first of
// such a minute is written (within the user's budget; it is one of the user's lines), the rest are counted and told
// in one line of their own once that minute is over. The program's own lines (`budgeted` false: root's, the
// service's own user's, the lines no user asked for) are never left out; only their refusals are coalesced.
//
// What it keeps is one record per user and per refusal key whose minute is open, taken out when it is over.
//
// Threads: none of its own and no lock: the logger calls it under its per-line lock.
class UserLineBudget {
  public:
    typedef TimeHelper::Clock::SteadyTime SteadyTime;

    struct Limits {
        std::uint64_t lines;
        std::uint64_t bytes;
    };
    // 1,000 lines and 1 MiB a minute for each user.
    static constexpr Limits DefaultLimits{1000, 1024 * 1024};
    static constexpr std::chrono::minutes Window{1};

    // A line the budget has the logger write: the count of a minute's lines or refusals left out. An empty
    // component is the program's own.
    struct CountLine {
        LineOwner owner;
        std::uint32_t level = 0;
        std::wstring component;
        std::string function;
        std::wstring text;
    };

    explicit UserLineBudget(Limits limits = DefaultLimits);

    const Limits& Budget() const { return limits_; }

    // Whether a line of `owner`'s of `bytes` bytes at `level` is written at `now`; a line that is not is counted.
    // The count lines of the minutes over by then are added to `due`, to be written before it.
    bool Admit(const LineOwner& owner, bool budgeted, std::uint32_t level, std::uint64_t bytes, SteadyTime now,
               std::vector<CountLine>& due);
    // The same for a refusal of `what`, which `component` and `function` write at `level`.
    bool AdmitRefusal(const LineOwner& owner, bool budgeted, const std::string& what, std::uint32_t level,
                      const std::wstring& component, const std::string& function, std::uint64_t bytes, SteadyTime now,
                      std::vector<CountLine>& due);

    // Whether a minute may be over at `now`: TakeEnded has something to do.
    bool AnyEnded(SteadyTime now) const { return now >= nextEnd_; }
    // Takes out the minutes that are over at `now` (every open one with `all`), with the count lines of those that
    // left something out: the refusals' first, each user's after them.
    void TakeEnded(SteadyTime now, bool all, std::vector<CountLine>& due);

  private:
    struct UserMinute {
        SteadyTime ends;
        std::uint64_t lines = 0;
        std::uint64_t bytes = 0;
        std::uint64_t leftOut = 0;
        std::uint32_t leftOutLevel = 0;
        std::int32_t lastProcess = 0;
    };
    struct RefusalMinute {
        SteadyTime ends;
        std::uint64_t more = 0;
        std::int32_t lastProcess = 0;
        std::uint32_t level = 0;
        std::wstring component;
        std::string function;
    };
    typedef std::tuple<std::uint32_t, std::string, std::uint32_t> RefusalKey;

    // The user's minute at `now`, a new one when none is open.
    UserMinute& MinuteOf(std::uint32_t user, SteadyTime now);
    // Takes a line of the user's budget, or counts it left out.
    bool Take(const LineOwner& owner, std::uint32_t level, std::uint64_t bytes, SteadyTime now);

    const Limits limits_;
    std::map<std::uint32_t, UserMinute> users_;
    std::map<RefusalKey, RefusalMinute> refusals_;
    // The earliest end of an open minute.
    SteadyTime nextEnd_ = SteadyTime::max();
};

}  // namespace Logger
