#pragma once

#include "CorvaneDefinitionsUpdaterScheduler/IDirector.h"
#include "CorvaneDefinitionsUpdaterScheduler/IParameters.h"
#include "OptionsImpl.h"
#include "SignalsImpl.h"
#include "TimeHelper/Clock.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>
#include <cstdint>

namespace CorvaneDefinitionsUpdaterScheduler {
namespace Detail {

// The scheduler: while the switch is on, one worker waits the interval and then asks the updater for an
// automatic run, again and again.
//
// Threads: the option handlers run on whichever thread changed an option; Stop, Join and the destructor on the
// kernel's. The worker runs Run. `mutex_` guards the two events (`stop_`, `restart_`) and `ending_`, and the
// worker waits on `changed_`; each event is auto-reset: one wait of the worker takes it. `running_` is the run
// lock: taken by Start, released by the worker as its very last step. `startMutex_` serialises Start and Join,
// the only users of `worker_`. No lock is held while the updater is called.
class DirectorImpl : public IDirector {
  public:
    // The longest wait: ten years. Longer intervals wait this long, so no value overflows the clock's arithmetic.
    static constexpr std::uint64_t MaximumWaitHours = 87600;

    // Throws ExceptionHelper::Exception ("No definitions updater" among others) when it cannot be built.
    explicit DirectorImpl(boost::intrusive_ptr<IParameters> parameters,
                          boost::shared_ptr<const TimeHelper::Clock> clock = TimeHelper::Clock::System());
    ~DirectorImpl() override;

    boost::intrusive_ptr<IOptions> Options() override;
    void Stop() override;
    void Join() override;
    boost::intrusive_ptr<ISignals> Signals() override;

  private:
    void ValidateParameters() const;
    void Start();
    void Run();
    // How long the worker waits for an interval; logs the bounds it applies.
    std::chrono::milliseconds Wait(std::uint64_t hours);
    void RequestUpdate();
    void Restart();

    const boost::intrusive_ptr<IParameters> parameters_;
    const boost::shared_ptr<const TimeHelper::Clock> clock_;
    std::atomic_flag running_ = ATOMIC_FLAG_INIT;
    boost::intrusive_ptr<SignalsImpl> signals_;
    boost::intrusive_ptr<OptionsImpl> options_;
    boost::mutex startMutex_;
    boost::thread worker_;
    boost::mutex mutex_;
    boost::condition_variable changed_;
    bool stop_ = false;
    bool restart_ = false;
    // The worker took its stop and is ending.
    bool ending_ = false;
    bool zeroLogged_ = false;
    boost::signals2::scoped_connection enabledConnection_;
    boost::signals2::scoped_connection intervalConnection_;
};

}  // namespace Detail
}  // namespace CorvaneDefinitionsUpdaterScheduler
