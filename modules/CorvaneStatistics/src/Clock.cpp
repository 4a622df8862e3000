#include "Clock.h"

#include <boost/make_shared.hpp>
#include <boost/thread/thread.hpp>

namespace CorvaneStatistics {
namespace Detail {

namespace {

class SystemClock : public Clock {
  public:
    std::time_t Now() const override { return std::time(nullptr); }
    void Wait(boost::chrono::seconds period) const override { boost::this_thread::sleep_for(period); }
};

}  // namespace

boost::shared_ptr<const Clock> Clock::System() { return boost::make_shared<SystemClock>(); }

}  // namespace Detail
}  // namespace CorvaneStatistics
