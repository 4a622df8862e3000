#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneFeedback/IFeedback.h"
#include "CorvaneFeedback/ISignals.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace CorvaneFeedback {

// The support form sender: one form at a time, on a worker of its own.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;
    // Starts a run with the form and returns at once (true); false, and nothing started ("Feedback is busy" in the
    // log), while a run is in progress: the caller must tell its user the form was not sent.
    virtual bool Send(boost::intrusive_ptr<IFeedback> feedback) = 0;
    // Stop ends the run in progress (also its web-service call) and returns at once; Join waits until it has ended.
    virtual void Stop() = 0;
    virtual void Join() = 0;
    // A new, empty form.
    virtual boost::intrusive_ptr<IFeedback> CreateFeedback() = 0;
    // Stop for the run of user `uid`'s form only: false, and nothing stopped, while another user's form is being sent;
    // true otherwise (nothing to stop, or that user's run asked to end).
    virtual bool StopFor(std::uint32_t uid) = 0;
    // Whether StopFor(uid) would stop nothing of another user's now: no run, or a run of user `uid`'s form.
    virtual bool SendsFor(std::uint32_t uid) = 0;
};

}  // namespace CorvaneFeedback
