#include "Clock.h"

#include <boost/make_shared.hpp>
#include <boost/thread/thread.hpp>

namespace CorvaneApplicationUpdater {
namespace Detail {

namespace {

class SystemClock : public Clock {
  public:
    void Wait(boost::chrono::milliseconds period) const override { boost::this_thread::sleep_for(period); }
};

}  // namespace

boost::shared_ptr<const Clock> Clock::System() { return boost::make_shared<SystemClock>(); }

}  // namespace Detail
}  // namespace CorvaneApplicationUpdater
