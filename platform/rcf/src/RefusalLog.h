#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace RCF::Detail {

// The log lines of connections a server refused or closed for a limit. A user who keeps trying would otherwise
// fill the log: each user gets at most one line a minute, which counts the refusals left out since the last one.
//
// Threads: every operation may be called from any thread; mutex_ guards the users' records.
class RefusalLog {
  public:
    using Clock = std::chrono::steady_clock;

    static RefusalLog& Instance();

    explicit RefusalLog(Clock::duration interval = std::chrono::minutes(1));

    // Logs the refusal at warning level unless the user had a line within the interval.
    void Refused(std::uint32_t uid, std::int32_t pid, const std::string& reason);

    // Whether a refusal of `uid` at `now` gets a line; when it does, `leftOut` is the number of the user's
    // refusals that got none since the last line.
    bool Admit(std::uint32_t uid, Clock::time_point now, std::size_t& leftOut);

    // Forgets every user's last line, so a test sees the next refusal logged.
    void ForgetForTesting();

  private:
    struct User {
        Clock::time_point lastLine;
        std::size_t leftOut = 0;
    };

    const Clock::duration interval_;
    std::mutex mutex_;
    std::map<std::uint32_t, User> users_;
};

}  // namespace RCF::Detail
