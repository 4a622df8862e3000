#include "Clock.h"

#include <boost/chrono/duration.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>

namespace CorvanePinCode {
namespace Detail {

namespace {

class SystemClock final : public Clock {
  public:
    TimePoint Now() const override { return std::chrono::system_clock::now(); }

    void WaitUntil(boost::unique_lock<boost::mutex>& lock, boost::condition_variable& changed,
                   TimePoint deadline) const override {
        if (deadline == TimePoint::max()) {
            changed.wait(lock);
            return;
        }
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Now());
        if (remaining.count() <= 0) return;
        // The wall clock can be set while a worker waits on the steady clock: it looks again every second.
        changed.wait_for(lock, boost::chrono::milliseconds(std::min<std::int64_t>(remaining.count() + 1, 1000)));
    }
};

}  // namespace

boost::shared_ptr<const Clock> Clock::System() { return boost::make_shared<const SystemClock>(); }

}  // namespace Detail
}  // namespace CorvanePinCode
