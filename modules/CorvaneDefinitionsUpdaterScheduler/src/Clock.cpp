#include "Clock.h"

#include <boost/chrono/duration.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstdint>

namespace CorvaneDefinitionsUpdaterScheduler {
namespace Detail {

namespace {

class SystemClock final : public Clock {
  public:
    Duration Now() const override {
        return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
    }

    void WaitUntil(boost::unique_lock<boost::mutex>& lock, boost::condition_variable& changed,
                   Duration deadline) const override {
        const std::int64_t remaining = (deadline - Now()).count();
        if (remaining <= 0) return;
        // Waits are cut into days, so no platform's timed wait meets a count it cannot hold; the caller waits again.
        const std::int64_t step = std::min<std::int64_t>(remaining, 24LL * 3600 * 1000);
        changed.wait_for(lock, boost::chrono::milliseconds(step));
    }
};

}  // namespace

boost::shared_ptr<const Clock> Clock::System() { return boost::make_shared<const SystemClock>(); }

}  // namespace Detail
}  // namespace CorvaneDefinitionsUpdaterScheduler
