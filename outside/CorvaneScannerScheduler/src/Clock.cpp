#include "Clock.h"

#include <boost/chrono/duration.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstdint>

namespace CorvaneScannerScheduler {
namespace Detail {

namespace {

class SystemClock final : public Clock {
  public:
    boost::posix_time::ptime Now() const override { return boost::posix_time::second_clock::local_time(); }

    void WaitUntil(boost::unique_lock<boost::mutex>& lock, boost::condition_variable& changed,
                   const boost::posix_time::ptime& deadline) const override {
        if (deadline.is_pos_infinity()) {
            changed.wait(lock);
            return;
        }
        const boost::posix_time::time_duration remaining = deadline - Now();
        if (remaining.is_negative() || remaining.is_special()) return;
        // The wall clock can be set, or the zone's offset change, while the worker waits on the steady clock: it
        // looks again at least once a minute, so a due scan starts at most a minute late.
        const std::int64_t step = std::min<std::int64_t>(remaining.total_milliseconds() + 1, 60000);
        changed.wait_for(lock, boost::chrono::milliseconds(step));
    }
};

}  // namespace

boost::shared_ptr<const Clock> Clock::System() { return boost::make_shared<const SystemClock>(); }

}  // namespace Detail
}  // namespace CorvaneScannerScheduler
