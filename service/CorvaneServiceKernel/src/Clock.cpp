#include "Clock.h"

#include <boost/date_time/posix_time/conversion.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/thread.hpp>

#include <ctime>
#include <stdexcept>

namespace CorvaneServiceKernel {

namespace {

class SystemClock : public Clock {
  public:
    boost::posix_time::ptime UniversalTime() const override {
        const std::time_t now = std::time(nullptr);
        std::tm parts{};
        if (now == static_cast<std::time_t>(-1) || !::gmtime_r(&now, &parts))
            throw std::runtime_error("could not convert calendar time to UTC time");
        return boost::posix_time::ptime_from_tm(parts);
    }

    boost::posix_time::ptime PreciseUniversalTime() const override {
        return boost::posix_time::microsec_clock::universal_time();
    }

    void Sleep(const boost::posix_time::time_duration& duration) const override {
        boost::this_thread::sleep_for(boost::chrono::milliseconds(duration.total_milliseconds()));
    }
};

}  // namespace

boost::shared_ptr<const Clock> Clock::System() {
    static const boost::shared_ptr<const Clock> clock = boost::make_shared<SystemClock>();
    return clock;
}

}  // namespace CorvaneServiceKernel
