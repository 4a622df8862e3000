#pragma once

#include "CorvaneStatistics/IDirector.h"
#include "CorvaneStatistics/IParameters.h"
#include "TimeHelper/Clock.h"

#include <boost/signals2/signal.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>
#include <memory>

namespace Platform::Soap {
class Canceller;
}

namespace CorvaneStatistics {
namespace Detail {

class SignalsImpl : public ISignals {
  public:
    boost::signals2::connection MessageCreated(
        const boost::function<void(boost::intrusive_ptr<IMessage>)>& handler) override {
        return messageCreated.connect(handler);
    }

    boost::signals2::signal<void(boost::intrusive_ptr<IMessage>)> messageCreated;
};

// The statistics director.
//
// Threads: the kernel's start-up and shut-down thread calls Start, Stop and Join; Start runs the tracking worker
// (at most one, guarded by the busy flag, which the worker clears however it ends). The worker runs a pass at once
// and then one every six hours; a pass that throws is logged and the next one still runs; only Stop (or the
// director's end) ends the worker. MessageCreated handlers run on the worker.
// Locks: mutex_ guards the worker's thread object and the canceller of its run; it is not held while the worker
// runs a pass. Stop cancels a web-service call in progress, so Join does not wait for the service.
class DirectorImpl : public IDirector {
  public:
    static constexpr boost::chrono::seconds Period{6 * 60 * 60};

    explicit DirectorImpl(boost::intrusive_ptr<IParameters> parameters,
                          boost::shared_ptr<const TimeHelper::Clock> clock = TimeHelper::Clock::System());
    ~DirectorImpl() override;

    boost::intrusive_ptr<ISignals> Signals() override;
    void Start() override;
    void Stop() override;
    void Join() override;

    // Set while the worker runs.
    bool Running() const { return busy_.load(); }

  private:
    void Track(std::shared_ptr<Platform::Soap::Canceller> canceller);
    void Pass(const std::shared_ptr<Platform::Soap::Canceller>& canceller);
    bool Send(const boost::intrusive_ptr<IMessage>& message,
              const std::shared_ptr<Platform::Soap::Canceller>& canceller);

    const boost::intrusive_ptr<IParameters> parameters_;
    const boost::shared_ptr<const TimeHelper::Clock> clock_;
    const boost::intrusive_ptr<SignalsImpl> signals_;
    std::atomic<bool> busy_{false};
    boost::mutex mutex_;
    std::shared_ptr<Platform::Soap::Canceller> canceller_;
    boost::thread worker_;
};

}  // namespace Detail
}  // namespace CorvaneStatistics
