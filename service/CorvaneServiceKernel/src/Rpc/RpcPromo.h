#pragma once

#include "CorvaneServiceKernel/IRpcPromo.h"
#include "Rpc/MethodGuard.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/signals2/connection.hpp>

#include <string>

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcPromoImplData>;

// The server object of IRpcPromo: forwards every call to the promotion module and sends its three events to every
// recorded program; the counterpart of RpcNotice. The promotion's identifier stays in the module.
//
// Threads: the methods run on the interface server's threads, several at once, and take no lock of their own (the
// module guards its state); the relays run on the module's check worker and re-check thread.
class RpcPromo final : public Detail::SignalsEmiterImpl<RpcPromoImplData>,
                       public RpcPromoImplData,
                       public boost::enable_shared_from_this<RpcPromo> {
  public:
    RpcPromo();
    ~RpcPromo();

    // Connects the module's signals to the callbacks, replacing earlier connections; nothing without the module.
    void AttachSignals();

    void CheckForPromo(const std::string& locale);
    bool CurrentPromo(Promo& promo);
    void SetCurrentPromoDismissed();
    bool GetCurrentPromoDismissed();
    void SetCurrentPromoShowed();
    bool GetCurrentPromoShowed();

  private:
    boost::signals2::scoped_connection promoAvailable_;
    boost::signals2::scoped_connection noPromoAvailable_;
    boost::signals2::scoped_connection checkForPromoByScheduler_;
};

}  // namespace CorvaneServiceKernel

CORVANE_METHOD_GUARD_RULES(Promo)
