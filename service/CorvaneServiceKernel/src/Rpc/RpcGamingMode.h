#pragma once

#include "CorvaneGamingMode/IDirector.h"
#include "CorvaneServiceKernel/IRpcGamingMode.h"
#include "Rpc/MethodGuard.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcGamingModeImplData>;

// The server object of IRpcGamingMode: whether gaming mode exists and is on, read at once, and its switch,
// changed behind the PIN lock. The module's Enabled goes to every recorded program.
//
// Threads: the methods run on the interface server's threads, the queued change on the PIN lock's action worker,
// the relay on whichever thread changed the switch. AttachSignals runs once, before the object serves.
class RpcGamingMode final : public Detail::SignalsEmiterImpl<RpcGamingModeImplData>,
                            public RpcGamingModeImplData,
                            public boost::enable_shared_from_this<RpcGamingMode> {
  public:
    RpcGamingMode();
    ~RpcGamingMode();

    // Connects the module's Enabled to the callback, replacing an earlier connection; nothing without the module.
    void AttachSignals();

    bool Initialized();
    void Enable(bool enable);
    bool Enabled();

  private:
    boost::intrusive_ptr<CorvaneGamingMode::IDirector> GamingMode() const;

    boost::signals2::scoped_connection enabled_;
};

}  // namespace CorvaneServiceKernel

CORVANE_METHOD_GUARD_RULES(GamingMode)
