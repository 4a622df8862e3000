#pragma once

#include "CorvaneServiceKernel/IRpcIncompatibles.h"
#include "Rpc/MethodGuard.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

#include <vector>

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcIncompatiblesImplData>;

// The server object of IRpcIncompatibles: the installed products that conflict with the suite, as the
// incompatibles module found them when the service started. The module has no events, so nothing is ever sent to
// the programs.
//
// Threads: GetIncompatibles runs on the interface server's threads, several at once; the module's list does not
// change, and each call builds its own records.
class RpcIncompatibles final : public Detail::SignalsEmiterImpl<RpcIncompatiblesImplData>,
                               public RpcIncompatiblesImplData {
  public:
    RpcIncompatibles();
    ~RpcIncompatibles();

    // Appends the module's products to what the program sent; without the module the list goes back unchanged.
    void GetIncompatibles(std::vector<Incompatible>& incompatibles);
};

}  // namespace CorvaneServiceKernel

CORVANE_METHOD_GUARD_RULES(Incompatibles)
