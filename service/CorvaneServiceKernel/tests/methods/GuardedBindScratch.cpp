// Kernel server objects bound as the kernel binds them, through the guard of their rows, builds. Built with
// CORVANE_SCRATCH_UNGUARDED, a server object bound without the guard, and with CORVANE_SCRATCH_RAW one that is also
// a raw servant, bound through the guard: neither may build (MethodRules.AServerObjectIsBoundOnlyThroughItsGuard,
// MethodRules.AServerObjectIsNeverARawServant), where the binding names the rule.
#include "RCF/RcfServer.h"
#include "Rpc/RpcTime.h"

namespace GuardedBindScratch {

using Interface = CorvaneServiceKernel::IRpcTime;

#if defined(CORVANE_SCRATCH_RAW)
struct RawObject : CorvaneServiceKernel::RpcTimeImplData, RCF::Detail::RawServant {
    void InvokeRaw(RCF::Detail::ServerCall&) override {}
};
void Bind(RCF::RcfServer& server, RawObject& object);
void Bind(RCF::RcfServer& server, RawObject& object) {
    server.bind<Interface, CorvaneServiceKernel::Detail::MethodGuard<Interface>>(object);
}
#else
void Bind(RCF::RcfServer& server, CorvaneServiceKernel::RpcTime& object);
void Bind(RCF::RcfServer& server, CorvaneServiceKernel::RpcTime& object) {
#if defined(CORVANE_SCRATCH_UNGUARDED)
    server.bind<Interface>(object);
#else
    server.bind<Interface, CorvaneServiceKernel::Detail::MethodGuard<Interface>>(object);
#endif
}
#endif

}  // namespace GuardedBindScratch
