#pragma once

#include "CorvaneReset/IDirector.h"
#include "CorvaneServiceKernel/IRpcReset.h"
#include "Rpc/MethodGuard.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcResetImplData>;

// The server object of IRpcReset: a program's request for a reset goes behind the PIN lock, and the reset
// coordinator's three stages go to every recorded program. The kernel connects its own reset of the features to
// Resetting after this object did, so the programs hear of it before any setting is restored.
//
// Threads: Reset runs on the interface server's threads, the queued reset and its relays on the PIN lock's action
// runner, which waits for the whole reset. AttachSignals runs once, before the object serves.
class RpcReset final : public Detail::SignalsEmiterImpl<RpcResetImplData>,
                       public RpcResetImplData,
                       public boost::enable_shared_from_this<RpcReset> {
  public:
    RpcReset();
    ~RpcReset();

    // Connects the coordinator's three signals to the callbacks; nothing without the module.
    void AttachSignals();

    void Reset();

  private:
    boost::intrusive_ptr<CorvaneReset::IDirector> Coordinator() const;

    boost::signals2::scoped_connection resetStarted_;
    boost::signals2::scoped_connection resetting_;
    boost::signals2::scoped_connection resetFinished_;
};

}  // namespace CorvaneServiceKernel

CORVANE_METHOD_GUARD_RULES(Reset)
