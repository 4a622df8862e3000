#include "Rpc/RpcHandles.h"

#include <utility>

namespace CorvaneServiceKernel {

// Each Serve<Name>() and Stop<Name>() is defined in a batch that Hosting.cmake writes from the interface table.
RpcHandles::RpcHandles(boost::shared_ptr<Modules> modules) : modules(std::move(modules)) {
#define CORVANE_RPC_HANDLES_SERVE(Name) Serve##Name();
    CORVANE_REMOTE_INTERFACES_SERVE_ORDER(CORVANE_RPC_HANDLES_SERVE)
#undef CORVANE_RPC_HANDLES_SERVE
}

RpcHandles::~RpcHandles() {
#define CORVANE_RPC_HANDLES_STOP(Name) Stop##Name();
    CORVANE_REMOTE_INTERFACES_STOP_ORDER(CORVANE_RPC_HANDLES_STOP)
#undef CORVANE_RPC_HANDLES_STOP
    modules.reset();
}

}  // namespace CorvaneServiceKernel
