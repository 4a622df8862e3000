#pragma once

#include "CorvaneReset/IDirector.h"
#include "CorvaneReset/IParameters.h"
#include "SignalsImpl.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>
#include <string>

namespace CorvaneReset {
namespace Detail {

// The reset coordinator: one run at a time on a worker thread of its own, raising ResetStarted, Resetting and
// ResetFinished in that order.
//
// Threads: Start runs on the caller's thread and only starts the worker; the signals' handlers run on the worker.
// ResetNow runs the stages on the caller's thread (in the service, the PIN lock's action runner). Stop, Join and the
// destructor run on the kernel's shut-down thread and act on the newest worker. The busy flag is the only state Start
// and the worker share; `worker_` is touched by Start, Stop, Join and the destructor, which the kernel never runs at
// once.
class DirectorImpl : public IDirector {
  public:
    explicit DirectorImpl(boost::intrusive_ptr<IParameters> parameters);
    ~DirectorImpl() override;

    boost::intrusive_ptr<ISignals> Signals() override;
    void Start() override;
    void ResetNow() override;
    void Stop() override;
    void Join() override;

  private:
    void Run();
    // The three stages; what the first Resetting handler threw, or nothing.
    std::string Stages();
    // Raises one stage. What a handler throws is logged, ends only that stage and is given back: the programs
    // wait for ResetFinished, so a failing handler must not keep it from them. An interruption (shut-down) passes
    // on.
    std::string Raise(boost::signals2::signal<void()>& stage, const wchar_t* name);

    const boost::intrusive_ptr<IParameters> parameters_;
    const boost::intrusive_ptr<SignalsImpl> signals_;
    boost::thread worker_;
    std::atomic<bool> busy_{false};
};

}  // namespace Detail
}  // namespace CorvaneReset
