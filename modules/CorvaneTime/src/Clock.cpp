/*
 * Reads the UTC date from the system time and sleeps on the calling thread, in a stateless class
 * that Clock::System() hands out.
 */
#include "Clock.h"

#include <boost/make_shared.hpp>
#include <boost/thread/thread.hpp>

#include <ctime>
#include <stdexcept>

namespace CorvaneTime {
namespace Detail {

namespace {

class SystemClock final : public Clock {
  public:
    boost::gregorian::date TodayUtc() const override {
        const std::time_t now = std::time(nullptr);
        std::tm utc{};
        // gmtime_r fills the local utc instead of a shared buffer, so threads can call this
        // concurrently.
        if (now == static_cast<std::time_t>(-1) || !::gmtime_r(&now, &utc))
            throw std::runtime_error("could not convert calendar time to UTC time");
        // tm counts years from 1900 and months from 0: 126, 2 and 14 give 2026-03-14.
        return boost::gregorian::date(static_cast<unsigned short>(utc.tm_year + 1900),
                                      static_cast<unsigned short>(utc.tm_mon + 1),
                                      static_cast<unsigned short>(utc.tm_mday));
    }

    // boost's relative sleep counts on the steady clock and is an interruption point.
    void Wait(boost::chrono::milliseconds period) const override { boost::this_thread::sleep_for(period); }
};

}  // namespace

// Each call makes a new object.
boost::shared_ptr<const Clock> Clock::System() { return boost::make_shared<const SystemClock>(); }

}  // namespace Detail
}  // namespace CorvaneTime
