#pragma once

#include "CorvaneServiceKernel/IRpcTime.h"
#include "Rpc/MethodGuard.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcTimeImplData>;

// The server object of IRpcTime: the day-change clock's NewDay goes to every recorded program. The interface has
// no method of its own besides Identify.
//
// Threads: the relay runs on the clock's thread; AttachSignals on the thread that creates the servers. Each
// attach replaces the one connection, so a day change is sent once however often the object was attached.
class RpcTime final : public Detail::SignalsEmiterImpl<RpcTimeImplData>,
                      public RpcTimeImplData,
                      public boost::enable_shared_from_this<RpcTime> {
  public:
    RpcTime();
    ~RpcTime();

    // Connects the clock's NewDay to the callback, replacing an earlier connection; nothing without the module.
    void AttachSignals();

  private:
    boost::signals2::scoped_connection newDay_;
};

}  // namespace CorvaneServiceKernel

CORVANE_METHOD_GUARD_RULES(Time)
