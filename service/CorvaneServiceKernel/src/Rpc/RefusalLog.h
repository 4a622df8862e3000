#pragma once

#include "TimeHelper/Clock.h"

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace CorvaneServiceKernel {
namespace Detail {

// The log lines of refused calls. Any user may send refused calls as fast as the service answers them, and a line
// each would push every other line out of the log's bound: the first refusal of a method to a user in a minute is
// written as it comes (one for each level of refusal), and the refusals of that method to that user at that level in
// the rest of the minute are one line with their count, written once the minute is over ("Refused <method> of user
// <uid> <n> more times in the minute after its first refusal, the last from process <pid>"), at the next refusal or
// call the guard serves, or when the kernel stops.
//
// Threads: any thread; `mutex_` guards the clock and the open minutes, and no line is written under it.
// `counted_` (the open minutes that counted a refusal) lets a call with nothing to write pass without the lock.
class RefusalLog {
  public:
    explicit RefusalLog(boost::shared_ptr<const TimeHelper::Clock> clock);

    // A call of `method` refused to user `uid` (process `pid`): `message` is written at `level` under `function`
    // when it is the first of the user's and the method's minute, else counted.
    void Refused(std::uint32_t uid, std::int32_t pid, const std::string& method, std::uint32_t level,
                 const std::string& function, const std::wstring& message);
    // Writes the count line of every minute that is over, of every open one too with `all`.
    void WriteEnded(bool all = false);

    // The log the kernel's refusals go through.
    static RefusalLog& Kernel();
    void SetClockForTesting(boost::shared_ptr<const TimeHelper::Clock> clock);

  private:
    struct Minute {
        TimeHelper::Clock::SteadyTime ends;
        std::uint64_t more = 0;
        std::int32_t lastPid = 0;
        std::uint32_t level = 0;
        std::string function;
    };
    struct Line {
        std::uint32_t level;
        std::string function;
        std::wstring text;
    };
    // The user, the method and the level: a value out of its bound (2000) and a caller refused (3000) are two kinds
    // of refusal, each with its own minute.
    typedef std::tuple<std::uint32_t, std::string, std::uint32_t> Key;

    // Takes the minutes that are over (all with `all`) out, with the lines of those that counted refusals.
    void TakeEnded(TimeHelper::Clock::SteadyTime now, bool all, std::vector<Line>& lines);
    static void Write(const std::vector<Line>& lines);

    std::mutex mutex_;
    boost::shared_ptr<const TimeHelper::Clock> clock_;
    std::map<Key, Minute> minutes_;
    std::atomic<std::size_t> counted_{0};
};

}  // namespace Detail
}  // namespace CorvaneServiceKernel
