#pragma once

#include "CorvaneTime/IDirector.h"
#include "CorvaneTime/IParameters.h"
#include "CorvaneTime/ISignals.h"
#include "TimeHelper/Clock.h"

#include <boost/chrono/duration.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>

namespace CorvaneTime {
namespace Detail {

class SignalsImpl : public ISignals {
  public:
    boost::signals2::connection NewDay(const boost::function<void()>& handler) override {
        return newDay.connect(handler);
    }

    boost::signals2::signal<void()> newDay;
};

// The day-change clock: a thread that waits a day at a time and fires NewDay when the UTC date differs from the
// one it noted last. The whole date is compared, so a jump to the same day of another year, or back by more
// than the wait, counts as a change too.
//
// Threads: the clock thread, started by the constructor, reads the date, waits and runs the handlers. Stop, Join
// and the destructor run on the kernel's shut-down thread; the clock thread touches no member but the signals
// and the busy flag, and the destructor joins it before the members go.
class DirectorImpl : public IDirector {
  public:
    // A day of elapsed time between two looks at the date.
    static constexpr boost::chrono::milliseconds Period{86400000};

    explicit DirectorImpl(boost::intrusive_ptr<IParameters> parameters,
                          boost::shared_ptr<const TimeHelper::Clock> clock = TimeHelper::Clock::System());
    ~DirectorImpl() override;

    boost::intrusive_ptr<ISignals> Signals() override;
    void Stop() override;
    void Join() override;

    // Set while the clock thread runs.
    bool Running() const { return busy_.load(); }

  private:
    void Start();
    void Loop();

    const boost::intrusive_ptr<IParameters> parameters_;
    const boost::shared_ptr<const TimeHelper::Clock> clock_;
    const boost::intrusive_ptr<SignalsImpl> signals_;
    boost::thread thread_;
    std::atomic<bool> busy_{false};
};

}  // namespace Detail
}  // namespace CorvaneTime
