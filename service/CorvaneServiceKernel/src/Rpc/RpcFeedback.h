#pragma once

#include "CorvaneServiceKernel/IRpcFeedback.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcFeedbackImplData>;

// The server object of IRpcFeedback: hands a program's form to the feedback module with the program's user (whose
// own logs may go with it, and the service's logs only when that user is an administrator) and sends the run's
// four events to every recorded program. The form's texts are cut to their bounds before they leave the machine;
// the record's Extra has no place in the service's request and is dropped.
//
// Threads: the methods run on the interface server's threads, several at once, and take no lock of their own (the
// module guards its state); the relays run on the module's send worker.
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

  private:
    boost::signals2::scoped_connection started_;
    boost::signals2::scoped_connection stoped_;
    boost::signals2::scoped_connection failed_;
    boost::signals2::scoped_connection done_;
};

}  // namespace CorvaneServiceKernel
