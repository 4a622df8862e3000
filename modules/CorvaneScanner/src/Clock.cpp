#include "Clock.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/thread.hpp>

namespace CorvaneScanner {
namespace Detail {

namespace {

class SystemClockImpl : public Clock {
  public:
    boost::posix_time::ptime UniversalTime() override { return boost::posix_time::microsec_clock::universal_time(); }

    void SleepUntil(const boost::posix_time::ptime& moment) override {
        // The system time may be set back meanwhile: sleep in steps and look again.
        for (;;) {
            const boost::posix_time::ptime now = UniversalTime();
            if (now >= moment) return;
            const boost::posix_time::time_duration left = moment - now;
            boost::this_thread::sleep_for(
                boost::chrono::milliseconds(std::min<std::int64_t>(left.total_milliseconds() + 1, 60 * 1000)));
        }
    }
};

}  // namespace

boost::shared_ptr<Clock> SystemClock() { return boost::make_shared<SystemClockImpl>(); }

}  // namespace Detail
}  // namespace CorvaneScanner
