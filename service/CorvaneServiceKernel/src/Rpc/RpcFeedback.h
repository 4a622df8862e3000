#pragma once

#include "CorvaneServiceKernel/IRpcFeedback.h"
#include "Rpc/MethodGuard.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"
#include "TimeHelper/Clock.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/signals2/connection.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcFeedbackImplData>;

// The server object of IRpcFeedback: hands a program's form to the feedback module with the program's user (whose
// own logs may go with it, and the service's logs only when that user is an administrator) and sends the run's
// four events to the programs of that user only (a form and its answer are nobody else's). A form sent while
// another one is being sent is refused (error 40), never taken for sent. The form's texts are cut to their bounds
// before they leave the machine; the record's Extra has no place in the service's request and is dropped.
//
// Threads: the methods run on the interface server's threads, several at once; the relays run on the module's send
// worker, each event carrying the user whose form its run sends. `formsMutex_` guards `forms_` and the clock.
class RpcFeedback final : public Detail::SignalsEmiterImpl<RpcFeedbackImplData>,
                          public RpcFeedbackImplData,
                          public boost::enable_shared_from_this<RpcFeedback> {
  public:
    RpcFeedback();
    ~RpcFeedback();

    // Connects the module's signals to the callbacks, replacing earlier connections; nothing without the module.
    void AttachSignals();

    void Send(const Feedback& feedback);
    void Stop();

    // Its Stop row's condition: the caller sends the form in progress, or none is being sent.
    bool SendsForm(const Detail::CallerIdentity& caller);
    // Its Send row's quota: the forms the caller sent in the last 24 hours, and what this one adds (its texts, and
    // the logs attachment's cap when it asks for one). Each goes to the maker's feedback service, which no user may
    // flood for the others.
    Detail::QuotaUse OwnForms(const Detail::CallerIdentity& caller, const Feedback& feedback);

    // The clock the day of the forms is counted on (the steady clock by default).
    void SetClockForTesting(std::function<std::chrono::steady_clock::time_point()> clock);

  private:
    // The forms each user sent, with what each counted, oldest first; entries older than a day go at each look.
    struct SentForm {
        std::chrono::steady_clock::time_point time;
        std::uint64_t bytes = 0;
    };
    std::mutex formsMutex_;
    std::map<std::uint32_t, std::deque<SentForm>> forms_;
    std::function<std::chrono::steady_clock::time_point()> clock_ = [] {
        return TimeHelper::Clock::System()->Steady();
    };
    static std::uint64_t FormBytes(const Feedback& feedback);

    boost::signals2::scoped_connection started_;
    boost::signals2::scoped_connection stoped_;
    boost::signals2::scoped_connection failed_;
    boost::signals2::scoped_connection done_;
};

}  // namespace CorvaneServiceKernel

CORVANE_METHOD_GUARD_RULES(Feedback)
